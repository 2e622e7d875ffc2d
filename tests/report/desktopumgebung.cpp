/*
 * Builds a private desktop inside a temporary folder and points this process's desktop lookups at
 * it. The constructor writes two launcher scripts, two desktop entries, a mimeapps.list of default
 * applications, a globs2 table mapping extensions to types, and a runtime folder. It then sets the
 * XDG variables and the session bus address to those places and clears XDG_CURRENT_DESKTOP.
 * protokoll reads the lines the recording script appends, and warteAufProtokoll polls it until
 * launches show up.
 */
#include "desktopumgebung.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Creates the parent folders from everything before the last '/'. If the file cannot be written
// completely, the process ends through qFatal. The owner's execute bit is added when asked for.
void schreiben(const QString &pfad, const QByteArray &inhalt, bool ausfuehrbar = false)
{
    QDir().mkpath(pfad.left(pfad.lastIndexOf(QLatin1Char('/'))));
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size())
        qFatal("cannot write %s", qPrintable(pfad));
    f.close();
    if (ausfuehrbar)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

} // namespace

const QString DesktopUmgebung::kXlsxTyp = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

DesktopUmgebung::DesktopUmgebung(const QStringList &typen)
{
    const QString d = verzeichnis();
    const QByteArray dd = QFile::encodeName(d);

    // printf '%s\n' "$@" writes each argument on its own line, so a path with blanks still yields
    // exactly one line.
    schreiben(d + QStringLiteral("bin/aufzeichnen.sh"),
              "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(protokollDatei()) + "'\n", true);
    schreiben(d + QStringLiteral("bin/kaputt.sh"), "#!/bin/sh\nexit 0\n", true);

    schreiben(d + QStringLiteral("data/applications/fluvtest.desktop"),
              "[Desktop Entry]\nType=Application\nName=fluv test\nExec=" + dd + "bin/aufzeichnen.sh %F\nMimeType="
                  + typen.join(QLatin1Char(';')).toUtf8() + ";\n");
    schreiben(d + QStringLiteral("data/applications/fluvkaputt.desktop"),
              "[Desktop Entry]\nType=Application\nName=fluv kaputt\nExec=" + dd
                  + "bin/kaputt.sh %f\nPath=" + dd + "gibt-es-nicht\nMimeType=application/x-fluvkaputt;\n");

    QByteArray standard = "[Default Applications]\napplication/x-fluvkaputt=fluvkaputt.desktop\n";
    for (const QString &typ : typen)
        standard += typ.toUtf8() + "=fluvtest.desktop\n";
    schreiben(d + QStringLiteral("config/mimeapps.list"), standard);

    schreiben(d + QStringLiteral("data/mime/globs2"),
              "50:application/x-fluvtest:*.fluvtest\n"
              "50:text/html:*.htm\n"
              "50:image/svg+xml:*.svg\n"
              "50:text/csv:*.csv\n"
              "50:" + kXlsxTyp.toUtf8() + ":*.xlsx\n"
              "50:application/x-desktop:*.desktop\n"
              "50:application/x-shellscript:*.sh\n"
              "50:application/x-ms-dos-executable:*.exe\n"
              "50:application/x-fluvleer:*.fluvleer\n"
              "50:application/x-fluvkaputt:*.fluvkaputt\n");

    QDir().mkpath(d + QStringLiteral("laufzeit"));
    // The runtime folder gets owner-only access, as the XDG base directory rules require of it.
    QFile::setPermissions(d + QStringLiteral("laufzeit"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    qputenv("XDG_DATA_HOME", dd + "data");
    qputenv("XDG_DATA_DIRS", dd + "data");
    qputenv("XDG_CONFIG_HOME", dd + "config");
    qputenv("XDG_CONFIG_DIRS", dd + "config");
    qputenv("XDG_RUNTIME_DIR", dd + "laufzeit");
    // The bus address names a socket that is never created, so no session bus of the running
    // desktop is reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dd + "kein-bus");
    qunsetenv("XDG_CURRENT_DESKTOP");
}

QStringList DesktopUmgebung::protokoll() const
{
    QFile f(protokollDatei());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList zeilen = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // A final newline leaves an empty last piece, which is dropped: "a\nb\n" gives two entries,
    // and a missing file gives none.
    if (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    return zeilen;
}

// Processes events between polls and returns false if n lines have not appeared within 30 seconds.
bool DesktopUmgebung::warteAufProtokoll(int n) const
{
    // The recorder runs as a separate process; give it ample time.
    return QTest::qWaitFor([&] { return protokoll().size() >= n; }, 30000);
}
