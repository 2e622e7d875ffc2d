/*
 * Finds the per-user locations and identity facts of the program on a POSIX system: a
 * configuration directory that stands in for the Windows directory, the paths of the executable
 * and of the core library, the user and host names, and a private temporary directory. Directories
 * are returned with a trailing '/' via withSlash. A temporary directory is used only when
 * isPrivateDirectory confirms it is a real directory of this user with no group or other access;
 * otherwise a fresh mkdtemp directory takes its place.
 */
#include "core/platform/platformdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir.append(QLatin1Char('/'));
    return dir;
}

QString environment(const char *name)
{
    return QFile::decodeName(qgetenv(name));
}

QString homeDirectory()
{
    const QString home = environment("HOME");
    if (!home.isEmpty())
        return home;
    // HOME wins whenever it is set and not empty; the password entry and then Qt's guess serve
    // only without it.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    return QDir::homePath();
}

// The directory is ours alone: a real directory (not a link), owned by this
// user, closed to group and others.
bool isPrivateDirectory(const QByteArray &path)
{
    struct stat st;
    if (lstat(path.constData(), &st) != 0)
        return false;
    // lstat does not follow links, so a link to a directory fails S_ISDIR; the mask test passes
    // mode 0700 but fails 0755.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

QString fallbackTempDirectory()
{
    // Kept for the life of the process and reused while it stays private; if it was removed or
    // changed, a new one is made.
    static QString created;
    if (!created.isEmpty() && isPrivateDirectory(QFile::encodeName(created)))
        return created;
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/fluv-XXXXXX"));
    // mkdtemp replaces XXXXXX in place with a unique name and creates the directory 0700; if that
    // fails, the shared temp directory itself is returned.
    if (mkdtemp(pattern.data()))
        created = withSlash(QFile::decodeName(pattern));
    else
        created = withSlash(QDir::tempPath());
    return created;
}

} // namespace

namespace PlatformDirs {

QString windowsDirectory()
{
    QString dir = environment("FLUV_WINDIR");
    if (dir.isEmpty()) {
        QString config = environment("XDG_CONFIG_HOME");
        // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
        if (config.isEmpty() || QDir::isRelativePath(config))
            config = homeDirectory() + QStringLiteral("/.config");
        dir = withSlash(config) + QStringLiteral("fluv");
    }
    dir = withSlash(dir);
    // The result of mkpath is not checked; the path is returned even if it could not be created.
    QDir().mkpath(dir);
    return dir;
}

QString coreLibraryPath()
{
    Dl_info info{};
    link_map *map = nullptr;
    const void *address = reinterpret_cast<const void *>(&coreLibraryPath);
    // RTLD_DL_LINKMAP makes dladdr1 also hand back the link-map entry of the object holding this
    // function, which tells the main program apart from a shared library.
    if (dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0)
        return QString();
    // The main program has an empty name in the link map; dladdr then reports
    // argv[0], which may be relative or not a path at all.
    if (!map || !map->l_name || map->l_name[0] == '\0') {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        if (!exe.isEmpty())
            return exe;
    }
    if (!info.dli_fname || info.dli_fname[0] == '\0')
        return QString();
    // A relative file name is resolved against the current directory and cleaned of "." and ".."
    // parts.
    return QDir::cleanPath(QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath());
}

QString programDirectory()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (exe.isEmpty())
        return QString();
    return QFileInfo(exe).absolutePath() + QLatin1Char('/');
}

QString coreLibraryDirectory()
{
    const QString path = coreLibraryPath();
    if (path.isEmpty())
        return QString();
    return withSlash(QFileInfo(path).absolutePath());
}

QString logonName()
{
    const passwd *pw = getpwuid(geteuid());
    if (!pw || !pw->pw_name || pw->pw_name[0] == '\0')
        return QStringLiteral("-");
    return QString::fromLocal8Bit(pw->pw_name);
}

QString computerName()
{
    char name[256] = {};
    // One byte less than the buffer is passed so the zeroed last byte stays a terminator even if
    // the name is cut short.
    if (gethostname(name, sizeof name - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(name);
}

QString privateTempDirectory()
{
    const QString runtime = environment("XDG_RUNTIME_DIR");
    QString dir;
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        dir = withSlash(runtime) + QStringLiteral("fluv");
    else
        dir = QStringLiteral("/tmp/fluv-%1").arg(geteuid());
    const QByteArray path = QFile::encodeName(dir);
    // EEXIST is accepted because an earlier call may have made the directory; the check below
    // decides whether it may be used.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return fallbackTempDirectory();
    // Someone else may have placed the name first; then it is not ours to use.
    if (!isPrivateDirectory(path))
        return fallbackTempDirectory();
    return withSlash(dir);
}

bool isBareFileName(const QString &location)
{
    // A ':' counts as a drive or server part, so "C:x.ini" is not bare.
    return !location.contains(QLatin1Char('/')) && !location.contains(QLatin1Char('\\'))
        && !location.contains(QLatin1Char(':'));
}

} // namespace PlatformDirs
