#include "core/db/sicherung.h"

#include "core/db/database.h"
#include "core/db/fbapi.h"
#include "core/db/sqlquery.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Firebird;

namespace {

QByteArray bytes(IXpbBuilder *builder)
{
    FbApi::Status status;
    return QByteArray(reinterpret_cast<const char *>(builder->getBuffer(&status)),
                      static_cast<int>(builder->getBufferLength(&status)));
}

FbApi::Owned<IXpbBuilder> startBlock(unsigned char aktion)
{
    FbApi::Status status;
    FbApi::Owned<IXpbBuilder> spb(FbApi::util()->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0));
    spb->insertTag(&status, aktion);
    return spb;
}

// The engine's text after ours, keeping what tells a lost connection.
DbError fehler(const QString &text, const DbError &ursache)
{
    return DbError(text + QStringLiteral(": ") + ursache.message(), ursache.sqlCode(), ursache.gdsCode(),
                   ursache.isConnectionLost());
}

// Leaves a service that may still run: the engine stops sending it output
// and lets it go.
void verlassen(FbApi::Owned<IService> &service)
{
    if (!service)
        return;
    try {
        FbApi::Status status;
        service->detach(&status);
        service.forget();
    } catch (const FbException &) {
    }
}

// The server resolves a relative name against its own working directory,
// which nobody knows; the user names the file in full instead.
void vollerPfadVerlangt(const DatenbankSicherung::Dienst &d, const QString &datei)
{
    static const QRegularExpression absolut(QStringLiteral("^(?:/|[A-Za-z]:[/\\\\]|\\\\\\\\)"));
    if (!d.eingebettet && !absolut.match(datei).hasMatch())
        throw DbError(QStringLiteral("Die Sicherungsdatei %1 liegt auf dem Server und muss mit vollständigem Pfad "
                                     "angegeben werden.")
                          .arg(datei));
}

