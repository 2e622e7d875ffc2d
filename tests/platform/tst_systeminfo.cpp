/*
 * Tests SystemInfo's text builders on inputs built by hand: WindowsVersion records for Win32s, the
 * 9x line and NT, os-release contents with fixed kernel strings, and host names to resolve. Helper
 * functions fill a WindowsVersion the way each platform reports itself, and a metatype declaration
 * lets whole records pass through QTest data columns. One check runs systemDescription without
 * arguments against what Qt reports for the running kernel.
 */
#include "core/platform/systeminfo.h"

#include <QSysInfo>
#include <QTest>

using SystemInfo::WindowsVersion;

namespace {

// Builds an NT record with extendedInfo set, so productType and suiteMask drive the product and
// suite text. The rows treat product type 1 as a workstation, 2 as a domain controller, and 3 or 0
// as a server.
WindowsVersion nt(std::uint32_t major, std::uint32_t minor, std::uint32_t build, int productType,
                  std::uint32_t suite = 0, const QString &servicePack = QString())
{
    WindowsVersion v;
    v.platformId = WindowsVersion::WindowsNT;
    v.majorVersion = major;
    v.minorVersion = minor;
    v.buildNumber = build;
    v.servicePack = servicePack;
    v.extendedInfo = true;
    v.productType = productType;
    v.suiteMask = suite;
    return v;
}

// 9x reports major and minor again in the high word of the build number.
WindowsVersion win9x(std::uint32_t minor, std::uint32_t build, const QString &servicePack)
{
    WindowsVersion v;
    v.platformId = WindowsVersion::Windows9x;
    v.majorVersion = 4;
    v.minorVersion = 0; // ignored: the build number's bits count
    // Example: win9x(10, 2222, " A") stores (4 << 24) | (10 << 16) | 2222. The minor 10 comes back
    // from the build number, and the description reads 4.10.2222.
    v.buildNumber = (4u << 24) | (minor << 16) | build;
    v.servicePack = servicePack;
    return v;
}

// Leaves extendedInfo at its default and fills the registry fields instead. servicePack is set to
// "ignored", and the rows show the registry CSD text in its place.
WindowsVersion ntRegistry(std::uint32_t major, const QString &type, const QString &suite, const QString &csd)
{
    WindowsVersion v;
    v.platformId = WindowsVersion::WindowsNT;
    v.majorVersion = major;
    v.minorVersion = 0;
    v.buildNumber = 1381;
    v.servicePack = QStringLiteral("ignored");
    v.registryProductType = type;
    v.registrySuiteMask = suite;
    v.registryServicePack = csd;
    return v;
}

} // namespace

// QTest::addColumn needs a registered metatype for a custom type, which Q_DECLARE_METATYPE
// provides.
Q_DECLARE_METATYPE(WindowsVersion)

class TestSystemInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsDescription_data()
    {
        QTest::addColumn<WindowsVersion>("version");
        QTest::addColumn<QString>("text");

        WindowsVersion win32s;
        win32s.platformId = WindowsVersion::Win32s;
        win32s.majorVersion = 3;
        win32s.minorVersion = 11;
        // The version appears once after the name and again with the build number, 0 here.
        QTest::newRow("Win32s") << win32s << "Microsoft Windows 3.11 3.11.0";

        // Service pack text is appended verbatim after one blank, so " C" yields two blanks before
        // the C. On 95, a C in the first or second position marks OSR2 at any minor, as both 4.00
        // and 4.03 show.
        QTest::newRow("95 OSR2: C at position 2") << win9x(0, 1111, " C") << "Microsoft Windows 95 OSR2 4.00.1111  C";
        QTest::newRow("95 OSR2: C at position 1") << win9x(3, 1212, "C") << "Microsoft Windows 95 OSR2 4.03.1212 C";
        QTest::newRow("95: B") << win9x(0, 950, "B") << "Microsoft Windows 95 4.00.950 B";
        QTest::newRow("95: C at position 3 does not count") << win9x(0, 950, "  C") << "Microsoft Windows 95 4.00.950   C";
        QTest::newRow("98 SE") << win9x(10, 2222, " A") << "Microsoft Windows 98 SE 4.10.2222  A";
        QTest::newRow("98") << win9x(10, 1998, "") << "Microsoft Windows 98 4.10.1998";
        // The rows place 98 from minor 10 up to 89 and Me at 90. An A in the first or second
        // position turns 98 into 98 SE.
        QTest::newRow("98 at minor 89") << win9x(89, 1, "A") << "Microsoft Windows 98 SE 4.89.1 A";
        // An empty service pack adds nothing. A single blank still adds the separator plus itself,
        // giving two trailing blanks.
        QTest::newRow("Me") << win9x(90, 3000, " ") << "Microsoft Windows Me 4.90.3000  ";

        QTest::newRow("XP workstation") << nt(5, 1, 2600, 1, 0, "Service Pack 2")
                                        << "Microsoft Windows XP 5.01.2600 Service Pack 2 Professional";
        // The personal bit yields "Personal". With the home bit as well, "Home Edition" is
        // appended directly after it; the home bit alone adds nothing.
        QTest::newRow("XP home: no blank inside the suite")
            << nt(5, 1, 2600, 1, 0x100 | 0x200) << "Microsoft Windows XP 5.01.2600 Professional PersonalHome Edition";
        QTest::newRow("personal only") << nt(5, 1, 2600, 1, 0x100) << "Microsoft Windows XP 5.01.2600 Professional Personal";
        QTest::newRow("home bit alone gives no suite") << nt(5, 1, 2600, 1, 0x200) << "Microsoft Windows XP 5.01.2600 Professional";
        QTest::newRow("2000 workstation") << nt(5, 0, 2195, 1) << "Microsoft Windows 2000 5.00.2195 Professional";
        // Suite bit 0x2 reads "Advanced Server" at minor 0 and "Enterprise Server" at minor 1. The
        // minor also picks the product name, 2000 Server or 2003 (.NET) Server.
        QTest::newRow("2000 server, advanced at minor 0")
            << nt(5, 0, 2195, 3, 0x2) << "Microsoft Windows 2000 Server 5.00.2195 Server Advanced Server";
        QTest::newRow("2003 server, enterprise at minor 1")
            << nt(5, 1, 3790, 3, 0x2) << "Microsoft Windows 2003 (.NET) Server 5.01.3790 Server Enterprise Server";
        QTest::newRow("domain controller") << nt(5, 0, 2195, 2) << "Microsoft Windows 2000 Server 5.00.2195 Domain controller";
        QTest::newRow("unknown product type counts as server")
            << nt(5, 0, 2195, 0, 0x10) << "Microsoft Windows 2000 Server 5.00.2195 Terminal Services";
        // On a server each set suite bit adds its text with no separator, in rising bit order. The
        // personal bit 0x100 adds nothing there, as the next row shows.
        QTest::newRow("server suites in order")
            << nt(5, 2, 3790, 3, 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x400)
            << "Microsoft Windows XP 5.02.3790 Server Small Business ServerEnterprise ServerBackOffice components"
               "Communication componentsTerminal ServicesSmall Business Server with restrictive client license"
               "Embedded NTDataCenter ServerWeb Server";
        QTest::newRow("personal bit on a server") << nt(5, 2, 3790, 3, 0x100) << "Microsoft Windows XP 5.02.3790 Server";
        QTest::newRow("NT 4 workstation") << nt(4, 0, 1381, 1, 0, "Service Pack 6") << "Microsoft Windows NT 4.00.1381 Service Pack 6 Professional";
        QTest::newRow("NT 4 server") << nt(4, 0, 1381, 3) << "Microsoft Windows NT Server 4.00.1381 Server";
        // Both 5.2 and 10.0 are named XP. The minor is padded to two digits, as in 10.00.
        QTest::newRow("newer systems") << nt(10, 0, 19045, 1) << "Microsoft Windows XP 10.00.19045 Professional";
        // Only the low 16 bits of the build count: 0x12340A28 keeps 0x0A28, which is 2600.
        QTest::newRow("build keeps its low 16 bits") << nt(5, 1, 0x12340A28, 1) << "Microsoft Windows XP 5.01.2600 Professional";

        QTest::newRow("registry: workstation") << ntRegistry(4, "winnt", "", "Service Pack 3")
                                               << "Microsoft Windows NT 4.00.1381 Service Pack 3 Professional";
        // Registry type "LANMANNT" gives NT Server with "Advanced Server" and then the suite
        // string after a blank. "ServerNT" gives plain Server, and "winnt" a workstation.
        QTest::newRow("registry: server with suite") << ntRegistry(4, "LANMANNT", "Enterprise", "Service Pack 5")
                                                     << "Microsoft Windows NT Server 4.00.1381 Service Pack 5 Advanced Server Enterprise";
        QTest::newRow("registry: SERVERNT") << ntRegistry(4, "ServerNT", "", "")
                                            << "Microsoft Windows NT Server 4.00.1381 Server";

        WindowsVersion unknown = nt(5, 1, 2600, 1, 0, "Service Pack 2");
        unknown.versionKnown = false;
        unknown.extendedInfo = false;
        unknown.platformId = WindowsVersion::Windows9x;
        // With versionKnown false the text ignores every other field, even the 9x platform and the
        // service pack, and reports 0.00.0 with an error note.
        QTest::newRow("version unreadable") << unknown << "Microsoft Windows NT Server 0.00.0 Error retriving version";
    }

    void windowsDescription()
    {
        QFETCH(WindowsVersion, version);
        QFETCH(QString, text);
        QCOMPARE(SystemInfo::windowsDescription(version), text);
    }

    void systemDescription_data()
    {
        QTest::addColumn<QByteArray>("osRelease");
        QTest::addColumn<QString>("text");

        QTest::newRow("pretty name")
            << QByteArray("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n")
            << "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 x86_64";
        // The value may also stand without quotes.
        QTest::newRow("unquoted") << QByteArray("PRETTY_NAME=Alpine\n") << "Alpine Linux 6.1.0 x86_64";
        // Adjacent single-quoted parts are joined, so 'It''s' becomes Its. Later lines such as X=1
        // are not appended.
        QTest::newRow("single quotes and escapes")
            << QByteArray("PRETTY_NAME='It''s'\nX=1\n") << "Its Linux 6.1.0 x86_64";
        QTest::newRow("escaped quote") << QByteArray("PRETTY_NAME=\"Say \\\"hi\\\"\"\n") << "Say \"hi\" Linux 6.1.0 x86_64";
        QTest::newRow("name when no pretty name") << QByteArray("NAME=Fedora\n") << "Fedora Linux 6.1.0 x86_64";
        // A key must match the whole name before the equals sign, so XPRETTY_NAME is skipped even
        // though it comes first.
        QTest::newRow("similar key is not the key")
            << QByteArray("XPRETTY_NAME=no\nPRETTY_NAME=yes\n") << "yes Linux 6.1.0 x86_64";
        // Without os-release data the text starts directly with the kernel type, with no leading
        // blank.
        QTest::newRow("no os-release") << QByteArray() << "Linux 6.1.0 x86_64";
    }

    void systemDescription()
    {
        QFETCH(QByteArray, osRelease);
        QFETCH(QString, text);
        // The distribution name, kernel type, kernel version and architecture are joined with
        // single blanks.
        QCOMPARE(SystemInfo::systemDescription(osRelease, QStringLiteral("Linux"), QStringLiteral("6.1.0"),
                                               QStringLiteral("x86_64")),
                 text);
    }

    void systemDescriptionOfThisComputer()
    {
        const QString text = SystemInfo::systemDescription();
        // Only containment is checked, since the distribution part depends on the machine. The
        // kernel type is compared case-insensitively.
        QVERIFY2(text.contains(QSysInfo::kernelVersion()), qPrintable(text));
        QVERIFY2(text.contains(QSysInfo::kernelType(), Qt::CaseInsensitive), qPrintable(text));
    }

    void localIpAddress_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("address");
        QTest::newRow("loopback name") << "localhost" << "127.0.0.1";
        QTest::newRow("dotted address") << "10.1.2.3" << "10.1.2.3";
        // ".invalid" is a reserved top-level name that never resolves, so the result is empty. The
        // "localhost" row relies on the machine's resolver.
        QTest::newRow("unresolvable") << "no-such-host.invalid" << "";
        QTest::newRow("empty") << "" << "";
    }

    void localIpAddress()
    {
        QFETCH(QString, host);
        QFETCH(QString, address);
        QCOMPARE(SystemInfo::localIpAddress(host), address);
    }
};

QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
