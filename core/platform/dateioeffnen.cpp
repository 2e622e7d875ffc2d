#include "core/platform/dateioeffnen.h"

#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

template <typename T>
struct GObjectFree
{
    void operator()(T *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectFree<T>>;

struct GFreeChars
{
    void operator()(char *p) const { g_free(p); }
};
using GChars = std::unique_ptr<char, GFreeChars>;

// Types that run by themselves when "opened" by some handlers, or that start
// a program of their own choosing. A stored object must never do that.
bool istProgrammTyp(const char *contentType)
{
    static const char *const typen[] = {
        "application/x-executable",        "application/x-pie-executable",
        "application/x-sharedlib",         "application/x-desktop",
        "application/x-shellscript",       "text/x-shellscript",
        "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-msi",               "application/x-ms-shortcut",
        "application/x-bat",               "application/vnd.microsoft.portable-executable",
    };
    if (!contentType)
        return false;
    for (const char *typ : typen) {
        if (g_content_type_is_a(contentType, typ))
            return true;
    }
    return false;
}

bool hatAusfuehrungsRecht(const QString &path)
{
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool istExeName(const QString &path)
{
    const QString ext = DateiErweiterung(path);
    return ext.size() == 4 && ext.compare(QLatin1String(".exe"), Qt::CaseInsensitive) == 0;
}

// The application for a file that may be opened, or nullptr.
GRef<GAppInfo> anwendungFuer(const QString &path)
{
    if (istExeName(path) || hatAusfuehrungsRecht(path))
        return nullptr;
    const QByteArray lokal = QFile::encodeName(path);
    GRef<GFile> file(g_file_new_for_path(lokal.constData()));
    GRef<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                           G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    const char *contentType = info ? g_file_info_get_content_type(info.get()) : nullptr;
    GChars geraten;
    if (!contentType) {
        geraten.reset(g_content_type_guess(lokal.constData(), nullptr, 0, nullptr));
        contentType = geraten.get();
    }
    if (!contentType || istProgrammTyp(contentType))
        return nullptr;
    return GRef<GAppInfo>(g_app_info_get_default_for_type(contentType, FALSE));
}

} // namespace

QString DateiErweiterung(const QString &dateiname)
{
    const qsizetype trenner = std::max(dateiname.lastIndexOf(QLatin1Char('/')), dateiname.lastIndexOf(QLatin1Char('\\')));
    const qsizetype punkt = dateiname.lastIndexOf(QLatin1Char('.'));
    if (punkt < 0 || punkt < trenner)
        return QString();
    return dateiname.mid(punkt);
}

bool AnwendungZugeordnet(const QString &path)
{
    return QFileInfo(path).isFile() && anwendungFuer(path) != nullptr;
}

bool DateiOeffnen(QWidget *owner, const QString &path)
{
    Q_UNUSED(owner);
    if (!QFileInfo(path).isFile()) {
        Messages::error(QStringLiteral("Die Datei ") + path + QStringLiteral(" wurde nicht gefunden."));
        return false;
    }
    GRef<GAppInfo> app = anwendungFuer(path);
    if (!app) {
        Messages::error(QStringLiteral("Für ") + path + QStringLiteral(" ist keine Anwendung definiert."));
        return false;
    }
    // The path goes over as a file object, so that the application receives
    // it as one argument whatever blanks or quotes it holds.
    GRef<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
    GList dateien{};
    dateien.data = file.get();
    GError *error = nullptr;
    const bool gestartet = g_app_info_launch(app.get(), &dateien, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!gestartet) {
        const char *exe = g_app_info_get_executable(app.get());
        Messages::error(QStringLiteral("Die Anwendung ") + QString::fromUtf8(exe ? exe : g_app_info_get_name(app.get()))
                        + QStringLiteral(" kann nicht gestartet werden."));
    }
    return gestartet;
}

QString ObjektTempDateiSchreiben(const QByteArray &inhalt, const QString &dateiname, QString *fehler)
{
    const QString path = PlatformDirs::privateTempDirectory() + QStringLiteral("strgtempobjfile") + DateiErweiterung(dateiname);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(inhalt) != inhalt.size() || !file.commit()) {
        if (fehler)
            *fehler = file.errorString();
        return QString();
    }
    // The copy is data to look at, never a program.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}
