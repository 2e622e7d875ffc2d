/*
 * Implements TRAVODB_DataModule, which owns the Database connection and the stores for water
 * bodies, sections, catalogues and rights, and hands most calls on to them. Connect attaches
 * through Zugriffsrechte, refuses a database whose texts need taking over first, and determines
 * the write right; most changing calls check that right via schreibenVerweigert and return a
 * KeinRecht failure without touching the database. The file also holds free helpers used beyond
 * this class: row readers that turn query rows into records by column position, the text for a
 * water body that cannot be deleted, and the check of a new water body number.
 */
#include "core/store/ravodb_datamodule.h"

#include "core/db/database.h"
#include "core/store/abschnittdaten.h"
#include "core/store/gewaesserdaten.h"
#include "core/store/katalogdaten.h"
#include "core/store/rechtedaten.h"
#include "core/store/sitzungen.h"
#include "core/store/speicherintern.h"
#include "core/store/uebernahme.h"
#include "core/store/zugriffsrechte.h"

namespace {

// The \r separates the message's two lines.
const QString kKeinSchreibrecht = QStringLiteral("Sie haben kein Recht, Daten dieser Datenbank zu ändern.\r"
                                                 "Die Verwaltung vergibt es mit \"fluvdb grant\".");

// Rounds stored numbers the way an integer parameter would.
int asInt(const QVariant &v)
{
    // NULL becomes 0, other values are rounded to nearest with halves away from zero: 0.5 gives 1,
    // 2.4 gives 2.
    return v.isNull() ? 0 : static_cast<int>(std::llround(v.toDouble()));
}

QString anzahlText(int n, const char *einzahl, const char *mehrzahl)
{
    // The singular only for exactly 1: "1 Objekt", but "0 Objekte" and "2 Objekte".
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? einzahl : mehrzahl));
}

Database::Options datenbankOptionen(const VerbindungsEinstellungen &e)
{
    // Copies the four settings the connection settings carry; other Database::Options members keep
    // their defaults.
    Database::Options o;
    o.connectTimeoutSeconds = e.connectTimeoutSeconds;
    o.wireEncryption = e.wireEncryption;
    o.operationTimeoutSeconds = e.operationTimeoutSeconds;
    o.rolle = e.rolle;
    return o;
}

} // namespace

// The data module as the evaluation's writer of single values.
class TRAVODB_DataModule::WerteSchreiber : public SulgSchreiber
{
public:
    explicit WerteSchreiber(TRAVODB_DataModule &dm) : m_dm(dm) {}
    // Adapts the module to SulgSchreiber: the evaluation's writes go through SulgErsetzen, so the
    // write-right check applies, and any failure reaches the evaluation only as false, without its
    // message.
    bool sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen) override
    {
        return m_dm.SulgErsetzen(gewPartId, typId, zeilen).ok();
    }

private:
    TRAVODB_DataModule &m_dm;
};

QString gewaesserBelegtText(const QString &gewNr, int aktuelle, int archivierte, int objekte)
{
    // Archived sections count as well, so a water body with only archived sections is still not
    // deletable. With 0 current, 2 archived and 1 object the text reads "… hat noch 2 Abschnitte
    // (aktuelle Daten: 0, Archive: 2) und 1 Objekt … Bitte zuerst die Abschnitte und das Objekt
    // löschen."; an empty string means deletable.
    const int abschnitte = aktuelle + archivierte;
    if (abschnitte == 0 && objekte == 0)
        return QString();
    QStringList was;
    QStringList zuerst;
    if (abschnitte > 0) {
        was << anzahlText(abschnitte, "Abschnitt", "Abschnitte")
                   + QStringLiteral(" (aktuelle Daten: %1, Archive: %2)").arg(aktuelle).arg(archivierte);
        zuerst << (abschnitte == 1 ? QStringLiteral("den Abschnitt") : QStringLiteral("die Abschnitte"));
    }
    if (objekte > 0) {
        was << anzahlText(objekte, "Objekt", "Objekte");
        zuerst << (objekte == 1 ? QStringLiteral("das Objekt") : QStringLiteral("die Objekte"));
    }
    return QStringLiteral("Das Gewässer ") + gewNr + QStringLiteral(" hat noch ") + was.join(QStringLiteral(" und "))
           + QStringLiteral(" und kann nicht gelöscht werden. Bitte zuerst ") + zuerst.join(QStringLiteral(" und "))
           + QStringLiteral(" löschen.");
}

