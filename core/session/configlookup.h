#pragma once

#include <QString>
#include <QStringList>

// Where the database is: found through the installation file in the
// windows directory and the database configuration file.
struct ConfigErgebnis
{
    QString datenbank;  // database location (STRGSERVER)
    QString server;     // SERVER entry; only decides when the lookup stops
    // Which files were read or could not be read, and which entries were
    // missing: one German line per finding, for the message that no
    // database is configured.
    QStringList bericht;
};

// windowsDir and coreDir end with a separator.
ConfigErgebnis KonfigurationSuchen(const QString &windowsDir, const QString &coreDir);

// The location as handed to the connection: a bare file name is taken
// relative to the core library's directory; anything else is kept.
QString DatenbankOrt(const QString &location, const QString &coreDir);

// A file in a directory whose name matches case-insensitively, as the
// configuration files were named on a case-insensitive system; the plain
// path when there is none.
QString DateiOhneGrossKlein(const QString &directory, const QString &name);
