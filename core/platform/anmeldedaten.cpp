/*
 * Gathers database login data from the environment, the command line, a password file or a
 * terminal prompt. optionenEntnehmen must run first: it loads ISC_USER and ISC_PASSWORD, lets
 * --user and --passwort-datei override them, rejects --password and removes the options it
 * consumes from the arguments. vervollstaendigen then reads the password file and either fills the
 * embedded defaults for a local location or demands a user and a password for a server. Errors are
 * left in m_fehler with a false return.
 */
#include "core/platform/anmeldedaten.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The embedded engine checks no password; this one only fills the field.
const QString kEingebettetesVorgabePasswort = QStringLiteral("masterkey");

// Strips every trailing CR and LF, so "geheim\r\n" becomes "geheim".
QString zeileOhneEnde(QByteArray zeile)
{
    while (zeile.endsWith('\n') || zeile.endsWith('\r'))
        zeile.chop(1);
    return QString::fromLocal8Bit(zeile);
}

QString systemFehler()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool Anmeldedaten::istServerOrt(const QString &ort)
{
    // A location counts as a server when a colon comes after at least two characters and the path
    // is not absolute. For example, "host:/db/a.fdb" is a server, while "C:/a.fdb" (colon at index
    // 1) and "/x:y.fdb" are local.
    const int colon = ort.indexOf(QLatin1Char(':'));
    return colon > 1 && !ort.startsWith(QLatin1Char('/'));
}

QString Anmeldedaten::hilfeText()
{
    return QStringLiteral("Anmeldung: --user NAME (sonst ISC_USER, eingebettet SYSDBA). Das Passwort kommt aus "
                          "ISC_PASSWORD, aus --passwort-datei DATEI (nur für den Eigentümer lesbar) oder wird am "
                          "Terminal abgefragt; auf der Befehlszeile wird keines angenommen.");
}

bool Anmeldedaten::optionenEntnehmen(QStringList &args, bool nimmtPasswortDatei)
{
    // The environment values are loaded first so that the options that follow can override them.
    m_benutzer = qEnvironmentVariable("ISC_USER");
    m_passwort = qEnvironmentVariable("ISC_PASSWORD");
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password="))) {
            m_fehler = QStringLiteral("--password: Passwörter werden nicht auf der Kommandozeile übergeben, dort sind "
                                      "sie für alle Benutzer des Rechners sichtbar. Stattdessen ISC_PASSWORD setzen, "
                                      "--passwort-datei DATEI angeben (nur für den Eigentümer lesbar) oder das "
                                      "Passwort bei der Abfrage eingeben.");
            return false;
        }
        const bool user = arg == QLatin1String("--user");
        // Without nimmtPasswortDatei, --passwort-datei is not consumed; it stays in the remaining
        // arguments.
        const bool datei = nimmtPasswortDatei && arg == QLatin1String("--passwort-datei");
        if (!user && !datei) {
            rest << arg;
            continue;
        }
        // A following argument that starts with "--" is taken as the next option, not as a value.
        if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) {
            m_fehler = QStringLiteral("%1 braucht einen Wert.").arg(arg);
            return false;
        }
        (user ? m_benutzer : m_passwortDatei) = args[++i];
    }
    args = rest;
    return true;
}

bool Anmeldedaten::vervollstaendigen(const QString &ort)
{
    // The file, if one was given, is read first and replaces ISC_PASSWORD.
    if (!m_passwortDatei.isEmpty() && !passwortAusDatei(m_passwortDatei, m_passwort, m_fehler))
        return false;
    const bool server = istServerOrt(ort);
    // A local location without a user always gets SYSDBA and the default password, even when a
    // password was supplied.
    if (m_benutzer.isEmpty() && !server) {
        // The embedded engine does not check passwords; the name still owns the objects.
        m_benutzer = QStringLiteral("SYSDBA");
        m_passwort = kEingebettetesVorgabePasswort;
        m_vorgabe = true;
        return true;
    }
    if (m_benutzer.isEmpty()) {
        m_fehler = QStringLiteral("Für einen Server wird ein Benutzer gebraucht: --user NAME oder ISC_USER.");
        return false;
    }
    // A local location with a named user may keep an empty password. For a server, a missing
    // password is asked for only when stdin is a terminal.
    if (m_passwort.isEmpty() && server
        && !passwortAbfragen(QStringLiteral("Passwort für %1 auf %2: ").arg(m_benutzer, ort), true, m_passwort)) {
        m_fehler = QStringLiteral("Für einen Server wird ein Passwort gebraucht: ISC_PASSWORD setzen, "
                                  "--passwort-datei DATEI angeben oder es am Terminal eingeben.");
        return false;
    }
    return true;
}

