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
#include <functional>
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

// Why a stored object is not handed to an application: it would run code.
enum class Sperrgrund { Keiner, Programm, Skript, Paket, DesktopEintrag };

struct GesperrterTyp
{
    const char *typ;
    Sperrgrund grund;
};

// What a stored object must not be, besides programs: packages an installer
// runs, archives a runtime executes and script sources. Documents a browser
// shows (HTML, SVG) run nothing of ours and are opened.
const GesperrterTyp kObjektSperrTypen[] = {
    {"application/x-desktop", Sperrgrund::DesktopEintrag},
    {"application/x-shellscript", Sperrgrund::Skript},
    {"text/x-shellscript", Sperrgrund::Skript},
    {"application/x-bat", Sperrgrund::Skript},
    {"application/x-msi", Sperrgrund::Paket},
    {"application/java-archive", Sperrgrund::Programm},
    {"application/x-java-archive", Sperrgrund::Programm},
    {"application/x-java-jnlp-file", Sperrgrund::Programm},
    {"application/vnd.debian.binary-package", Sperrgrund::Paket},
    {"application/x-rpm", Sperrgrund::Paket},
    {"application/vnd.android.package-archive", Sperrgrund::Paket},
    {"application/vnd.appimage", Sperrgrund::Programm},
    {"application/vnd.flatpak.ref", Sperrgrund::Paket},
    {"application/vnd.flatpak", Sperrgrund::Paket},
    {"application/x-msdos-program", Sperrgrund::Programm},
    {"text/x-msdos-batch", Sperrgrund::Skript},
    {"application/javascript", Sperrgrund::Skript},
    {"text/javascript", Sperrgrund::Skript},
    {"text/x-python", Sperrgrund::Skript},
    {"text/x-python3", Sperrgrund::Skript},
    {"application/x-perl", Sperrgrund::Skript},
    {"application/x-ruby", Sperrgrund::Skript},
    {"application/x-php", Sperrgrund::Skript},
    {"text/vbscript", Sperrgrund::Skript},
    {"text/x-ms-regedit", Sperrgrund::Programm},
    {"application/x-mswinurl", Sperrgrund::Programm},
    {"application/x-ms-application", Sperrgrund::Programm},
};

struct GesperrteEndung
{
    const char *endung;
    Sperrgrund grund;
};

// Names that start programs on some system, whether or not this system's
// type database knows them. "hta" is a program written in HTML, not a page.
const GesperrteEndung kObjektSperrEndungen[] = {
    {"exe", Sperrgrund::Programm},  {"com", Sperrgrund::Programm},       {"scr", Sperrgrund::Programm},
    {"pif", Sperrgrund::Programm},  {"cpl", Sperrgrund::Programm},       {"msc", Sperrgrund::Programm},
    {"lnk", Sperrgrund::Programm},  {"url", Sperrgrund::Programm},       {"reg", Sperrgrund::Programm},
    {"inf", Sperrgrund::Programm},  {"scf", Sperrgrund::Programm},       {"hta", Sperrgrund::Programm},
    {"jar", Sperrgrund::Programm},  {"jnlp", Sperrgrund::Programm},      {"class", Sperrgrund::Programm},
    {"run", Sperrgrund::Programm},  {"bin", Sperrgrund::Programm},       {"appimage", Sperrgrund::Programm},
    {"application", Sperrgrund::Programm},
    {"msi", Sperrgrund::Paket},     {"msp", Sperrgrund::Paket},          {"deb", Sperrgrund::Paket},
    {"rpm", Sperrgrund::Paket},     {"apk", Sperrgrund::Paket},          {"flatpakref", Sperrgrund::Paket},
    {"snap", Sperrgrund::Paket},    {"xpi", Sperrgrund::Paket},
    {"bat", Sperrgrund::Skript},    {"cmd", Sperrgrund::Skript},         {"js", Sperrgrund::Skript},
    {"jse", Sperrgrund::Skript},    {"mjs", Sperrgrund::Skript},         {"vbs", Sperrgrund::Skript},
    {"vbe", Sperrgrund::Skript},    {"wsf", Sperrgrund::Skript},         {"wsh", Sperrgrund::Skript},
    {"ps1", Sperrgrund::Skript},    {"psm1", Sperrgrund::Skript},        {"sh", Sperrgrund::Skript},
    {"bash", Sperrgrund::Skript},   {"csh", Sperrgrund::Skript},         {"zsh", Sperrgrund::Skript},
    {"ksh", Sperrgrund::Skript},    {"py", Sperrgrund::Skript},          {"pyw", Sperrgrund::Skript},
    {"pl", Sperrgrund::Skript},     {"rb", Sperrgrund::Skript},          {"php", Sperrgrund::Skript},
    {"desktop", Sperrgrund::DesktopEintrag},
};

QString grundText(Sperrgrund grund)
{
    switch (grund) {
    case Sperrgrund::Keiner:
        break;
    case Sperrgrund::Programm:
        return QStringLiteral("ein Programm");
    case Sperrgrund::Skript:
        return QStringLiteral("ein Skript");
    case Sperrgrund::Paket:
        return QStringLiteral("ein Installationspaket");
    case Sperrgrund::DesktopEintrag:
        return QStringLiteral("ein Desktop-Eintrag");
    }
    return QString();
}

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