// A name beside pfad that nothing uses yet.
QString nebenName(const QString &pfad, const QString &art)
{
    return QStringLiteral("%1.%2-%3").arg(pfad, art).arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

// datenbank with its path on the engine's machine replaced.
QString ortMitPfad(const QString &datenbank, const DatenbankSicherung::Dienst &d, const QString &pfad)
{
    return d.eingebettet ? pfad : datenbank.left(datenbank.indexOf(QLatin1Char(':')) + 1) + pfad;
}

// Whether a path on the engine's machine is a path on this one: the
// embedded engine, or a server reached over loopback.
bool hierSichtbar(const QString &datenbank, const DatenbankSicherung::Dienst &d)
{
    if (d.eingebettet)
        return true;
    const QString host = datenbank.left(datenbank.indexOf(QLatin1Char(':'))).section(QLatin1Char('/'), 0, 0);
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host.startsWith(QLatin1String("127."));
}

// A local database file nobody has open. An engine holds a lock on the file
// of every database it has open (an exclusive one, a shared one for
// Classic); the lock taken here is refused while one is held.
class Dateisperre
{
public:
    explicit Dateisperre(const QString &pfad)
    {
        m_fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            m_belegt = errno == EWOULDBLOCK;
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Dateisperre()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Dateisperre(const Dateisperre &) = delete;
    Dateisperre &operator=(const Dateisperre &) = delete;
    bool belegt() const { return m_belegt; }

private:
    int m_fd = -1;
    bool m_belegt = false;
};

// The embedded engine's gbak asks on the process's standard input for the
// next volume when a backup file ends early, and waits for the answer; it
// reads an end of input instead while the service runs.
class OhneEingabe
{
public:
    explicit OhneEingabe(bool aktiv)
    {
        if (!aktiv)
            return;
        const int leer = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (leer < 0)
            return;
        m_alt = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        m_aktiv = ::dup2(leer, STDIN_FILENO) >= 0;
        ::close(leer);
    }
    ~OhneEingabe()
    {
        if (!m_aktiv)
            return;
        if (m_alt >= 0)
            ::dup2(m_alt, STDIN_FILENO);
        else
            ::close(STDIN_FILENO);
        std::clearerr(stdin);
        if (m_alt >= 0)
            ::close(m_alt);
    }
    OhneEingabe(const OhneEingabe &) = delete;
    OhneEingabe &operator=(const OhneEingabe &) = delete;

private:
    int m_alt = -1;
    bool m_aktiv = false;
};

// Whether the output holds a line the engine writes only when the action
// ran to its end. A backup file that ends early makes gbak report "Backup
// incomplete" where nobody reads it (the terminal of the process that runs
// the engine) and end the service as if it had succeeded.
bool zeileGesehen(const QStringList &zeilen, QLatin1String text)
{
    for (const QString &zeile : zeilen)
        if (zeile.contains(text))
            return true;
    return false;
}

DbError wirdBenutzt(const QString &datenbank)
{
    return DbError(QStringLiteral("Die Datenbank %1 wird benutzt und kann nicht ersetzt werden; vorher müssen alle "
                                  "Verbindungen zu ihr beendet sein.")
                       .arg(datenbank));
}

DbError existiertBereits(const QString &datenbank)
{
    return DbError(QStringLiteral("Die Datenbank %1 existiert bereits; sie wird nicht ersetzt.").arg(datenbank));
}

// Renames a finished file into place, over an existing one only when asked.
void umbenennen(const QString &von, const QString &nach, bool ersetzen)
{
    const auto misslungen = [&] {
        return DbError(QStringLiteral("%1 kann nicht nach %2 umbenannt werden: %3")
                           .arg(von, nach, QString::fromLocal8Bit(std::strerror(errno))));
    };
    if (ersetzen) {
        if (std::rename(QFile::encodeName(von).constData(), QFile::encodeName(nach).constData()) != 0)
            throw misslungen();
        return;
    }
    // Refuses an existing target without a moment in which it is replaced.
    if (::link(QFile::encodeName(von).constData(), QFile::encodeName(nach).constData()) != 0) {
        if (errno == EEXIST)
            throw DbError(QStringLiteral("%1 existiert bereits; die Datei wird nicht ersetzt.").arg(nach));
        throw misslungen();
    }
    QFile::remove(von);
}

} // namespace

DatenbankSicherung::DatenbankSicherung(const QString &user, const QString &password)
    : DatenbankSicherung(user, password, Options())
{
}

DatenbankSicherung::DatenbankSicherung(const QString &user, const QString &password, const Options &options)
    : m_user(user), m_password(password), m_options(options)
{
}

DatenbankSicherung::Dienst DatenbankSicherung::dienstFuer(const QString &datenbank)
{
    // The same rule as Database: "host:/path" and "host/port:/path" name a
    // server; a path (also "C:/path") is a file for the embedded engine.
    const qsizetype colon = datenbank.indexOf(QLatin1Char(':'));
    Dienst d;
    if (colon > 1 && !datenbank.startsWith(QLatin1Char('/')) && !datenbank.startsWith(QLatin1Char('.'))) {
        d.dienst = datenbank.left(colon) + QStringLiteral(":service_mgr");
        d.pfad = datenbank.mid(colon + 1);
    } else {
        d.dienst = QStringLiteral("service_mgr");
        d.pfad = QFileInfo(datenbank).absoluteFilePath();
        d.eingebettet = true;
    }
    return d;
}

bool DatenbankSicherung::istBefund(const QString &zeile)
{
    // The validation names each fault on a line of its own ("Error: Data
    // page 184 {sequence 0}, line 0 is bad") and sums them up per table
    // ("Relation 128 (X) : 3 ERRORS found"); warnings are no faults.
    static const QRegularExpression befund(QStringLiteral("\\bError:|\\bERRORS? found\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return befund.match(zeile).hasMatch();
}

bool DatenbankSicherung::istFehlerzeile(const QString &zeile)
{
    // "gbak: ERROR:Backup incomplete", "ERROR: ..." and the like.
    static const QRegularExpression fehler(QStringLiteral("\\bERROR:"));
    return fehler.match(zeile).hasMatch();
}

bool DatenbankSicherung::ausfuehren(const QString &datenbank, const QByteArray &spb, const Fortschritt &fortschritt,
                                    const QString &was, bool fehlerzeilen)
{
    QStringList gemeldet;
    const Dienst d = dienstFuer(datenbank);
    const OhneEingabe ohneEingabe(d.eingebettet);
    FbApi::Owned<IService> service;
    try {
        FbApi::Status status;
        FbApi::Owned<IXpbBuilder> anmeldung(
            FbApi::util()->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0));
        // As Database does: the server compares names in upper case.
        const bool quoted =
            m_user.size() > 1 && m_user.startsWith(QLatin1Char('"')) && m_user.endsWith(QLatin1Char('"'));
        anmeldung->insertString(&status, isc_spb_user_name, (quoted ? m_user : m_user.toUpper()).toUtf8().constData());
        anmeldung->insertString(&status, isc_spb_password, m_password.toUtf8().constData());
        anmeldung->insertTag(&status, isc_spb_utf8_filename);
        if (d.eingebettet) {
            anmeldung->insertString(&status, isc_spb_config, "Providers = Engine12");
        } else {
            if (m_options.connectTimeoutSeconds > 0)
                anmeldung->insertInt(&status, isc_spb_connect_timeout, m_options.connectTimeoutSeconds);
            if (m_options.wireEncryption)
                anmeldung->insertString(&status, isc_spb_config, "WireCrypt = Enabled");
        }
        const QByteArray block = bytes(anmeldung.get());
        FbApi::Owned<IProvider> provider(FbApi::master()->getDispatcher());
        service.reset(provider->attachServiceManager(&status, d.dienst.toUtf8().constData(),
                                                     static_cast<unsigned>(block.size()),
                                                     reinterpret_cast<const unsigned char *>(block.constData())));
    } catch (const FbException &e) {
        throw fehler(QStringLiteral("Die Verbindung zum Dienst für %1 ist fehlgeschlagen").arg(datenbank),
                     FbApi::toDbError(e));
    }

    try {
        FbApi::Status status;
        service->start(&status, static_cast<unsigned>(spb.size()), reinterpret_cast<const unsigned char *>(spb.constData()));

        const unsigned char abfrage[] = {isc_info_svc_line};
        unsigned char puffer[8192];
        for (;;) {
            service->query(&status, 0, nullptr, sizeof abfrage, abfrage, sizeof puffer, puffer);
            const unsigned char *p = puffer;
            const unsigned char *const ende = puffer + sizeof puffer;
            bool zeileGelesen = false;
            bool nochNichtFertig = false;
            while (p < ende && *p != isc_info_end) {
                const unsigned char item = *p++;
                if (item == isc_info_svc_line) {
                    if (ende - p < 2)
                        break;
                    const int laenge = p[0] | (p[1] << 8);
                    p += 2;
                    if (laenge > ende - p)
                        break;
                    if (laenge > 0) {
                        zeileGelesen = true;
                        const QString zeile = QString::fromUtf8(reinterpret_cast<const char *>(p), laenge).trimmed();
                        p += laenge;
                        if (fehlerzeilen && istFehlerzeile(zeile))
                            gemeldet << zeile;
                        if (fortschritt && !zeile.isEmpty()) {
                            bool weiter = false;
                            try {
                                weiter = fortschritt(zeile);
                            } catch (...) {
                                verlassen(service);
                                throw;
                            }
                            if (!weiter) {
                                verlassen(service);
                                return false;
                            }
                        }
                    }
                } else if (item == isc_info_data_not_ready || item == isc_info_svc_timeout
                           || item == isc_info_truncated) {
                    nochNichtFertig = true;
                } else {
                    break;
                }
            }
            // An empty line without "not ready" is the end of the output.
            if (!zeileGelesen && !nochNichtFertig)
                break;
        }
        service->detach(&status);
        service.forget();
    } catch (const FbException &e) {
        const DbError ursache = FbApi::toDbError(e);
        verlassen(service);
        throw fehler(was, ursache);
    }
    if (!gemeldet.isEmpty())
        throw DbError(was + QStringLiteral(": ") + gemeldet.join(QLatin1Char(' ')));
    return true;
}

bool DatenbankSicherung::backup(const QString &datenbank, const QString &datei, const Fortschritt &fortschritt,
                                bool ersetzen)
{
    const Dienst d = dienstFuer(datenbank);
    vollerPfadVerlangt(d, datei);
    const QString ziel = d.eingebettet ? QFileInfo(datei).absoluteFilePath() : datei;
    const QString was = QStringLiteral("Die Sicherung von %1 nach %2 ist fehlgeschlagen").arg(datenbank, datei);
    // A file on another machine is out of sight: the server writes it as named.
    const bool sichtbar = hierSichtbar(datenbank, d);
    if (sichtbar && !ersetzen && QFileInfo::exists(ziel))
        throw DbError(QStringLiteral("Die Datei %1 existiert bereits; sie wird nicht überschrieben.").arg(datei));
    const QString vorlaeufig = sichtbar ? nebenName(ziel, QStringLiteral("tmp")) : ziel;

    FbApi::Status status;
    FbApi::Owned<IXpbBuilder> spb = startBlock(isc_action_svc_backup);
    spb->insertString(&status, isc_spb_dbname, d.pfad.toUtf8().constData());
    spb->insertString(&status, isc_spb_bkp_file, vorlaeufig.toUtf8().constData());
    spb->insertTag(&status, isc_spb_verbose);
    QStringList zeilen;
    try {
        const bool fertig = ausfuehren(
            datenbank, bytes(spb.get()),
            [&](const QString &zeile) {
                zeilen << zeile;
                return !fortschritt || fortschritt(zeile);
            },
            was, true);
        if (!fertig) {
            if (sichtbar)
                QFile::remove(vorlaeufig);
            return false;
        }
        if (!zeileGesehen(zeilen, QLatin1String("closing file, committing, and finishing")))
            throw DbError(was + QStringLiteral(": die Sicherung endete vorzeitig."));
        if (sichtbar)
            umbenennen(vorlaeufig, ziel, ersetzen);
    } catch (...) {
        if (sichtbar)
            QFile::remove(vorlaeufig);
        throw;
    }
    return true;
}

bool DatenbankSicherung::einspielen(const QString &quelle, const QString &ort, bool ersetzen,
                                    const Fortschritt &fortschritt, const QString &was, bool &angelegt)
{
    const Dienst d = dienstFuer(ort);
    FbApi::Status status;
    FbApi::Owned<IXpbBuilder> spb = startBlock(isc_action_svc_restore);
    spb->insertString(&status, isc_spb_bkp_file, quelle.toUtf8().constData());
    spb->insertString(&status, isc_spb_dbname, d.pfad.toUtf8().constData());
    spb->insertInt(&status, isc_spb_options, ersetzen ? isc_spb_res_replace : isc_spb_res_create);
    spb->insertTag(&status, isc_spb_verbose);
    // The engine creates the file exclusively and says so; from then on it
    // is the one this restore made.
    static const QRegularExpression erstellt(QStringLiteral("\\bcreated database\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    angelegt = false;
    QStringList zeilen;
    const bool fertig = ausfuehren(
        ort, bytes(spb.get()),
        [&](const QString &zeile) {
            zeilen << zeile;
            if (!angelegt && erstellt.match(zeile).hasMatch())
                angelegt = true;
            return !fortschritt || fortschritt(zeile);
        },
        was, true);
    if (fertig && !zeileGesehen(zeilen, QLatin1String("finishing, closing, and going home")))
        throw DbError(was + QStringLiteral(": die Sicherung ist unvollständig oder beschädigt, die "
                                           "Wiederherstellung endete vorzeitig."));
    return fertig;
}

void DatenbankSicherung::abnehmen(const QString &ort, const Fortschritt &fortschritt, const Abnahme &abnahme)
{
    const Pruefergebnis pruefung = validate(ort, fortschritt);
    if (pruefung.abgebrochen)
        throw DbError(QStringLiteral("Die Prüfung der wiederhergestellten Datenbank wurde abgebrochen."));
    if (pruefung.fehlerGefunden())
        throw DbError(QStringLiteral("Die wiederhergestellte Datenbank ist fehlerhaft: %1")
                          .arg(pruefung.befunde.join(QLatin1Char(' '))));
    if (abnahme)
        abnahme(ort);
}

bool DatenbankSicherung::entfernen(const QString &ort) noexcept
{
    try {
        const Dienst d = dienstFuer(ort);
        if (d.eingebettet)
            return QFile::remove(d.pfad) || !QFileInfo::exists(d.pfad);
        Database db;
        Database::Options optionen;
        optionen.connectTimeoutSeconds = m_options.connectTimeoutSeconds;
        optionen.wireEncryption = m_options.wireEncryption;
        try {
            db.attach(ort, m_user, m_password, optionen);
        } catch (const DbError &) {
            // A restore that failed may leave its database shut down.
            FbApi::Status status;
            FbApi::Owned<IXpbBuilder> spb = startBlock(isc_action_svc_properties);
            spb->insertString(&status, isc_spb_dbname, d.pfad.toUtf8().constData());
            spb->insertInt(&status, isc_spb_options, isc_spb_prp_db_online);
            ausfuehren(ort, bytes(spb.get()), {}, QStringLiteral("Die Datenbank %1 ließ sich nicht öffnen").arg(ort));
            db.attach(ort, m_user, m_password, optionen);
        }
        db.dropDatabase();
        return true;
    } catch (...) {
        return false;
    }
}

bool DatenbankSicherung::restore(const QString &datei, const QString &datenbank, const Fortschritt &fortschritt,
                                 bool ersetzen, const Abnahme &abnahme)
{
    const Dienst d = dienstFuer(datenbank);
    // A server refuses an existing file itself (without the replace option);
    // here the user reads it before anything runs.
    if (d.eingebettet && !ersetzen && QFileInfo::exists(d.pfad))
        throw existiertBereits(datenbank);
    if (d.eingebettet && ersetzen && Dateisperre(d.pfad).belegt())
        throw wirdBenutzt(datenbank);
    vollerPfadVerlangt(d, datei);
    const QString quelle = d.eingebettet ? QFileInfo(datei).absoluteFilePath() : datei;
    const QString was = QStringLiteral("Die Wiederherstellung von %1 nach %2 ist fehlgeschlagen").arg(datei, datenbank);

    bool angelegt = false;
    if (!d.eingebettet && !ersetzen) {
        // A new database on a server takes its own name at once: the engine
        // creates it exclusively, and whatever fails removes it again.
        try {
            const bool fertig = einspielen(quelle, datenbank, false, fortschritt, was, angelegt);
            if (fertig)
                abnehmen(datenbank, fortschritt, abnahme);
            else if (angelegt)
                entfernen(datenbank);
            return fertig;
        } catch (const DbError &e) {
            if (angelegt) {
                entfernen(datenbank);
                throw;
            }
            if (e.message().contains(QLatin1String("already exists")))
                throw DbError(existiertBereits(datenbank).message() + QStringLiteral(" ")
                                  + e.message().section(QStringLiteral(": "), 1),
                              e.sqlCode(), e.gdsCode());
            throw;
        }
    }

    if (!d.eingebettet) {
        // Others attached: the engine would refuse only after the restore.
        Database db;
        bool offen = false;
        try {
            db.attach(datenbank, m_user, m_password);
            offen = true;
        } catch (const DbError &) {
            // A database that does not open is not in use either.
        }
        if (offen) {
            SqlQuery q(db, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                          "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
            if (q.open().value(0, 0).toInt() > 0)
                throw wirdBenutzt(datenbank);
        }
    }

    const QString probePfad = nebenName(d.pfad, QStringLiteral("wiederherstellung"));
    const QString probe = ortMitPfad(datenbank, d, probePfad);
    try {
        if (!einspielen(quelle, probe, false, fortschritt, was, angelegt)) {
            if (angelegt)
                entfernen(probe);
            return false;
        }
        abnehmen(probe, fortschritt, abnahme);
    } catch (...) {
        if (angelegt)
            entfernen(probe);
        throw;
    }

    if (d.eingebettet) {
        try {
            // Between the check above and here someone may have opened it.
            Dateisperre sperre(d.pfad);
            if (sperre.belegt())
                throw wirdBenutzt(datenbank);
            umbenennen(probePfad, d.pfad, ersetzen);
        } catch (...) {
            entfernen(probe);
            throw;
        }
        return true;
    }

    // The services interface renames nothing. The backup is now known to be
    // good, so the engine restores it once more over the target; until that
    // has succeeded the checked copy stays, and a failure names it.
    try {
        bool ersetzt = false;
        if (!einspielen(quelle, datenbank, true, fortschritt, was, ersetzt))
            return false;
    } catch (const DbError &e) {
        throw DbError(e.message()
                          + QStringLiteral(" Die geprüfte Wiederherstellung liegt unter %1; sie wurde nicht entfernt.")
                                .arg(probe),
                      e.sqlCode(), e.gdsCode(), e.isConnectionLost());
    }
    entfernen(probe);
    return true;
}

DatenbankSicherung::Pruefergebnis DatenbankSicherung::validate(const QString &datenbank, const Fortschritt &fortschritt)
{
    const Dienst d = dienstFuer(datenbank);
    FbApi::Status status;
    FbApi::Owned<IXpbBuilder> spb = startBlock(isc_action_svc_validate);
    spb->insertString(&status, isc_spb_dbname, d.pfad.toUtf8().constData());
    Pruefergebnis ergebnis;
    ergebnis.abgebrochen = !ausfuehren(
        datenbank, bytes(spb.get()),
        [&](const QString &zeile) {
            ergebnis.zeilen << zeile;
            if (istBefund(zeile))
                ergebnis.befunde << zeile;
            return !fortschritt || fortschritt(zeile);
        },
        QStringLiteral("Die Prüfung von %1 ist fehlgeschlagen").arg(datenbank));
    return ergebnis;
}

void DatenbankSicherung::schreibModusSetzen(const QString &datenbank, bool erzwungen)
{
    const Dienst d = dienstFuer(datenbank);
    FbApi::Status status;
    FbApi::Owned<IXpbBuilder> spb = startBlock(isc_action_svc_properties);
    spb->insertString(&status, isc_spb_dbname, d.pfad.toUtf8().constData());
    const unsigned char modus = erzwungen ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async;
    spb->insertBytes(&status, isc_spb_prp_write_mode, &modus, 1);
    ausfuehren(datenbank, bytes(spb.get()), {},
               QStringLiteral("Der Schreibmodus von %1 ließ sich nicht ändern").arg(datenbank));
}
