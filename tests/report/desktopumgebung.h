#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private desktop for one test process, set up before anything asks the
// desktop about applications: XDG directories in a temporary folder, file
// types by extension, and the application "fluvtest.desktop", a shell script
// that appends every argument it receives as one line to protokollDatei().
//
// Extensions and their types: .fluvtest application/x-fluvtest, .htm
// text/html, .csv text/csv, .xlsx the spreadsheet type, .desktop, .sh and
// .exe the desktop-entry, shell-script and DOS-program types, .fluvleer
// application/x-fluvleer (never associated) and .fluvkaputt, whose
// application cannot start (its working directory does not exist).
class DesktopUmgebung
{
public:
    static const QString kXlsxTyp;

    // typen: the types the recording application opens by default.
    explicit DesktopUmgebung(const QStringList &typen);

    bool gueltig() const { return m_dir.isValid(); }
    QString verzeichnis() const { return m_dir.path() + QLatin1Char('/'); }
    QString protokollDatei() const { return verzeichnis() + QStringLiteral("protokoll.txt"); }
    // Arguments recorded so far, one per launch argument.
    QStringList protokoll() const;
    // Waits until at least n arguments are recorded.
    bool warteAufProtokoll(int n) const;

private:
    QTemporaryDir m_dir;
};