// Accepts a new number only when it is non-empty and differs from the old one; the comparison is
// case-sensitive, so a change of case alone counts as different.
bool gewNrAntwortGueltig(const QString &antwort, const QString &altNr)
{
    // The column holds 50 characters, not 50 UTF-16 units.
    return !antwort.isEmpty() && antwort != altNr && antwort.toUcs4().size() <= 50;
}

// Each store is built on *m_db, so m_db must be initialised before them; the writer holds a
// reference to this module.
TRAVODB_DataModule::TRAVODB_DataModule()
    : m_db(std::make_unique<Database>()), m_gewaesser(std::make_unique<GewaesserDaten>(*m_db)),
      m_abschnitte(std::make_unique<AbschnittDaten>(*m_db)), m_katalog(std::make_unique<KatalogDaten>(*m_db)),
      m_rechte(std::make_unique<RechteDaten>(*m_db)), m_werteSchreiber(std::make_unique<WerteSchreiber>(*this))
{
}

TRAVODB_DataModule::~TRAVODB_DataModule()
{
    // Disconnect swallows every exception, so the destructor cannot throw from here.
    Disconnect();
    // The statements go before their connection.
    m_rechte.reset();
    m_katalog.reset();
    m_abschnitte.reset();
    m_gewaesser.reset();
}

Ergebnis<void> TRAVODB_DataModule::Connect()
{
    try {
        // A role counts only when named at attach; the server says which are granted.
        Zugriffsrechte::mitHoechsterRolleVerbinden(*m_db, DatabaseName, UserName, Password,
                                                   datenbankOptionen(Verbindungsoptionen));
    } catch (const DbError &e) {
        // A lost connection is reported as Verbindung, any other database error as Datenbank, so
        // callers can tell them apart.
        return Fehler{e.isConnectionLost() ? FehlerArt::Verbindung : FehlerArt::Datenbank, e.message()};
    }
    // Texts stored in another character set would be read wrongly and
    // written back in UTF-8 beside them: such a database is taken over first.
    if (const QString hinweis = Uebernahme::zeichensatzHinweis(*m_db); !hinweis.isEmpty()) {
        // The connection is dropped again, so the module ends unconnected and reports the hint as
        // an Abgelehnt failure.
        m_db->detach();
        return Fehler{FehlerArt::Abgelehnt, hinweis};
    }
    // Unknown counts as allowed: the server refuses what it does not grant anyway.
    m_serverSchreibrecht = true;
    try {
        // If the query throws, the true set above remains.
        m_serverSchreibrecht = Zugriffsrechte::darfSchreiben(*m_db);
    } catch (const DbError &) {
    }
    // The session's right starts as the server's answer; both are kept as separate members.
    m_schreibrecht = m_serverSchreibrecht;
    return {};
}

void TRAVODB_DataModule::Disconnect()
{
    try {
        // Any exception while detaching is swallowed, so this can run in the destructor and after
        // a lost connection.
        m_db->detach();
    } catch (...) {
    }
}

bool TRAVODB_DataModule::Connected() const
{
    return m_db->isConnected();
}

void TRAVODB_DataModule::SqlVorbereiten()
{
    m_gewaesser->sqlVorbereiten();
    m_abschnitte->sqlVorbereiten();
    m_katalog->sqlVorbereiten();
    m_rechte->sqlVorbereiten();
}

std::optional<Fehler> TRAVODB_DataModule::schreibenVerweigert() const
{
    // No failure when writing is allowed; callers return a failure unchanged before delegating.
    if (m_schreibrecht)
        return std::nullopt;
    return Fehler{FehlerArt::KeinRecht, kKeinSchreibrecht};
}

