#include "core/session/configlookup.h"

#include "core/platform/inifile.h"
#include "core/platform/platformdirs.h"

#include <QDir>
#include <QFileInfo>

QString DateiOhneGrossKlein(const QString &directory, const QString &name)
{
    const QString plain = directory + name;
    if (QFileInfo::exists(plain))
        return plain;
    const QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return directory + entry;
    return plain;
}

static bool endsWithSeparator(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

ConfigErgebnis KonfigurationSuchen(const QString &windowsDir, const QString &coreDir)
{
    const QString cfx = QStringLiteral("RAVODBINI.CFX");
    QString dataPath = IniFile(DateiOhneGrossKlein(windowsDir, QStringLiteral("RAVO32.INI")))
                           .readString(QStringLiteral("Configuration"), QStringLiteral("DATAPATH"));
    if (!dataPath.isEmpty() && !endsWithSeparator(dataPath))
        dataPath += QLatin1Char('/');
    // Without a data path the bare name is looked for in the windows directory.
    const QString first = DateiOhneGrossKlein(dataPath.isEmpty() ? windowsDir : dataPath, cfx);
    const QString second = DateiOhneGrossKlein(coreDir, cfx);

    ConfigErgebnis result;
    QString current = first;
    for (int pass = 0; pass < 3; ++pass) {
        const IniFile ini(current);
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

QString DatenbankOrt(const QString &location, const QString &coreDir)
{
    if (location.isEmpty() || !PlatformDirs::isBareFileName(location))
        return location;
    return coreDir + location;
}
