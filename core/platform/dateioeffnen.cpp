#include "core/platform/dateioeffnen.h"

#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>

namespace {

template <typename T>
struct GObjectFree
{
    void operator()(T *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectFree<T>>;

struct GFreeChars
{
    void operator()(char *p) const { g_free(p); }
};
using GChars = std::unique_ptr<char, GFreeChars>;

// Types that run by themselves when "opened" by some handlers, or that start
// a program of their own choosing. A file of these types is never opened.
const char *const kProgrammTypen[] = {
    "application/x-executable",        "application/x-pie-executable",
    "application/x-sharedlib",         "application/x-desktop",
    "application/x-shellscript",       "text/x-shellscript",
    "application/x-ms-dos-executable", "application/x-msdownload",
    "application/x-msi",               "application/x-ms-shortcut",
    "application/x-bat",               "application/vnd.microsoft.portable-executable",
};

// What a stored object must not be, besides programs: packages an installer
// runs, archives a runtime executes, script sources, and documents that a
// browser opens with their scripts.
const char *const kObjektSperrTypen[] = {
    "application/java-archive",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/vnd.android.package-archive",
    "application/vnd.appimage",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak",
    "application/x-msdos-program",
    "text/x-msdos-batch",
    "application/javascript",
    "text/javascript",
    "text/x-python",
    "text/x-python3",
    "application/x-perl",
    "application/x-ruby",
    "application/x-php",
    "text/vbscript",
    "text/x-ms-regedit",
    "application/x-mswinurl",
    "application/x-ms-application",
    "text/html",
    "application/xhtml+xml",
    "image/svg+xml",
};

// Names that start programs on some system, whether or not this system's
// type database knows them.
const char *const kObjektSperrEndungen[] = {
    "exe", "com", "bat", "cmd", "scr", "pif", "cpl", "msi", "msp", "msc", "lnk", "url", "reg", "inf", "scf",
    "hta", "htm", "html", "xhtml", "shtml", "mht", "mhtml", "svg", "svgz", "js", "jse", "mjs", "vbs", "vbe",
    "wsf", "wsh", "ps1", "psm1", "jar", "jnlp", "class", "deb", "rpm", "apk", "appimage", "flatpakref", "snap",
    "desktop", "sh", "bash", "csh", "zsh", "ksh", "run", "bin", "py", "pyw", "pl", "rb", "php", "xpi", "application",
};

bool istEinerDer(const char *contentType, const char *const *typen, std::size_t anzahl)
{
    if (!contentType)
        return false;
    for (std::size_t i = 0; i < anzahl; ++i) {
        if (g_content_type_is_a(contentType, typen[i]))
            return true;
    }
    return false;
}

bool istProgrammTyp(const char *contentType)
{
    return istEinerDer(contentType, kProgrammTypen, std::size(kProgrammTypen));
}

// A type the object must not have. Text types count as executable to GIO
// (any text may be a script), so for them only the listed script types count.
bool istGesperrterObjektTyp(const char *contentType)
{
    if (!contentType)
        return false;
    if (istProgrammTyp(contentType) || istEinerDer(contentType, kObjektSperrTypen, std::size(kObjektSperrTypen)))
        return true;
    return g_content_type_can_be_executable(contentType) && !g_content_type_is_a(contentType, "text/plain");
}

// The signatures that matter most, checked here as well: the system's type
// database may lack the magic rules (a minimal installation, a private
// XDG_DATA_DIRS), and then content sniffing finds nothing.
bool inhaltIstAusfuehrbar(const QByteArray &inhalt)
{
    static const QByteArray signaturen[] = {
        QByteArray("\x7f" "ELF"), QByteArray("#!"),
        QByteArray("\xca\xfe\xba\xbe"), QByteArray("\xcf\xfa\xed\xfe"), QByteArray("\xce\xfa\xed\xfe"),
        QByteArray("\xed\xab\xee\xdb"), QByteArray("!<arch>\ndebian-binary"),
    };
    for (const QByteArray &signatur : signaturen) {
        if (inhalt.startsWith(signatur))
            return true;
    }
    // A DOS or Windows program; a text that happens to start with "MZ" has no NUL.
    if (inhalt.startsWith("MZ") && inhalt.left(64).contains('\0'))
        return true;
    // Markup a browser would run: judged on the start, without blanks and byte order mark.
    QByteArray anfang = inhalt.left(4096).toLower();
    if (anfang.startsWith("\xef\xbb\xbf"))
        anfang.remove(0, 3);
    anfang = anfang.trimmed();
    return anfang.startsWith("[desktop entry]") || anfang.startsWith("<!doctype html") || anfang.startsWith("<html")
        || anfang.startsWith("<svg") || anfang.contains("<script") || (anfang.startsWith("<?xml") && anfang.contains("<svg"));
}

// The first bytes are what the type sniffing looks at.
QByteArray dateiAnfang(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(64 * 1024);
}

bool hatAusfuehrungsRecht(const QString &path)
{
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool istExeName(const QString &path)
{
    const QString ext = DateiErweiterung(path);
    return ext.size() == 4 && ext.compare(QLatin1String(".exe"), Qt::CaseInsensitive) == 0;
}

// The application for a file that may be opened, or nullptr.
GRef<GAppInfo> anwendungFuer(const QString &path)
{
    if (istExeName(path) || hatAusfuehrungsRecht(path))
        return nullptr;
    const QByteArray lokal = QFile::encodeName(path);
    GRef<GFile> file(g_file_new_for_path(lokal.constData()));
    GRef<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                           G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    const char *contentType = info ? g_file_info_get_content_type(info.get()) : nullptr;
    GChars geraten;
    if (!contentType) {
        geraten.reset(g_content_type_guess(lokal.constData(), nullptr, 0, nullptr));
        contentType = geraten.get();
    }
    if (!contentType || istProgrammTyp(contentType))
        return nullptr;
    return GRef<GAppInfo>(g_app_info_get_default_for_type(contentType, FALSE));
}

} // namespace

QString DateiErweiterung(const QString &dateiname)
{
    const qsizetype trenner = std::max(dateiname.lastIndexOf(QLatin1Char('/')), dateiname.lastIndexOf(QLatin1Char('\\')));
    const qsizetype punkt = dateiname.lastIndexOf(QLatin1Char('.'));
    if (punkt < 0 || punkt < trenner)
        return QString();
    return dateiname.mid(punkt);
}

bool AnwendungZugeordnet(const QString &path)
{
    return QFileInfo(path).isFile() && anwendungFuer(path) != nullptr;
}

bool DateiOeffnen(QWidget *owner, const QString &path)
{
    Q_UNUSED(owner);
    if (!QFileInfo(path).isFile()) {
        Messages::error(QStringLiteral("Die Datei ") + path + QStringLiteral(" wurde nicht gefunden."));
        return false;
    }
    GRef<GAppInfo> app = anwendungFuer(path);
    if (!app) {
        Messages::error(QStringLiteral("Für ") + path + QStringLiteral(" ist keine Anwendung definiert."));
        return false;
    }
    // The path goes over as a file object, so that the application receives
    // it as one argument whatever blanks or quotes it holds.
    GRef<GFile> file(g_file_new_for_path(QFile::encodeName(path).constData()));
    GList dateien{};
    dateien.data = file.get();
    GError *error = nullptr;
    const bool gestartet = g_app_info_launch(app.get(), &dateien, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!gestartet) {
        const char *exe = g_app_info_get_executable(app.get());
        Messages::error(QStringLiteral("Die Anwendung ") + QString::fromUtf8(exe ? exe : g_app_info_get_name(app.get()))
                        + QStringLiteral(" kann nicht gestartet werden."));
    }
    return gestartet;
}

namespace {

const QLatin1String kObjektVerzeichnisVorsilbe("objekte-");

QString &objektVerzeichnis()
{
    static QString verzeichnis;
    return verzeichnis;
}

// Directories of processes that ended without removing theirs (killed,
// crashed): a pid that no longer runs leaves its directory to whoever comes.
void verwaisteEntfernen(const QString &basis)
{
    const QStringList namen = QDir(basis).entryList({kObjektVerzeichnisVorsilbe + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : namen) {
        bool zahl = false;
        const qint64 pid = name.mid(kObjektVerzeichnisVorsilbe.size()).toLongLong(&zahl);
        if (!zahl || pid <= 0 || pid == qint64(getpid()))
            continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QDir(basis + name).removeRecursively();
    }
}

} // namespace

bool ObjektDarfGeoeffnetWerden(const QString &dateiname, const QByteArray &inhalt)
{
    const QString endung = DateiErweiterung(dateiname).mid(1).toLower();
    for (const char *gesperrt : kObjektSperrEndungen) {
        if (endung == QLatin1String(gesperrt))
            return false;
    }
    if (inhaltIstAusfuehrbar(inhalt))
        return false;
    // Only the last part of a stored name counts; it may come from Windows.
    const qsizetype trenner = std::max(dateiname.lastIndexOf(QLatin1Char('/')), dateiname.lastIndexOf(QLatin1Char('\\')));
    const QByteArray name = QFile::encodeName(dateiname.mid(trenner + 1));
    const auto *daten = reinterpret_cast<const guchar *>(inhalt.constData());
    const auto laenge = gsize(inhalt.size());
    // The name alone, the content alone and both together: each must pass.
    GChars nachName(g_content_type_guess(name.constData(), nullptr, 0, nullptr));
    GChars nachInhalt(inhalt.isEmpty() ? nullptr : g_content_type_guess(nullptr, daten, laenge, nullptr));
    GChars zusammen(g_content_type_guess(name.constData(), daten, laenge, nullptr));
    for (const GChars *typ : {&nachName, &nachInhalt, &zusammen}) {
        if (istGesperrterObjektTyp(typ->get()))
            return false;
    }
    return true;
}

bool ObjektOeffnen(QWidget *owner, const QString &path)
{
    if (QFileInfo(path).isFile() && !ObjektDarfGeoeffnetWerden(path, dateiAnfang(path))) {
        Messages::error(QStringLiteral("Für ") + path + QStringLiteral(" ist keine Anwendung definiert."));
        return false;
    }
    return DateiOeffnen(owner, path);
}

QString ObjektTempVerzeichnis()
{
    QString &verzeichnis = objektVerzeichnis();
    if (!verzeichnis.isEmpty() && QFileInfo(verzeichnis).isDir())
        return verzeichnis;
    const QString basis = PlatformDirs::privateTempDirectory();
    verwaisteEntfernen(basis);
    const QString pfad = basis + kObjektVerzeichnisVorsilbe + QString::number(qint64(getpid()));
    // A directory of an earlier process with the same pid holds nothing of ours.
    QDir(pfad).removeRecursively();
    if (mkdir(QFile::encodeName(pfad).constData(), 0700) != 0)
        return QString();
    verzeichnis = pfad + QLatin1Char('/');
    return verzeichnis;
}

void ObjektTempVerzeichnisEntfernen()
{
    QString &verzeichnis = objektVerzeichnis();
    if (verzeichnis.isEmpty())
        return;
    QDir(verzeichnis).removeRecursively();
    verzeichnis.clear();
}

QString ObjektTempDateiSchreiben(const QByteArray &inhalt, const QString &dateiname, QString *fehler)
{
    const QString verzeichnis = ObjektTempVerzeichnis();
    if (verzeichnis.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Das temporäre Verzeichnis der Sitzung kann nicht angelegt werden.");
        return QString();
    }
    const QString path = verzeichnis + QStringLiteral("strgtempobjfile") + DateiErweiterung(dateiname);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(inhalt) != inhalt.size() || !file.commit()) {
        if (fehler)
            *fehler = file.errorString();
        return QString();
    }
    // The copy is data to look at, never a program.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}
