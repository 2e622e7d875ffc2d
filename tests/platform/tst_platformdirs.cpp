/*
 * Tests PlatformDirs in a sandboxed environment. Each row sets HOME, FLUV_WINDIR, XDG_CONFIG_HOME
 * or XDG_RUNTIME_DIR through an EnvironmentScope, and builds files, links or directories with the
 * wanted mode and owner in a temporary directory before calling the function under test. Results
 * are checked on disk with lstat, so a symbolic link is seen as a link and not followed. The
 * shared object named by FLUV_PROBE_PATH is loaded with dlopen to compare what the library reports
 * from inside another module with what the test program sees.
 */
#include "core/platform/platformdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears environment variables for the life of a test row.
class EnvironmentScope
{
public:
    void set(const char *name, const QString &value)
    {
        remember(name);
        qputenv(name, QFile::encodeName(value));
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~EnvironmentScope()
    {
        // Values are put back in the order the names were remembered. Each test here touches a
        // given name at most once per scope, so every entry holds the value from before the test.
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

private:
    void remember(const char *name)
    {
        // The earlier value is saved before any change. qEnvironmentVariableIsSet tells a variable
        // set to an empty value apart from an absent one, so the destructor can restore either
        // state exactly.
        m_saved.emplace_back(QByteArray(name),
                             qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    // Holds one entry per call of set or unset: the variable name and its prior value, or nullopt
    // when it was not set.
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

mode_t modeOf(const QString &path)
{
    struct stat st;
    // lstat does not follow a final symbolic link, so a link in place of the directory fails
    // S_ISDIR. A missing path gives 0, which fails that check too.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

uid_t ownerOf(const QString &path)
{
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return uid_t(-1);
    return st.st_uid;
}

} // namespace

class TestPlatformDirs : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves the whole test object. windowsDirectory rows build their
    // HOME, FLUV_WINDIR and XDG_CONFIG_HOME paths inside it, so directories made by one row remain
    // for later rows.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void windowsDirectory_data()
    {
        QTest::addColumn<QString>("windir");  // "-": unset
        QTest::addColumn<QString>("xdg");     // "-": unset
        QTest::addColumn<QString>("expected"); // relative to the test directory

        QTest::newRow("FLUV_WINDIR without slash") << "win" << "cfg" << "win/";
        QTest::newRow("FLUV_WINDIR with slash") << "win2/" << "-" << "win2/";
        QTest::newRow("nested FLUV_WINDIR is created") << "a/b/c" << "-" << "a/b/c/";
        QTest::newRow("empty FLUV_WINDIR counts as unset") << "" << "cfg" << "cfg/fluv/";
        QTest::newRow("XDG_CONFIG_HOME") << "-" << "cfg" << "cfg/fluv/";
        QTest::newRow("home default") << "-" << "-" << "home/.config/fluv/";
        // A relative XDG_CONFIG_HOME is passed as plain "relative". The expected result falls back
        // to HOME/.config/fluv/ as if the variable were unset.
        QTest::newRow("relative XDG_CONFIG_HOME ignored") << "-" << "relative" << "home/.config/fluv/";
    }

    void windowsDirectory()
    {
        QFETCH(QString, windir);
        QFETCH(QString, xdg);
        QFETCH(QString, expected);
        const QString base = m_dir.path() + QLatin1Char('/');
        EnvironmentScope env;
        env.set("HOME", base + QStringLiteral("home"));
        if (windir == QLatin1String("-"))
            env.unset("FLUV_WINDIR");
        else
            env.set("FLUV_WINDIR", windir.isEmpty() ? QString() : base + windir);
        if (xdg == QLatin1String("-"))
            env.unset("XDG_CONFIG_HOME");
        else
            env.set("XDG_CONFIG_HOME", xdg == QLatin1String("relative") ? xdg : base + xdg);

        const QString dir = PlatformDirs::windowsDirectory();
        // The result ends in exactly one slash whether FLUV_WINDIR had one or not: "win" gives
        // win/ and "win2/" gives win2/.
        QCOMPARE(dir, base + expected);
        // The function must also create the directory, nested parents such as a/b/c included.
        QVERIFY(QFileInfo(dir).isDir());
    }

    void privateTempDirectory_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("created") << "none" << true;
        QTest::newRow("existing private directory") << "private" << true;
        QTest::newRow("open to group and others") << "open" << false;
        QTest::newRow("open to group only") << "group" << false;
        QTest::newRow("symbolic link to a private directory") << "symlink" << false;
        QTest::newRow("a file in the way") << "file" << false;
        QTest::newRow("owned by someone else") << "foreign" << false;
        QTest::newRow("runtime directory missing") << "noruntime" << false;
    }

    void privateTempDirectory()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, accepted);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString runtime = root.path() + QStringLiteral("/run");
        const QString wanted = runtime + QStringLiteral("/fluv");
        QVERIFY(QDir().mkpath(runtime));
        const QByteArray wantedBytes = QFile::encodeName(wanted);
        if (fixture == QLatin1String("private") || fixture == QLatin1String("open")
            || fixture == QLatin1String("group") || fixture == QLatin1String("foreign")) {
            // mkdir's mode is reduced by the umask, so chmod follows to set the exact bits: 0777
            // for "open", 0750 for "group" and 0700 otherwise.
            QCOMPARE(mkdir(wantedBytes.constData(), 0700), 0);
            const mode_t mode = fixture == QLatin1String("open") ? 0777 : fixture == QLatin1String("group") ? 0750 : 0700;
            QCOMPARE(chmod(wantedBytes.constData(), mode), 0);
            // Giving the directory to another user id only works with root rights. Without them
            // the row is skipped, not failed.
            if (fixture == QLatin1String("foreign") && chown(wantedBytes.constData(), 65534, 65534) != 0)
                QSKIP("giving a directory to another user needs root");
        } else if (fixture == QLatin1String("symlink")) {
            const QString elsewhere = root.path() + QStringLiteral("/elsewhere");
            QCOMPARE(mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
            // The link target is private and ours, so only the link itself can cause the
            // rejection.
            QVERIFY(QFile::link(elsewhere, wanted));
        } else if (fixture == QLatin1String("file")) {
            QFile file(wanted);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        EnvironmentScope env;
        // For "noruntime", XDG_RUNTIME_DIR names a directory that was never made, although runtime
        // itself is still created for every row.
        env.set("XDG_RUNTIME_DIR", fixture == QLatin1String("noruntime") ? root.path() + QStringLiteral("/gone") : runtime);
        const QString dir = PlatformDirs::privateTempDirectory();
        QVERIFY(dir.endsWith(QLatin1Char('/')));
        if (accepted)
            QCOMPARE(dir, wanted + QLatin1Char('/'));
        else
            QVERIFY2(!dir.startsWith(runtime), qPrintable(dir));
        // Whatever was chosen is a real directory of ours, closed to others.
        const mode_t mode = modeOf(dir.chopped(1));
        // chopped(1) drops the trailing slash before lstat, because a path ending in a slash would
        // resolve through a symbolic link instead of describing it.
        QVERIFY(S_ISDIR(mode));
        QCOMPARE(mode & 0777, mode_t(0700));
        QCOMPARE(ownerOf(dir.chopped(1)), geteuid());
        // A second call gives the same directory.
        QCOMPARE(PlatformDirs::privateTempDirectory(), dir);
    }

    // Without XDG_RUNTIME_DIR only the fallback's mode and owner can be checked, not where it
    // lies.
    void privateTempDirectoryWithoutRuntimeDir()
    {
        EnvironmentScope env;
        env.unset("XDG_RUNTIME_DIR");
        const QString dir = PlatformDirs::privateTempDirectory();
        QVERIFY(dir.endsWith(QLatin1Char('/')));
        QCOMPARE(modeOf(dir.chopped(1)) & 0777, mode_t(0700));
        QCOMPARE(ownerOf(dir.chopped(1)), geteuid());
    }

    void isBareFileName_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("bare");
        QTest::newRow("file name") << "strg.gdb" << true;
        // The rows show that an empty location counts as bare, and that any slash, backslash or
        // colon makes a location not bare, host prefixes and drive letters included.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("server and path") << "host:d:\\data\\strg.gdb" << false;
        QTest::newRow("server and unix path") << "host:/data/strg.fdb" << false;
        QTest::newRow("backslash") << "data\\strg.gdb" << false;
        QTest::newRow("slash") << "data/strg.fdb" << false;
        QTest::newRow("drive") << "c:strg.gdb" << false;
    }

    void isBareFileName()
    {
        QFETCH(QString, location);
        QFETCH(bool, bare);
        QCOMPARE(PlatformDirs::isBareFileName(location), bare);
    }

    void coreLibraryOfAProgram()
    {
        // Linked into a program, the code lives in the program file.
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        // Both sides are canonicalized, so a symbolic link or relative path to the test program
        // does not break the comparison.
        QCOMPARE(QFileInfo(PlatformDirs::coreLibraryPath()).canonicalFilePath(), exe);
        // coreLibraryDirectory is the absolute directory of coreLibraryPath plus a trailing slash.
        QCOMPARE(PlatformDirs::coreLibraryDirectory(), QFileInfo(PlatformDirs::coreLibraryPath()).absolutePath() + QLatin1Char('/'));
    }

    void coreLibraryOfASharedObject()
    {
        // Loaded by another program, the library reports its own file, not
        // the program's.
        void *handle = dlopen(FLUV_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
        // dlerror's text. RTLD_LOCAL keeps the probe's symbols out of the global namespace.
        QVERIFY2(handle, dlerror());
        using Probe = const char *(*)();
        auto probe = reinterpret_cast<Probe>(dlsym(handle, "fluvProbeCoreLibraryPath"));
        QVERIFY(probe);
        // The returned C strings are copied into QString before dlclose, since they may point into
        // storage of the unloaded object.
        const QString reported = QString::fromUtf8(probe());
        // The program's directory stays the one of the program that loaded it.
        auto programm = reinterpret_cast<Probe>(dlsym(handle, "fluvProbeProgramDirectory"));
        QVERIFY(programm);
        const QString programmVerzeichnis = QString::fromUtf8(programm());
        dlclose(handle);
        QCOMPARE(QFileInfo(reported).canonicalFilePath(), QFileInfo(QStringLiteral(FLUV_PROBE_PATH)).canonicalFilePath());
        QCOMPARE(programmVerzeichnis, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        // The two directories must differ, or the previous comparison could not tell the program
        // directory from the library's own.
        QVERIFY(QFileInfo(QStringLiteral(FLUV_PROBE_PATH)).absolutePath() + QLatin1Char('/') != programmVerzeichnis);
    }

    void computerName()
    {
        // The computer name must equal the host name Qt reports.
        QCOMPARE(PlatformDirs::computerName(), QSysInfo::machineHostName());
    }
};

QTEST_GUILESS_MAIN(TestPlatformDirs)
#include "tst_platformdirs.moc"
