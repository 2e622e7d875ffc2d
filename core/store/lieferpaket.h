#pragma once

#include "core/store/ergebnis.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;
class SqlQuery;
class TRAVODB_DataModule;

// The reads and writes of survey packages: a package is itself a fluv
// database holding one lot (water bodies, their sections of one version with
// all single values, their objects) and two tables of its own: GSKPAKET (one
// row: kind, origin, times, catalogue fingerprint, version) and GSKPAKETSTAND
// (for every row handed out by the office its row version and content
// checksum at hand-out). The same reads serve the office database, so both
// sides of an import are compared through one code path. Every method throws
// inside the store; the delivery code above it runs them through ausfuehren()
// and alsEinheit(), which hand back a result.
namespace Lieferpaket {

// Stored (not computed) columns of a row and their values.
using Felder = QMap<QString, QVariant>;

struct Gewaesser
{
    QString gewNr;
    int rowVersion = 0;
    Felder felder;
};

struct Abschnitt
{
    int id = 0;
    int rowVersion = 0;
    QString gewNr;
    int von = 0;
    int bis = 0;
    Felder felder;              // without ID and ROWVERSION
    std::vector<Felder> werte;  // single values without GEWPARTID, in a fixed order
};

struct Objekt
{
    int id = 0;
    QString gewNr;
    Felder felder;  // without ID
};

enum class Art { Gewaesser, Abschnitt, Objekt };

// A row's state when the office handed it out.
struct Stand
{
    Art art = Art::Abschnitt;
    QString schluessel;  // water body number or row ID
    QString gewNr;
    int rowVersion = 0;
    QByteArray pruefsumme;
};

struct Kopf
{
    QString art;            // "ausgabe" or "lieferung"
    QString quelle;         // database the package was written from
    QString amt;            // office database of the hand-out (empty: none)
    QDateTime erstellt;
    QDateTime ausgegeben;   // time of the hand-out (invalid: none)
    QByteArray katalog;     // catalogue fingerprint (hex)
    int histKey = -1;       // version of the sections (negative: current data)
};

// Checksums over the content a user can change: keys, row versions and
// editing stamps given by the database are left out. Hex SHA-256.
QByteArray pruefsumme(const Gewaesser &g);
QByteArray pruefsumme(const Abschnitt &a);
QByteArray pruefsumme(const Objekt &o);

// Columns whose values differ, as "SPALTE: links → rechts" (single values
// as one line); for showing both versions of a conflict.
QStringList unterschiede(const Felder &links, const Felder &rechts);

// A value as the report shows it: numbers with the given decimals (German),
// dates as dd.MM.yyyy, bytes by their number, "–" for none.
QString wertAnzeige(const QVariant &v, int nachkommastellen = 3);
// "alt → neu" with the grids' three decimals, more where three hide the
// difference.
QString wertePaarAnzeige(const QVariant &links, const QVariant &rechts);

// Hex SHA-256 over every row of GSKGLOBALID (by ID) and GSKTEMPLATE (by
// UNIQUEID) with all their columns.
QByteArray katalogFingerabdruck(Database &db);

// Whether the connection may import: SYSDBA, the server administrator role
// or FLUV_VERWALTEN active.
bool darfEinspielen(Database &db);

// A package is a file from outside, possibly crafted: it is opened by the
// embedded engine (never handed to a server), with its database triggers off,
// and refused when it holds code that reading it could run — a view in place
// of a table, a function or procedure of an external library or engine.
// Throws DbError with a German message.
void paketOeffnen(Database &db, const QString &datei);

bool istPaket(Database &db);

// On the firm's laptop a handed-out package is the firm's own file, and the
// embedded engine lets whoever opens it act as its owner anyway: the owner
// gives the user of the rights name (as the session normalises it) the
// administrator level there (role and rights row) unless he has it. Nothing
// for a server location or a database that is not a package, so no office
// database hands out rights this way. Database triggers stay off. True when
// the user may edit the package now; never throws.
bool paketBearbeitungEinrichten(const QString &datei, const QString &rechteName);
// Runs arbeit as one transaction of db (joining one that runs): committed
// when it returns true, rolled back when it returns false or throws.
void alsEinheit(Database &db, const std::function<bool()> &arbeit);
// Creates the package tables in a fluv database.
void paketTabellenAnlegen(Database &db);
// Before (beginn) and after filling a new package: the change-log triggers
// are off meanwhile (the rows loaded are nobody's change, and logging each
// single value would cost more than storing it), and the indexes that no
// constraint needs are built once at the end instead of row by row.
void paketFuellen(Database &db, bool beginn);
Kopf kopfLesen(Database &db);
void kopfSchreiben(Database &db, const Kopf &kopf);
std::vector<Stand> staendeLesen(Database &db);
// The states of one water body's rows.
std::vector<Stand> staendeLesen(Database &db, const QString &gewNr);
void standSchreiben(Database &db, const Stand &stand);

// Copies the catalogue rows from another database into an empty catalogue.
void katalogUebernehmen(Database &quelle, Database &ziel);
// Moves the key generator of ziel past every key used in quelle, so that
// rows made in the package never take a key of a handed-out row.
void schluesselVorruecken(Database &quelle, Database &ziel);

// The delivery code above the store: its reads and writes of packages run
// inside arbeit, whose failure comes back as the result (nothing thrown
// reaches the caller).
Ergebnis<void> ausfuehren(const std::function<void()> &arbeit);
// Runs arbeit as one transaction of the data module's connection, as
// alsEinheit above, and hands its failure back; inside ausfuehren().
Ergebnis<void> alsEinheit(TRAVODB_DataModule &dm, const std::function<bool()> &arbeit);
// Ends the work that runs inside ausfuehren() or alsEinheit() with this
// failure (a unit's transaction is rolled back).
[[noreturn]] void abbrechen(const Fehler &fehler);
[[noreturn]] void ablehnen(const QString &text);

// Opens a package file on the data module (see paketOeffnen above).
Ergebnis<void> paketOeffnen(TRAVODB_DataModule &dm, const QString &datei);

// The operations above on a data module's connection, for the delivery code
// above the store; they throw like those (inside ausfuehren()).
QString ort(TRAVODB_DataModule &dm);
bool schemaVorhanden(TRAVODB_DataModule &dm);
void schemaAnlegen(TRAVODB_DataModule &dm);
QByteArray katalogFingerabdruck(TRAVODB_DataModule &dm);
bool darfEinspielen(TRAVODB_DataModule &dm);
bool istPaket(TRAVODB_DataModule &dm);
void paketTabellenAnlegen(TRAVODB_DataModule &dm);
Kopf kopfLesen(TRAVODB_DataModule &dm);
void kopfSchreiben(TRAVODB_DataModule &dm, const Kopf &kopf);
std::vector<Stand> staendeLesen(TRAVODB_DataModule &dm, const QString &gewNr);
void standSchreiben(TRAVODB_DataModule &dm, const Stand &stand);
void katalogUebernehmen(TRAVODB_DataModule &quelle, TRAVODB_DataModule &ziel);
void schluesselVorruecken(TRAVODB_DataModule &quelle, TRAVODB_DataModule &ziel);
void paketFuellen(TRAVODB_DataModule &dm, bool beginn);

class Speicher
{
public:
    explicit Speicher(Database &db);
    ~Speicher();
    Speicher(const Speicher &) = delete;
    Speicher &operator=(const Speicher &) = delete;
    explicit Speicher(TRAVODB_DataModule &dm);

