/*
 * Builds readable descriptions of the computer for support output. windowsDescription turns a
 * WindowsVersion record into a "Microsoft Windows ..." line: versionName chooses the release name
 * from the platform and version numbers, and serverSuite names the suite bits of server products.
 * It depends only on its input, so it works without a Windows system. systemDescription combines
 * an os-release file with the uname fields, and localIpAddress resolves the host name to an IPv4
 * address.
 */
#include "core/platform/systeminfo.h"

#include "core/platform/platformdirs.h"

#include <QFile>
#include <QStringList>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/utsname.h>

namespace {

using SystemInfo::WindowsVersion;

QString versionName(int platform, std::uint32_t major, std::uint32_t minor, const QString &servicePack,
                    bool server)
{
    // True when the letter is the first or second character of the service-pack text, so "C" and "
    // C" both count.
    auto hasAt12 = [&](QChar c) {
        return (servicePack.size() >= 1 && servicePack.at(0) == c) || (servicePack.size() >= 2 && servicePack.at(1) == c);
    };
    switch (platform) {
    case WindowsVersion::Win32s:
        return QStringLiteral("3.11");
    case WindowsVersion::Windows9x:
        // For 9x the minor number comes from bits 16..23 of the build, taken in
        // windowsDescription; e.g. major 4, minor 10 with " A" gives "98 SE".
        if (major == 4 && minor < 10)
            return hasAt12(QLatin1Char('C')) ? QStringLiteral("95 OSR2") : QStringLiteral("95");
        if (major == 4 && minor < 90)
            return hasAt12(QLatin1Char('A')) ? QStringLiteral("98 SE") : QStringLiteral("98");
        if (major == 4 && minor < 100)
            return QStringLiteral("Me");
        break;
    case WindowsVersion::WindowsNT:
        if (major == 5 && server && minor == 0)
            return QStringLiteral("2000 Server");
        if (major == 5 && server && minor == 1)
            return QStringLiteral("2003 (.NET) Server");
        if (major == 5 && !server && minor == 0)
            return QStringLiteral("2000");
        // Any NT major version up to 4 is "NT", e.g. 4.0 with server set gives "NT Server".
        if (major <= 4)
            return server ? QStringLiteral("NT Server") : QStringLiteral("NT");
        break;
    default:
        break;
    }
    // Any combination not matched above, e.g. NT 5.1 workstation, is named "XP".
    return QStringLiteral("XP");
}

QString serverSuite(std::uint32_t mask, std::uint32_t minor)
{
    QString suite;
    if (mask & 0x1)
        suite += QStringLiteral("Small Business Server");
    // The same bit reads as Enterprise Server from minor 1 on and as Advanced Server for minor 0.
    if (mask & 0x2)
        suite += minor != 0 ? QStringLiteral("Enterprise Server") : QStringLiteral("Advanced Server");
    if (mask & 0x4)
        suite += QStringLiteral("BackOffice components");
    if (mask & 0x8)
        suite += QStringLiteral("Communication components");
    if (mask & 0x10)
        suite += QStringLiteral("Terminal Services");
    if (mask & 0x20)
        suite += QStringLiteral("Small Business Server with restrictive client license");
    if (mask & 0x40)
        suite += QStringLiteral("Embedded NT");
    if (mask & 0x80)
        suite += QStringLiteral("DataCenter Server");
    if (mask & 0x400)
        suite += QStringLiteral("Web Server");
    return suite;
}

// The value of one key of an os-release file, quotes and escapes removed.
QString osReleaseValue(const QByteArray &text, const QByteArray &key)
{
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        // The key must be followed directly by '=', so "NAME" does not match a "PRETTY_NAME="
        // line; the first matching line wins.
        if (!line.startsWith(key + '='))
            continue;
        const QByteArray raw = line.mid(key.size() + 1);
        QByteArray value;
        char quote = 0;
        // Quotes open and close anywhere in the value, and a backslash outside single quotes takes
        // the next character literally, e.g. raw "A\"B" (with its quotes) gives A"B; an unclosed
        // quote keeps the rest of the line.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = raw.at(i);
            if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
                value.append(raw.at(++i));
            } else {
                value.append(c);
            }
        }
        return QString::fromUtf8(value);
    }
    return QString();
}

} // namespace

