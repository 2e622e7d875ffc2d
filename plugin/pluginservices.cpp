/*
 * Supplies the plug-in's path lookups, message boxes and file opening. Directories come from the
 * platform's Windows directory, the file of the loaded C library or of this plug-in, or the Path
 * key of ravo32.ini. Each is given a trailing separator through WithTrailingBackslash. WarnBox and
 * ErrorBox share one OK-only MessageService request, and OpenWithShell reports its failures
 * through ErrorBox.
 */
#include "plugin/pluginservices.h"

#include "core/platform/inifile.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <dlfcn.h>
#include <unistd.h>

QString ReadIniValue(const QString &iniFile, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    // A missing file returns the default without opening it. An empty or whitespace-only value
    // does the same once it is trimmed.
    if (!QFileInfo::exists(iniFile))
        return defaultValue;
    const QString value = IniFile(iniFile).readString(section, key, QString()).trimmed();
    return value.isEmpty() ? defaultValue : value;
}

QString WindowsDirectory()
{
    return WithTrailingBackslash(PlatformDirs::windowsDirectory());
}

QString SystemDirectory()
{
    // Where the C library lives is where the system keeps its libraries.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&::getpid), &info) == 0 || !info.dli_fname) {
        ErrorBox(QStringLiteral("Fehler"), QStringLiteral("Fehler bei der Bestimmung des Windowssystemverzeichnisses"));
        return QStringLiteral("/usr/lib/");
    }
    // canonicalPath resolves symbolic links, so the real directory holding the library is
    // returned.
    return WithTrailingBackslash(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath());
}

QString InstallationIniPath()
{
    const QString directory = WindowsDirectory();
    const QString name = QStringLiteral("ravo32.ini");
    // An exact name match wins. Otherwise entries, hidden ones included, are compared ignoring
    // case; with no match the exact path is returned even though no such file exists, and
    // ReadIniValue then yields its default.
    if (QFileInfo::exists(directory + name))
        return directory + name;
    const QStringList entries = QDir(directory).entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return directory + entry;
    return directory + name;
}

QString WithTrailingBackslash(const QString &path)
{
    // QDir::separator is '/' on Unix-like systems, so "a" becomes "a/" and an empty text becomes
    // "/".
    const QChar separator = QDir::separator();
    if (path.endsWith(separator))
        return path;
    return path + separator;
}

QString PluginDirectory()
{
    Dl_info info{};
    // dladdr on this function's own address finds the plug-in's library file. If that fails, the
    // process's current directory is used instead.
    if (dladdr(reinterpret_cast<const void *>(&PluginDirectory), &info) == 0 || !info.dli_fname)
        return WithTrailingBackslash(QDir::currentPath());
    return WithTrailingBackslash(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath());
}

QString ProgramDirectory()
{
    // The ini value also gets a trailing separator, so a stored path without one still ends in
    // one.
    return WithTrailingBackslash(ReadIniValue(InstallationIniPath(), QStringLiteral("Configuration"),
                                              QStringLiteral("Path"), PluginDirectory()));
}

namespace {
void okBox(MsgKind kind, const QString &caption, const QString &text)
{
    MessageRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = text;
    request.buttons = {MsgButton::OK};
    request.defaultButton = MsgButton::OK;
    // The result of show is not used; with a single OK button there is nothing to choose.
    MessageService::current().show(request);
}
}

void WarnBox(const QString &caption, const QString &text)
{
    okBox(MsgKind::Warnung, caption, text);
}

void ErrorBox(const QString &caption, const QString &text)
{
    okBox(MsgKind::Fehler, caption, text);
}

namespace {
QString shellReason(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Zu wenig Speicher");
    case 2: return QStringLiteral("Das Programm existiert nicht");
    case 3: return QStringLiteral("Der Pfad wurde nicht gefunden");
    case 5: return QStringLiteral("Auf das Programm konnte nicht zugegriffen werden. Zugriffsverweigerung");
    case 8: return QStringLiteral("Zu wenig Speicher");
    case 11: return QStringLiteral("Das Programm ist fehlerhaft");
    case 26: return QStringLiteral("Zugriff verweigert. A sharing violation occurred.");
    case 27: return QStringLiteral("Die Dateizuordnung ist fehlerhaft oder nicht vorhanden");
    case 28:
    case 29:
    case 30: return QStringLiteral("DDE Fehler");
    case 31: return QStringLiteral("Für diese Datei existiert keine Verknüpfung");
    case 32: return QStringLiteral("Die DLL konnte nicht gefunden werden");
    default: return QString();
    }
}
}

int OpenWithShell(const QString &fileName)
{
    // 33 is the lowest success code, because 32 and below count as failure; only the two checks
    // below lower it.
    int code = 33;
    const QFileInfo info(fileName);
    if (!info.exists())
        code = 2;
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        code = 31;
    if (code <= 32) {
        QString text = QStringLiteral("Fehler beim Aufruf der Datei/des Programms\r\n") + fileName;
        const QString reason = shellReason(code);
        // Codes that shellReason does not list give an empty reason, so only the fixed text and
        // the file name are shown.
        if (!reason.isEmpty())
            text += QStringLiteral("\r\n") + reason;
        ErrorBox(QStringLiteral("Fehler"), text);
    }
    return code;
}
