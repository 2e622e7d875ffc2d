// Fuzz entry for the profile reader and writer. Built with clang and
// -fsanitize=fuzzer it is a libFuzzer target; otherwise a small driver runs
// it over the files named on the command line.

#include "core/platform/inifile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile ini(path);
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            ini.readString(section, key);
            ini.readInteger(section, key, 0);
        }
    }
    ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    if (ini.readString(QStringLiteral("S"), QStringLiteral("K")) != QLatin1String("v")) {
        // A value just written must read back, whatever else the file holds.
        std::fprintf(stderr, "written value lost\n");
        __builtin_trap();
    }
    ini.eraseSection(QStringLiteral("s"));
    return 0;
}

#if !defined(FLUV_LIBFUZZER)
int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    }
    return 0;
}
#endif