    QStringList gewaesserNummern();
    std::optional<Gewaesser> gewaesser(const QString &gewNr);
    // Sections of a water body in one version (negative key: current data).
    std::vector<Abschnitt> abschnitte(const QString &gewNr, int histKey);
    // The same one at a time, in the same order, each with its single values:
    // one read for the water body and one section in memory, however large
    // the water body.
    void abschnitteDurchlaufen(const QString &gewNr, int histKey, const std::function<void(Abschnitt &)> &je);
    std::optional<Abschnitt> abschnitt(int id);
    // Sections of the water body in the version with exactly these stations.
    std::vector<Abschnitt> abschnitteAn(const QString &gewNr, int histKey, int von, int bis);
    std::vector<Objekt> objekte(const QString &gewNr);
    // One object (with its photo) in memory at a time.
    void objekteDurchlaufen(const QString &gewNr, const std::function<void(Objekt &)> &je);
    std::optional<Objekt> objekt(int id);
    std::vector<Objekt> objekteAn(const QString &gewNr, const QVariant &station, const QVariant &dateiname);
    std::optional<Felder> archiv(int histKey);
    // Catalogue texts: KURZTEXT of every list (by TYPID) and BESCHREIBUNG of
    // every entry (by UNIQUEID).
    QMap<int, QString> listenTexte();
    QMap<int, QString> eintragTexte();