void TRAVODB_DataModule::AbschnittStrucLesen(StrucTeil teil, typGsgkAbschnittStruc &rec, const Tabelle &liste) const
{
    // GEWNR is read in both cases; for StrucTeil::Gewaesser only name and stations follow, and the
    // section fields of rec keep their previous values.
    rec.GewNr = liste.fieldString(QStringLiteral("GEWNR"));
    if (teil == StrucTeil::Gewaesser) {
        rec.GewName = liste.fieldString(QStringLiteral("GEWNAME"));
        rec.GewVon = liste.fieldInt(QStringLiteral("VONSTATION"));
        rec.GewBis = liste.fieldInt(QStringLiteral("BISSTATION"));
        return;
    }
    rec.AbschnittId = liste.fieldInt(QStringLiteral("ID"));
    rec.AbschnittVon = liste.fieldInt(QStringLiteral("VONSTATION"));
    rec.AbschnittBis = liste.fieldInt(QStringLiteral("BISSTATION"));
    // The survey date is kept in rec as a number converted by Spalten::datumAlsZahl.
    rec.Erhebungsdatum = Spalten::datumAlsZahl(liste.field(QStringLiteral("DATUMERHBG")).toDate());
    rec.TkBlatt = liste.fieldString(QStringLiteral("TKBLATTNR"));
    rec.Nutzung = liste.fieldInt(QStringLiteral("NUTZUNG"));
    rec.LageLinks = liste.fieldInt(QStringLiteral("LAGELINKS"));
    rec.LageRechts = liste.fieldInt(QStringLiteral("LAGERECHTS"));
    rec.Groessenklasse = liste.fieldInt(QStringLiteral("GROESSENKL"));
    rec.Gewaessertyp = liste.fieldInt(QStringLiteral("GEWTYP"));
    // Any positive RDL counts as piped; 0 or a negative value as not.
    rec.Verrohrt = liste.fieldInt(QStringLiteral("RDL")) > 0;
}

// ---- Single values and results

Ergebnis<void> TRAVODB_DataModule::SulgLoeschen(int gewPartId, int typId)
{
    return m_abschnitte->sulgLoeschen(gewPartId, typId);
}

Ergebnis<void> TRAVODB_DataModule::SulgEinfuegen(const typGsgkSulgZeile &zeile)
{
    return m_abschnitte->sulgEinfuegen(zeile);
}

Ergebnis<void> TRAVODB_DataModule::SulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen)
{
    // Also reached from WerteSchreiber and the save lambda in AbschnittSpeichern, so those writes
    // meet the same check.
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->sulgErsetzen(gewPartId, typId, zeilen);
}

SulgSchreiber &TRAVODB_DataModule::werteSchreiber()
{
    return *m_werteSchreiber;
}

Ergebnis<void> TRAVODB_DataModule::ErgebnisseSpeichern(int abschnittId, const typAbschnittErgebnisse &e,
                                                       const QString &ergaenzPot, int potential)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->ergebnisseSpeichern(abschnittId, e, ergaenzPot, potential);
}

// ---- The water body

Ergebnis<Tabelle> TRAVODB_DataModule::GewaesserListeLesen()
{
    return m_gewaesser->liste();
}

Ergebnis<Tabelle> TRAVODB_DataModule::GewaesserZeileLesen(const QString &gewNr)
{
    return m_gewaesser->zeile(gewNr);
}

Ergebnis<void> TRAVODB_DataModule::GewaesserAnlegen(const typGsgkAbschnittStruc &rec)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_gewaesser->anlegen(rec);
}

Ergebnis<void> TRAVODB_DataModule::GewaesserAendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_gewaesser->aendern(rec, geladen);
}

Ergebnis<int> TRAVODB_DataModule::GewaesserHauptDatenSchreiben(const QString &gewNr, const typGewaesserHauptDaten &daten,
                                                               GeladeneVersion geladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_gewaesser->hauptDatenSchreiben(gewNr, daten, geladen);
}

Ergebnis<void> TRAVODB_DataModule::GewaesserUmbenennen(const QString &altNr, const QString &neuNr, GeladeneVersion geladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_gewaesser->umbenennen(altNr, neuNr, geladen);
}

Ergebnis<void> TRAVODB_DataModule::GewaesserEntfernen(const QString &gewNr, GeladeneVersion geladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_gewaesser->entfernen(gewNr, geladen);
}

