#pragma once

#include <QString>

#include <cstdint>

// Facts about the computer, shown for support purposes.
namespace SystemInfo {

// What a Windows system reports about its version (the version and extended
// version information, and the registry values used when the extended
// information is missing).
struct WindowsVersion
{
    enum Platform { Win32s = 0, Windows9x = 1, WindowsNT = 2 };

    bool versionKnown = true; // false: the version could not be read at all
    int platformId = WindowsNT;
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0; // as reported; 9x keeps its minor in bits 16..23
    QString servicePack;

    bool extendedInfo = false;
    int productType = 0; // 1 workstation, 2 domain controller, 3 server
    std::uint32_t suiteMask = 0;

    // Registry values, used for NT when the extended information is missing.
    QString registryProductType; // "ProductType": WINNT, SERVERNT, LANMANNT
    QString registrySuiteMask;   // "SuiteMask", taken as text when present
    QString registryServicePack; // "CSDVersion"
};

// "Microsoft Windows <name> <version>[ <service pack>][ <product>][ <suite>]".
QString windowsDescription(const WindowsVersion &version);

// The system description of this computer: the distribution's name and the
// kernel, e.g. "Debian GNU/Linux 12 (bookworm) Linux 6.1.0-18-amd64 x86_64".
QString systemDescription();
// The same from the text of an os-release file and the kernel's uname fields.
QString systemDescription(const QByteArray &osRelease, const QString &sysName, const QString &release,
                          const QString &machine);

// The last IPv4 address the computer's host name resolves to, dotted; empty
// when the name does not resolve.
QString localIpAddress();
QString localIpAddress(const QString &hostName);

// The temporary-files directory shown to the user.
QString tempDirText();

} // namespace SystemInfo
