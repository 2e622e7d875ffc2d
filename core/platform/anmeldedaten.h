#pragma once

#include <QString>
#include <QStringList>

// Who the command-line tools log on as. A password never comes from the
// command line (ps and /proc show it to every user of the machine): it comes
// from ISC_PASSWORD, from a file only its owner may read, or from the
// terminal. The embedded engine checks none, so a file database needs no
// login at all.
class Anmeldedaten
{
public:
    // "host:/pfad" or "host/port:pfad" is a server; a plain path (also
    // "C:\…" with its one-letter drive) is a file for the embedded engine.
    static bool istServerOrt(const QString &ort);

    // Takes --user NAME and, if nimmtPasswortDatei, --passwort-datei DATEI out
    // of args; starts from ISC_USER/ISC_PASSWORD. False (see fehler()) for
    // --password in any form or an option without its value.
    bool optionenEntnehmen(QStringList &args, bool nimmtPasswortDatei = true);

    // Completes the login for ort: the password file's first line, the
    // embedded default user, a server's user required, a server's missing
    // password asked on the terminal (never from a pipe: that is the data).
    bool vervollstaendigen(const QString &ort);

    const QString &benutzer() const { return m_benutzer; }
    const QString &passwort() const { return m_passwort; }
    // No name was given: the embedded engine's default user stands in.
    bool vorgabe() const { return m_vorgabe; }
    const QString &fehler() const { return m_fehler; }

    // The first line of a regular file that only its owner may read.
    static bool passwortAusDatei(const QString &pfad, QString &passwort, QString &fehler);
    // Without echo on a terminal; otherwise one line of standard input,
    // unless nurTerminal.
    static bool passwortAbfragen(const QString &frage, bool nurTerminal, QString &passwort);

    // The text for the tools' usage lines.
    static QString hilfeText();

private:
    QString m_benutzer;
    QString m_passwort;
    QString m_passwortDatei;
    QString m_fehler;
    bool m_vorgabe = false;
};