namespace SystemInfo {

QString windowsDescription(const WindowsVersion &input)
{
    int platform = input.platformId;
    std::uint32_t major = input.majorVersion;
    std::uint32_t minor = input.minorVersion;
    // Only the low 16 bits hold the build; for 9x the higher bits carry the minor, e.g.
    // buildNumber 0x000A0001 gives minor 10 and build 1.
    std::uint32_t build = input.buildNumber & 0xFFFF;
    QString servicePack = input.servicePack;
    if (!input.versionKnown) {
        platform = WindowsVersion::WindowsNT;
        major = minor = build = 0;
        // An unreadable version shows as NT 0.00.0, with this text in the service-pack slot.
        servicePack = QStringLiteral("Error retriving version");
    } else if (platform == WindowsVersion::Windows9x) {
        minor = (input.buildNumber >> 16) & 0xFF;
    }

    QString product;
    QString suite;
    bool server = false;
    if (platform == WindowsVersion::WindowsNT) {
        if (input.extendedInfo) {
            // Every product type other than 1, including 0 and unknown values, counts as server,
            // but only 2 and 3 add a product name.
            server = input.productType != 1;
            switch (input.productType) {
            case 1: product = QStringLiteral("Professional"); break;
            case 2: product = QStringLiteral("Domain controller"); break;
            case 3: product = QStringLiteral("Server"); break;
            default: break;
            }
            if (!server) {
                if (input.suiteMask & 0x100) {
                    suite = QStringLiteral("Personal");
                    if (input.suiteMask & 0x200)
                        suite += QStringLiteral("Home Edition");
                }
            } else {
                suite = serverSuite(input.suiteMask, minor);
            }
        } else {
            const QString type = input.registryProductType.toUpper();
            // Every registry type other than WINNT, including an empty one, counts as server;
            // toUpper makes the comparison case-insensitive.
            server = type != QLatin1String("WINNT");
            if (type == QLatin1String("WINNT"))
                product = QStringLiteral("Professional");
            else if (type == QLatin1String("SERVERNT"))
                product = QStringLiteral("Server");
            else if (type == QLatin1String("LANMANNT"))
                product = QStringLiteral("Advanced Server");
            suite = input.registrySuiteMask;
            // When the version is unknown, the error text stays in the service-pack slot instead
            // of the registry value.
            if (input.versionKnown)
                servicePack = input.registryServicePack;
        }
    }

    // Example: NT 5.1, build 2600, "Service Pack 2", product type 1 and no suite bits give
    // "Microsoft Windows XP 5.01.2600 Service Pack 2 Professional"; the minor is padded to two
    // digits.
    QString text = QStringLiteral("Microsoft Windows ") + versionName(platform, major, minor, servicePack, server)
        + QLatin1Char(' ') + QStringLiteral("%1.%2.%3").arg(major).arg(minor, 2, 10, QLatin1Char('0')).arg(build);
    for (const QString &part : {servicePack, product, suite}) {
        if (!part.isEmpty())
            text += QLatin1Char(' ') + part;
    }
    return text;
}

QString systemDescription(const QByteArray &osRelease, const QString &sysName, const QString &release,
                          const QString &machine)
{
    QString name = osReleaseValue(osRelease, "PRETTY_NAME");
    if (name.isEmpty())
        name = osReleaseValue(osRelease, "NAME");
    QStringList parts;
    // Empty parts are skipped, so missing fields leave no double spaces.
    for (const QString &part : {name, sysName, release, machine}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

QString systemDescription()
{
    QByteArray osRelease;
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            // At most 64 KiB is read, from the first file that opens; /usr/lib/os-release is tried
            // only when /etc/os-release cannot be opened.
            osRelease = file.read(64 * 1024);
            break;
        }
    }
    utsname uts{};
    if (uname(&uts) != 0)
        return systemDescription(osRelease, QString(), QString(), QString());
    return systemDescription(osRelease, QString::fromLocal8Bit(uts.sysname), QString::fromLocal8Bit(uts.release),
                             QString::fromLocal8Bit(uts.machine));
}

QString localIpAddress(const QString &hostName)
{
    if (hostName.isEmpty())
        return QString();
    addrinfo hints{};
    // Only IPv4 addresses are asked for, and a single socket type keeps each address from being
    // listed once per type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (getaddrinfo(hostName.toLocal8Bit().constData(), nullptr, &hints, &result) != 0 || !result)
        return QString();
    QString last;
    for (const addrinfo *ai = result; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || !ai->ai_addr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *address = reinterpret_cast<const sockaddr_in *>(ai->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            last = QString::fromLatin1(text);
    }
    freeaddrinfo(result);
    return last;
}

QString localIpAddress()
{
    return localIpAddress(PlatformDirs::computerName());
}

QString tempDirText()
{
    // Calling this may create the directory, as privateTempDirectory does on demand.
    return PlatformDirs::privateTempDirectory();
}

} // namespace SystemInfo