Ergebnis<void> TRAVODB_DataModule::GewaesserLoeschbar(const QString &gewNr)
{
    // belegung yields the blocking text, empty when the water body may go; a failed read is passed
    // on, a non-empty text becomes an Abgelehnt failure.
    Ergebnis<QString> belegt = m_gewaesser->belegung(gewNr);
    if (!belegt)
        return belegt.fehler();
    if (!belegt->isEmpty())
        return Fehler{FehlerArt::Abgelehnt, *belegt};
    return {};
}

Ergebnis<int> TRAVODB_DataModule::GewaesserVersion(const QString &gewNr, bool sperren)
{
    return m_gewaesser->version(gewNr, sperren);
}

// ---- The section with its values and results

Ergebnis<Tabelle> TRAVODB_DataModule::AbschnittListeLesen(const QString &gewNr, int archiv)
{
    return m_abschnitte->liste(gewNr, archiv);
}

Ergebnis<Tabelle> TRAVODB_DataModule::UebersichtLesen(const QString &gewNr, int archiv)
{
    return m_abschnitte->uebersicht(gewNr, archiv);
}

Ergebnis<Tabelle> TRAVODB_DataModule::ArchivSchluesselLesen()
{
    return m_abschnitte->archivSchluessel();
}

Ergebnis<AbschnittZeilen> TRAVODB_DataModule::AbschnittZeilenLesen(int abschnittId)
{
    return m_abschnitte->zeilen(abschnittId);
}

Ergebnis<AbschnittWerte> TRAVODB_DataModule::AbschnittWerteLesen(int abschnittId)
{
    return m_abschnitte->werteLesen(abschnittId);
}

Ergebnis<void> TRAVODB_DataModule::AbschnittAnlegen(const typGsgkAbschnittStruc &rec)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->anlegen(rec);
}

Ergebnis<void> TRAVODB_DataModule::AbschnittAendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->aendern(rec, geladen);
}

Ergebnis<void> TRAVODB_DataModule::AbschnittEntfernen(int abschnittId, GeladeneVersion geladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->entfernen(abschnittId, geladen);
}

Ergebnis<void> TRAVODB_DataModule::AbschnittWerteKopieren(int quelleId, int zielId, GeladeneVersion zielGeladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->werteKopieren(quelleId, zielId, zielGeladen);
}

Ergebnis<void> TRAVODB_DataModule::ZeilenKopieren(const QString &quelle, const QString &ziel,
                                                  const QString &schluesselSpalte, const QVariant &neuerSchluessel,
                                                  const QString &selectText,
                                                  const QHash<QString, QVariant> &selectParameter)
{
    return m_abschnitte->zeilenKopieren(quelle, ziel, schluesselSpalte, neuerSchluessel, selectText, selectParameter);
}

Ergebnis<void> TRAVODB_DataModule::AbschnittArchivSetzen(int abschnittId, int archiv, GeladeneVersion geladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->archivSetzen(abschnittId, archiv, geladen);
}

Ergebnis<void> TRAVODB_DataModule::ArchivGewaesserLoeschen(const QString &gewNr, int archiv,
                                                           const std::optional<QHash<int, int>> &geladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->archivGewaesserLoeschen(gewNr, archiv, geladen);
}

Ergebnis<int> TRAVODB_DataModule::AbschnittSpeichern(int abschnittId, GeladeneVersion geladen,
                                                     AbschnittAuswertung &auswertung, const QString &ergaenzPot,
                                                     int potential)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    // Value rows written while saving go through SulgErsetzen via this lambda, so the write right
    // is checked for them again.
    return m_abschnitte->speichern(abschnittId, geladen, auswertung, ergaenzPot, potential,
                                   [this](int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen) {
                                       return SulgErsetzen(gewPartId, typId, zeilen);
                                   });
}

Ergebnis<int> TRAVODB_DataModule::AbschnittKlonen(int quelleId)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->klonen(quelleId);
}

Ergebnis<int> TRAVODB_DataModule::AbschnitteInArchivKopieren(const QList<int> &ids, int archiv,
                                                             const QHash<int, int> &geladen)
{
    if (auto nein = schreibenVerweigert())
        return *nein;
    return m_abschnitte->inArchivKopieren(ids, archiv, geladen);
}

