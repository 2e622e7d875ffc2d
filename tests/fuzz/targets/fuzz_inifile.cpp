// Profile files as they come: any bytes must read without a crash, every
// listed key must be found again, and a write must change only its own key.
#include "core/platform/inifile.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void pruefen(bool bedingung, const char *was)
{
    if (!bedingung) {
        std::fprintf(stderr, "violated: %s\n", was);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    IniFile ini(path);
    const QStringList sections = ini.sections();
    QHash<QPair<QString, QString>, QString> gelesen;
    for (const QString &section : sections.mid(0, 8)) {
        for (const QString &key : ini.keys(section).mid(0, 8)) {
            pruefen(ini.hasKey(section, key), "a listed key is found");
            gelesen.insert({section, key}, ini.readString(section, key, QStringLiteral("\x01fehlt")));
            ini.readInteger(section, key, -7);
        }
    }
    ini.readString(QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"));
    ini.readInteger(QStringLiteral("Einstellungen"), QStringLiteral("Breite"), 0);

    // A new key in the first section (or a new section) leaves the rest alone.
    const QString ziel = sections.isEmpty() ? QStringLiteral("FUZZ") : sections.front();
    const QString neu = QStringLiteral("FUZZNEU");
    pruefen(ini.writeString(ziel, neu, QStringLiteral("wert 1")), "the write succeeds");
    pruefen(ini.readString(ziel, neu) == QStringLiteral("wert 1"), "the written value reads back");
    for (auto it = gelesen.cbegin(); it != gelesen.cend(); ++it) {
        if (it.key().first.compare(ziel, Qt::CaseInsensitive) == 0
            && it.key().second.compare(neu, Qt::CaseInsensitive) == 0)
            continue;
        pruefen(ini.readString(it.key().first, it.key().second, QStringLiteral("\x01fehlt")) == it.value(),
                "other keys keep their values");
    }
    // Overwriting and erasing keep the file readable.
    pruefen(ini.writeInteger(ziel, neu, -42), "the second write succeeds");
    pruefen(ini.readInteger(ziel, neu, 0) == -42, "the number reads back");
    pruefen(ini.eraseKey(ziel, neu), "the erase succeeds");
    pruefen(!ini.hasKey(ziel, neu), "the erased key is gone");
    if (!sections.isEmpty())
        pruefen(ini.eraseSection(sections.back()), "the section erase succeeds");
    return 0;
}