    // Sections of the water body whose single values name an entry that
    // is not in the catalogue list of their type: (section ID, type).
    std::vector<std::pair<int, int>> werteAusserhalbKatalog(const QString &gewNr, int histKey);

    // Writes; the caller holds the transaction.
    void archivAnlegen(int histKey, const Felder &felder);
    void gewaesserEinfuegen(const Gewaesser &g);
    // False when the row no longer has the version read before.
    bool gewaesserErsetzen(const Gewaesser &g, int alteVersion);
    // With idBehalten the section keeps its ID (hand-out), otherwise it
    // gets a fresh one. Returns the ID.
    int abschnittEinfuegen(const Abschnitt &a, bool idBehalten);
    bool abschnittErsetzen(int id, int alteVersion, const Abschnitt &a);
    // Copies the section with its single values into the archive key.
    int abschnittArchivieren(int id, int histKey);
    int objektEinfuegen(const Objekt &o, bool idBehalten);
    void objektErsetzen(int id, const Objekt &o);
    // As the free standSchreiben, with its statement kept for many rows.
    void standSchreiben(const Stand &stand);

    // Loading many sections: from here on abschnittEinfuegen gathers the
    // single values and writes them in blocks of many rows; any other read or
    // write of this object writes them first. werteAbschliessen() writes the
    // rest: call it before the caller's transaction ends.
    void werteSammeln();
    void werteAbschliessen();
    // On import into the office, inside the caller's transaction: the single
    // values of the sections abschnittEinfuegen adds are covered by each
    // section's own change-log entry, so the log's per-row trigger is told to
    // pass them by (it believes that of administrators only); the values of
    // replaced sections are logged row by row as ever.
    void neueAbschnitteOhneWerteprotokoll();

private:
    QStringList spalten(const QString &tabelle);
    std::vector<Abschnitt> abschnitteLesen(const QString &bedingung, const QMap<QString, QVariant> &parameter);
    std::vector<Objekt> objekteLesen(const QString &bedingung, const QMap<QString, QVariant> &parameter);
    // neu: the section has no single values yet (nothing to delete).
    void werteSchreiben(int id, const std::vector<Felder> &werte, bool neu);
    int neueId();
    // The transaction variable GSKDATENSULG_PROT honours.
    void werteprotokollAussetzen(bool aussetzen);
    struct Zwischenstand;
    // A kept statement of that text, its parameters cleared; unless told
    // otherwise the gathered single values are written first.
    SqlQuery &anweisung(const QString &text, bool gesammelteZuerst = true);

    Database &m_db;
    QMap<QString, QStringList> m_spalten;
    std::unique_ptr<Zwischenstand> m_zwischenstand;
};

} // namespace Lieferpaket
