#include "core/db/sicherung.h"

#include "core/db/fbapi.h"

#include <QFileInfo>
#include <QRegularExpression>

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

bool DatenbankSicherung::ausfuehren(const QString &datenbank, const QByteArray &spb, const Fortschritt &fortschritt,
                                    const QString &was)
{
    const Dienst d = dienstFuer(datenbank);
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
    return true;
}

bool DatenbankSicherung::backup(const QString &datenbank, const QString &datei, const Fortschritt &fortschritt)
{
    const Dienst d = dienstFuer(datenbank);
    vollerPfadVerlangt(d, datei);
    const QString ziel = d.eingebettet ? QFileInfo(datei).absoluteFilePath() : datei;
    FbApi::Status status;
    FbApi::Owned<IXpbBuilder> spb = startBlock(isc_action_svc_backup);
    spb->insertString(&status, isc_spb_dbname, d.pfad.toUtf8().constData());
    spb->insertString(&status, isc_spb_bkp_file, ziel.toUtf8().constData());
    spb->insertTag(&status, isc_spb_verbose);
    return ausfuehren(datenbank, bytes(spb.get()), fortschritt,
                      QStringLiteral("Die Sicherung von %1 nach %2 ist fehlgeschlagen").arg(datenbank, datei));
}

bool DatenbankSicherung::restore(const QString &datei, const QString &datenbank, const Fortschritt &fortschritt,
                                 bool ersetzen)
{
    const Dienst d = dienstFuer(datenbank);
    // A server refuses an existing file itself (without the replace option);
    // here the user reads it before anything runs.
    if (d.eingebettet && !ersetzen && QFileInfo::exists(d.pfad))
        throw DbError(QStringLiteral("Die Datenbank %1 existiert bereits; sie wird nicht ersetzt.").arg(datenbank));
    vollerPfadVerlangt(d, datei);
    const QString quelle = d.eingebettet ? QFileInfo(datei).absoluteFilePath() : datei;
    FbApi::Status status;
    FbApi::Owned<IXpbBuilder> spb = startBlock(isc_action_svc_restore);
    spb->insertString(&status, isc_spb_bkp_file, quelle.toUtf8().constData());
    spb->insertString(&status, isc_spb_dbname, d.pfad.toUtf8().constData());
    spb->insertInt(&status, isc_spb_options, ersetzen ? isc_spb_res_replace : isc_spb_res_create);
    spb->insertTag(&status, isc_spb_verbose);
    try {
        return ausfuehren(datenbank, bytes(spb.get()), fortschritt,
                          QStringLiteral("Die Wiederherstellung von %1 nach %2 ist fehlgeschlagen").arg(datei, datenbank));
    } catch (const DbError &e) {
        if (!ersetzen && e.message().contains(QLatin1String("already exists")))
            throw DbError(QStringLiteral("Die Datenbank %1 existiert bereits; sie wird nicht ersetzt: %2")
                              .arg(datenbank, e.message().section(QStringLiteral(": "), 1)),
                          e.sqlCode(), e.gdsCode());
        throw;
    }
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