bool Anmeldedaten::passwortAusDatei(const QString &pfad, QString &passwort, QString &fehler)
{
    const QByteArray name = QFile::encodeName(pfad);
    // O_NONBLOCK: a FIFO planted under the name must not hang the tool.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fehler = QStringLiteral("Die Passwortdatei %1 kann nicht gelesen werden: %2").arg(pfad, systemFehler());
        return false;
    }
    struct stat st {};
    // The checks run on the opened descriptor, so the file that is checked is the file that is
    // read. Any group or other permission bit is rejected; for example, mode 644 is reported as
    // "644".
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        fehler = QStringLiteral("Die Passwortdatei %1 ist keine gewöhnliche Datei.").arg(pfad);
        ok = false;
    } else if (ok && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        fehler = QStringLiteral("Die Passwortdatei %1 ist auch für Gruppe oder andere zugänglich (Rechte %2); "
                                "sie darf nur für ihren Eigentümer lesbar sein (chmod 600 %1).")
                     .arg(pfad, QString::number(st.st_mode & 07777, 8));
        ok = false;
    }
    QByteArray inhalt;
    if (ok) {
        char puffer[1024];
        ssize_t n = 0;
        // Reading stops after the first chunk that brings the buffer to 4096 bytes or more. Only
        // the first line is used.
        while (inhalt.size() < 4096 && (n = ::read(fd, puffer, sizeof puffer)) > 0)
            inhalt.append(puffer, n);
        if (n < 0) {
            fehler = QStringLiteral("Die Passwortdatei %1 kann nicht gelesen werden: %2").arg(pfad, systemFehler());
            ok = false;
        }
    }
    ::close(fd);
    if (!ok)
        return false;
    const qsizetype ende = inhalt.indexOf('\n');
    passwort = zeileOhneEnde(ende < 0 ? inhalt : inhalt.left(ende));
    if (passwort.isEmpty()) {
        fehler = QStringLiteral("Die Passwortdatei %1 enthält in der ersten Zeile kein Passwort.").arg(pfad);
        return false;
    }
    return true;
}

bool Anmeldedaten::passwortAbfragen(const QString &frage, bool nurTerminal, QString &passwort)
{
    // When nurTerminal is false and stdin is not a terminal, the line is read from stdin without a
    // prompt.
    const bool terminal = ::isatty(STDIN_FILENO);
    if (!terminal && nurTerminal)
        return false;
    termios alt {};
    // Echo is turned off only when the terminal settings could be read, so that they can be
    // restored afterwards.
    const bool echoAus = terminal && ::tcgetattr(STDIN_FILENO, &alt) == 0;
    if (terminal) {
        std::fprintf(stderr, "%s", frage.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    if (echoAus) {
        termios still = alt;
        still.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &still);
    }
    QByteArray zeile;
    char puffer[256];
    bool gelesen = false;
    // Reads until a newline, end of input, or more than 4096 bytes. End of input before any data
    // leaves gelesen false.
    while (std::fgets(puffer, sizeof puffer, stdin)) {
        gelesen = true;
        zeile.append(puffer);
        if (zeile.endsWith('\n') || zeile.size() > 4096)
            break;
    }
    if (echoAus) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &alt);
        // Prints the newline that the hidden input did not echo.
        std::fprintf(stderr, "\n");
    }
    passwort = zeileOhneEnde(zeile);
    return gelesen && !passwort.isEmpty();
}