// Why an object of this type must not be opened. Text types count as
// executable to GIO (any text may be a script), so for them only the listed
// script types count.
Sperrgrund gesperrterObjektTyp(const char *contentType)
{
    if (!contentType)
        return Sperrgrund::Keiner;
    for (const GesperrterTyp &t : kObjektSperrTypen) {
        if (g_content_type_is_a(contentType, t.typ))
            return t.grund;
    }
    if (istProgrammTyp(contentType))
        return Sperrgrund::Programm;
    if (g_content_type_can_be_executable(contentType) && !g_content_type_is_a(contentType, "text/plain"))
        return Sperrgrund::Programm;
    return Sperrgrund::Keiner;
}

// The signatures that matter most, checked here as well: the system's type
// database may lack the magic rules (a minimal installation, a private
// XDG_DATA_DIRS), and then content sniffing finds nothing.
Sperrgrund ausfuehrbarerInhalt(const QByteArray &inhalt)
{
    static const QByteArray programme[] = {
        QByteArray("\x7f" "ELF"), QByteArray("\xca\xfe\xba\xbe"), QByteArray("\xcf\xfa\xed\xfe"),
        QByteArray("\xce\xfa\xed\xfe"), QByteArray("\xed\xab\xee\xdb"),
    };
    for (const QByteArray &signatur : programme) {
        if (inhalt.startsWith(signatur))
            return Sperrgrund::Programm;
    }
    if (inhalt.startsWith("#!"))
        return Sperrgrund::Skript;
    if (inhalt.startsWith("!<arch>\ndebian-binary"))
        return Sperrgrund::Paket;
    // A DOS or Windows program; a text that happens to start with "MZ" has no NUL.
    if (inhalt.startsWith("MZ") && inhalt.left(64).contains('\0'))
        return Sperrgrund::Programm;
    QByteArray anfang = inhalt.left(4096).toLower();
    if (anfang.startsWith("\xef\xbb\xbf"))
        anfang.remove(0, 3);
    if (anfang.trimmed().startsWith("[desktop entry]"))
        return Sperrgrund::DesktopEintrag;
    return Sperrgrund::Keiner;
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

QString ObjektSperrgrund(const QString &dateiname, const QByteArray &inhalt)
{
    const QString endung = DateiErweiterung(dateiname).mid(1).toLower();
    for (const GesperrteEndung &e : kObjektSperrEndungen) {
        if (endung == QLatin1String(e.endung))
            return grundText(e.grund);
    }
    if (const Sperrgrund grund = ausfuehrbarerInhalt(inhalt); grund != Sperrgrund::Keiner)
        return grundText(grund);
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
        if (const Sperrgrund grund = gesperrterObjektTyp(typ->get()); grund != Sperrgrund::Keiner)
            return grundText(grund);
    }
    return QString();
}

bool ObjektDarfGeoeffnetWerden(const QString &dateiname, const QByteArray &inhalt)
{
    return ObjektSperrgrund(dateiname, inhalt).isEmpty();
}

bool ObjektOeffnen(QWidget *owner, const QString &path)
{
    if (QFileInfo(path).isFile()) {
        const QString grund = ObjektSperrgrund(path, dateiAnfang(path));
        if (!grund.isEmpty()) {
            Messages::error(QStringLiteral("%1 wird nicht geöffnet, weil es %2 ist.").arg(path, grund));
            return false;
        }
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

QString ObjektTempDateiSchreiben(const QByteArray &inhalt, const QString &dateiname, qint64 id, QString *fehler)
{
    return ObjektTempDateiSchreiben(
        [&](QIODevice &ziel) {
            if (ziel.write(inhalt) == inhalt.size())
                return true;
            if (fehler)
                *fehler = ziel.errorString();
            return false;
        },
        dateiname, id, fehler);
}

QString ObjektTempDateiSchreiben(const std::function<bool(QIODevice &ziel)> &schreiben, const QString &dateiname,
                                 qint64 id, QString *fehler)
{
    const QString verzeichnis = ObjektTempVerzeichnis();
    if (verzeichnis.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Das temporäre Verzeichnis der Sitzung kann nicht angelegt werden.");
        return QString();
    }
    const QString path = ObjektTempDateiName(dateiname, id);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (fehler)
            *fehler = file.errorString();
        return QString();
    }
    if (!schreiben(file)) {
        file.cancelWriting();
        return QString();
    }
    if (!file.commit()) {
        if (fehler)
            *fehler = file.errorString();
        return QString();
    }
    // The copy is data to look at, never a program.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

QString ObjektTempDateiName(const QString &dateiname, qint64 id)
{
    const QString verzeichnis = ObjektTempVerzeichnis();
    if (verzeichnis.isEmpty())
        return QString();
    // One copy per entry: a viewer still showing one is not overwritten by the next.
    return verzeichnis + QStringLiteral("strgtempobjfile-%1").arg(id) + DateiErweiterung(dateiname);
}
