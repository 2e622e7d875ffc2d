/*
 * Finds the database location in two steps. The installation file in the windows directory gives a
 * data path, and the database configuration file is looked up there and then in the core
 * directory. Every file name goes through DateiOhneGrossKlein, so a name differing only in case is
 * still found. Each key looked up adds one German line to the report. DatenbankOrt then turns a
 * bare file name from the configuration into a path in the core directory.
 */
#include "core/session/configlookup.h"

#include "core/platform/inifile.h"
#include "core/platform/platformdirs.h"

#include <QDir>
#include <QFileInfo>

// directory is joined to name as it stands, so it must be empty or end with a separator. The exact
// path is tried first, and the listing is read only when that fails.
QString DateiOhneGrossKlein(const QString &directory, const QString &name)
{
    const QString plain = directory + name;
    if (QFileInfo::exists(plain))
        return plain;
    // An empty directory lists the current one, and the result is then the bare entry name.
    const QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return directory + entry;
    // With no match the plain path comes back, so IniFile reports that path as missing.
    return plain;
}

static bool endsWithSeparator(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

// What became of one key: read, missing (and why: file, section or key).
static void berichten(QStringList &bericht, const IniFile &ini, const QString &section, const QString &key)
{
    const QString datei = ini.filePath();
    QString grund;
    switch (ini.lesbarkeit(&grund)) {
    case KleineDatei::Ergebnis::Fehlt:
        bericht << QStringLiteral("%1: Datei nicht vorhanden.").arg(datei);
        return;
    case KleineDatei::Ergebnis::Abgelehnt:
        bericht << QStringLiteral("%1: nicht gelesen: %2.").arg(datei, grund);
        return;
    case KleineDatei::Ergebnis::Gelesen:
        break;
    }
    // The checks go from section to key to value, so only the first missing level is reported for
    // a file.
    if (!ini.hasSection(section))
        bericht << QStringLiteral("%1: gelesen; Abschnitt [%2] fehlt.").arg(datei, section);
    else if (!ini.hasKey(section, key))
        bericht << QStringLiteral("%1: gelesen; Schlüssel %2 fehlt in [%3].").arg(datei, key, section);
    else if (ini.readString(section, key).isEmpty())
        bericht << QStringLiteral("%1: gelesen; Schlüssel %2 in [%3] ist leer.").arg(datei, key, section);
    else
        bericht << QStringLiteral("%1: gelesen; %2 = %3.").arg(datei, key, ini.readString(section, key));
}

ConfigErgebnis KonfigurationSuchen(const QString &windowsDir, const QString &coreDir)
{
    const QString cfx = QStringLiteral("RAVODBINI.CFX");
    ConfigErgebnis result;
    const IniFile installation(DateiOhneGrossKlein(windowsDir, QStringLiteral("RAVO32.INI")));
    QString dataPath = installation.readString(QStringLiteral("Configuration"), QStringLiteral("DATAPATH"));
    berichten(result.bericht, installation, QStringLiteral("Configuration"), QStringLiteral("DATAPATH"));
    // For example, "D:/daten" becomes "D:/daten/", so the file name can be appended.
    if (!dataPath.isEmpty() && !endsWithSeparator(dataPath))
        dataPath += QLatin1Char('/');
    // Without a data path the bare name is looked for in the windows directory.
    const QString first = DateiOhneGrossKlein(dataPath.isEmpty() ? windowsDir : dataPath, cfx);
    const QString second = DateiOhneGrossKlein(coreDir, cfx);

    QString current = first;
    QStringList berichtet;
    // At most three passes. Pass 0 reads the first file; if SERVER or STRGSERVER is still empty,
    // the next passes read the second file. SERVER keeps its earlier value when a file lacks it,
    // and the first non-empty STRGSERVER is kept. The loop stops as soon as SERVER is known. For
    // example, if the first file has only STRGSERVER, pass 1 takes SERVER from the second file and
    // the loop stops.
    for (int pass = 0; pass < 3; ++pass) {
        const IniFile ini(current);
        // Passes 1 and 2 can read the same second file, so each path is reported only once.
        if (!berichtet.contains(current)) {
            berichtet << current;
            berichten(result.bericht, ini, QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"));
        }
        result.server = ini.readString(QStringLiteral("RAVO"), QStringLiteral("SERVER"), result.server);
        if (result.datenbank.isEmpty())
            result.datenbank = ini.readString(QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"));
        if (result.server.isEmpty() || result.datenbank.isEmpty())
            current = second;
        if (!result.server.isEmpty())
            break;
    }
    return result;
}

// An empty location stays empty, so the caller can report that no database is configured. For
// example, "ravo.fdb" with coreDir "/opt/fluv/" gives "/opt/fluv/ravo.fdb".
QString DatenbankOrt(const QString &location, const QString &coreDir)
{
    if (location.isEmpty() || !PlatformDirs::isBareFileName(location))
        return location;
    return coreDir + location;
}