Ergebnis<int> TRAVODB_DataModule::AbschnittVersion(int abschnittId, bool sperren)
{
    return m_abschnitte->version(abschnittId, sperren);
}

Ergebnis<std::vector<typGsgkSulgGelesen>> TRAVODB_DataModule::SulgZeilenLaden(int gewPartId)
{
    return m_abschnitte->sulgZeilen(gewPartId);
}

Ergebnis<std::vector<typGsgkSulgGelesen>> TRAVODB_DataModule::SulgZeilenFuerGewaesser(const QString &gewNr, int histKey)
{
    return m_abschnitte->sulgZeilenFuerGewaesser(gewNr, histKey);
}

Ergebnis<int> TRAVODB_DataModule::NeueAbschnittId()
{
    return m_abschnitte->neueId();
}

// ---- The catalogue

Ergebnis<typGsgkTypKatalog> TRAVODB_DataModule::TypKatalogLaden(int typId)
{
    return m_katalog->typKatalog(typId);
}

Ergebnis<std::vector<typGsgkTypKatalog>> TRAVODB_DataModule::AlleKatalogeLaden()
{
    return m_katalog->alle();
}

// ---- Rights

const QStringList &TRAVODB_DataModule::rechteSpalten()
{
    return RechteDaten::spalten();
}

Ergebnis<QStringList> TRAVODB_DataModule::RechteLesen(const QString &name)
{
    return m_rechte->lesen(name);
}

Ergebnis<void> TRAVODB_DataModule::RechteAnlegen(const QString &name, const QStringList &werte)
{
    return m_rechte->anlegen(name, werte);
}

Ergebnis<void> TRAVODB_DataModule::EigeneRechteAnlegen(const QString &name)
{
    return m_rechte->eigeneAnlegen(name);
}

Ergebnis<QStringList> TRAVODB_DataModule::BearbeiterLesen()
{
    return m_rechte->bearbeiter();
}

Ergebnis<void> TRAVODB_DataModule::RechteStufeSetzen(const QString &rechteName, RechteStufe stufe)
{
    QString fehler;
    // stufeSetzen reports its reason in fehler; that text is passed on as an Abgelehnt failure.
    if (!Zugriffsrechte::stufeSetzen(*m_db, rechteName, stufe, fehler))
        return Fehler{FehlerArt::Abgelehnt, fehler};
    return {};
}

QString TRAVODB_DataModule::SperrHinweis()
{
    return Sitzungen::sperrHinweis(*m_db);
}

// ---- Row readers

std::optional<int> optionalInt(const QVariant &v)
{
    // Keeps NULL apart from 0, which toInt alone would turn it into.
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// Expects GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN in this order, as
// PruefAbfragen::werte selects them; the three values and KEINEDATEN stay empty when NULL.
typGsgkSulgGelesen sulgZeileLesen(const std::vector<QVariant> &r)
{
    typGsgkSulgGelesen z;
    z.GEWPARTID = r[0].toInt();
    z.TYPID = r[1].toInt();
    z.TEMPLATEID = r[2].toInt();
    z.WERT_L = optionalInt(r[3]);
    z.WERT_M = optionalInt(r[4]);
    z.WERT_R = optionalInt(r[5]);
    z.KEINEDATEN = optionalInt(r[6]);
    return z;
}

// Matches the column order of the GSKTEMPLATE select in PruefAbfragen::kataloge; VORGABE is
// rounded with NULL as 0, while the values and GESPERRT keep NULL as an empty optional.
typGsgkKatalogZeile katalogZeileLesen(const std::vector<QVariant> &r)
{
    typGsgkKatalogZeile z;
    z.KEINEDATEN = optionalInt(r[0]);
    z.WERT_L = optionalInt(r[1]);
    z.WERT_M = optionalInt(r[2]);
    z.WERT_R = optionalInt(r[3]);
    z.VORGABE = asInt(r[4]);
    z.BESCHREIBUNG = r[5].toString();
    z.UNIQUEID = r[6].toInt();
    z.GESPERRT = optionalInt(r[7]);
    z.ID = r[8].toInt();
    z.TYPID = r[9].toInt();
    return z;
}
