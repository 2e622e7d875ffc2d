#pragma once

#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/gsk_records.h"
#include "core/store/ergebnis.h"
#include "core/store/spalten.h"
#include "core/store/tabelle.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Database;
class GewaesserDaten;
class AbschnittDaten;
class KatalogDaten;
class RechteDaten;
enum class RechteStufe;

// Header of a water body and one of its sections, as the editing dialog
// exchanges it with the database.
struct typGsgkAbschnittStruc
{
    QString GewNr;
    QString GewName;
    int GewVon = 0;
    int GewBis = 0;
    int AbschnittId = 0;
    int AbschnittVon = 0;
    int AbschnittBis = 0;
    double Erhebungsdatum = 0; // days since the null date (Spalten::zahlAlsDatum), 0 = none
    QString TkBlatt;
    int Nutzung = 0;
    int LageLinks = 0;
    int LageRechts = 0;
    int Groessenklasse = 0;
    int Gewaessertyp = 0;
    bool Verrohrt = false;
};

// The two parts of the header record: the water body's and the section's.
enum class StrucTeil { Gewaesser = 1, Abschnitt = 2 };

// The water body's main data as "speichern" writes it: the header controls,
// the supplement sheet and its potential.
struct typGewaesserHauptDaten
{
    int LageLinks = 0;
    int LageRechts = 0;
    int Nutzung = 0;
    int Groessenklasse = 0;
    int Gewaessertyp = 0;
    QDate Erhebungsdatum;
    QString TkBlatt;
    bool Verrohrt = false;
    QString ErgaenzAllg;
    QString ErgaenzPot;
    int Potential = 0;
};

// The row version a write expects to find: the one loaded. Without one the
// write does not check (the user chose to overwrite).
using GeladeneVersion = std::optional<int>;

// The single values of a section and its row version (-1 when it is gone).
struct AbschnittWerte
{
    std::vector<typGsgkSulgGelesen> zeilen;
    int version = -1;
};

// One section's row of the section list and of the overview, as the lists
// hold them; empty when the section is gone.
struct AbschnittZeilen
{
    Tabelle liste;
    Tabelle uebersicht;
};

// Waits for the server and the like (the defaults suit an office network).
struct VerbindungsEinstellungen
{
    // Seconds to wait for a server to answer a connect (0 = library default).
    int connectTimeoutSeconds = 10;
    // Ask the server for wire encryption where it offers it.
    bool wireEncryption = true;
    // Seconds a server may leave a call unanswered before the connection is
    // cut (0 = wait for ever).
    int operationTimeoutSeconds = 60;
    // SQL role to activate at attach (empty: the highest one granted).
    QString rolle;
};

// Conversions between the record's date number and calendar dates.
using Spalten::datumAlsZahl;
using Spalten::zahlAlsDatum;

// The session's connection and the typed operations on the database. Every
// operation answers an Ergebnis: its value, or the failure's kind and German
// text; nothing is thrown out of it. Its statements are its own, grouped by
// aggregate in classes of the store (GewaesserDaten, AbschnittDaten,
// KatalogDaten, RechteDaten).
class TRAVODB_DataModule
{
public:
    TRAVODB_DataModule();
    virtual ~TRAVODB_DataModule();
    TRAVODB_DataModule(const TRAVODB_DataModule &) = delete;
    TRAVODB_DataModule &operator=(const TRAVODB_DataModule &) = delete;

    // Connection settings, set before Connect.
    QString DatabaseName;
    QString UserName;
    QString Password;
    VerbindungsEinstellungen Verbindungsoptionen;

    // The connection, for the store's own statements and for tests; code
    // above the store calls the typed operations instead.
    Database &datenbank() { return *m_db; }

    // Opens the connection with the settings above and with the highest of
    // the program's roles granted to the user, and asks the server whether
    // the user may change data.
    Ergebnis<void> Connect();
    // Whether writes are allowed: the server's privileges found at Connect,
    // narrowed by the session to the user's rights row. Every write of this
    // module refuses (FehlerArt::KeinRecht) without it.
    bool Schreibrecht() const { return m_schreibrecht; }
    bool ServerSchreibrecht() const { return m_serverSchreibrecht; }
    void SchreibrechtBegrenzen(bool erlaubt) { m_schreibrecht = m_serverSchreibrecht && erlaubt; }
    void Disconnect();
    bool Connected() const;

    // Sets up the texts of all statements (they prepare on first use).
    void SqlVorbereiten();

    // Record transfer from the current row of a list: the water-body part
    // from the water-body list, the section part from the section list.
    void AbschnittStrucLesen(StrucTeil teil, typGsgkAbschnittStruc &rec, const Tabelle &liste) const;

    // Single values; neither starts nor ends a transaction.
    Ergebnis<void> SulgLoeschen(int gewPartId, int typId);
    Ergebnis<void> SulgEinfuegen(const typGsgkSulgZeile &zeile);
    // Replaces the rows of one section and type in one transaction (or as
    // part of the caller's, which a failure then leaves to be rolled back).
    virtual Ergebnis<void> SulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen);
    // SulgErsetzen for an evaluation's WerteSpeichern.
    SulgSchreiber &werteSchreiber();

    // Composite writes: all or nothing. A write given the loaded row version
    // of its section or water body refuses (FehlerArt::Geaendert or
    // ::Geloescht) when the row changed since.
    Ergebnis<void> AbschnittEntfernen(int abschnittId, GeladeneVersion geladen = {});
    // Refuses (FehlerArt::Abgelehnt, the German reason) while sections of any
    // version or objects still carry the number; the database refuses it as well.
    Ergebnis<void> GewaesserEntfernen(const QString &gewNr, GeladeneVersion geladen = {});
    // Whether GewaesserEntfernen would delete the water body: no section
    // (current data or any archive) and no object carries the number. Else
    // FehlerArt::Abgelehnt with the German reason (or why the database could
    // not be asked).
    Ergebnis<void> GewaesserLoeschbar(const QString &gewNr);
    // Renumbers water body, sections and objects together.
    Ergebnis<void> GewaesserUmbenennen(const QString &altNr, const QString &neuNr, GeladeneVersion geladen = {});
    // Replaces the target's single values by the source's.
    Ergebnis<void> AbschnittWerteKopieren(int quelleId, int zielId, GeladeneVersion zielGeladen = {});
    // Copies the rows that selectText selects from one table into another,
    // setting keyColumn to newKey; no transaction of its own.
    Ergebnis<void> ZeilenKopieren(const QString &quelle, const QString &ziel, const QString &schluesselSpalte,
                                  const QVariant &neuerSchluessel, const QString &selectText,
                                  const QHash<QString, QVariant> &selectParameter = {});
    Ergebnis<void> AbschnittArchivSetzen(int abschnittId, int archiv, GeladeneVersion geladen = {});
    // Deletes a water body's sections of one archive (their values go with them).
    // geladen: the row version of each section (by key) as listed; then only
    // those go, and a section changed, gone or added since refuses the whole
    // delete (FehlerArt::Geaendert). Without it every section with the key goes.
    Ergebnis<void> ArchivGewaesserLoeschen(const QString &gewNr, int archiv,
                                           const std::optional<QHash<int, int>> &geladen = std::nullopt);

    // Lists: the water bodies; the sections and the overview of one version
    // (archive key, -1 = current data); the archive keys in use.
    Ergebnis<Tabelle> GewaesserListeLesen();
    Ergebnis<Tabelle> AbschnittListeLesen(const QString &gewNr, int archiv);
    Ergebnis<Tabelle> UebersichtLesen(const QString &gewNr, int archiv);
    Ergebnis<Tabelle> ArchivSchluesselLesen();
    // One row each, as the lists above hold it.
    Ergebnis<AbschnittZeilen> AbschnittZeilenLesen(int abschnittId);
    Ergebnis<Tabelle> GewaesserZeileLesen(const QString &gewNr);
    Ergebnis<AbschnittWerte> AbschnittWerteLesen(int abschnittId);

    // Header records, each in a transaction of its own.
    Ergebnis<void> GewaesserAnlegen(const typGsgkAbschnittStruc &rec);
    Ergebnis<void> GewaesserAendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen = {});
    Ergebnis<void> AbschnittAnlegen(const typGsgkAbschnittStruc &rec);
    Ergebnis<void> AbschnittAendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen = {});
    // The water body's row version after the write.
    Ergebnis<int> GewaesserHauptDatenSchreiben(const QString &gewNr, const typGewaesserHauptDaten &daten,
                                               GeladeneVersion geladen = {});

    // Saves a section as one unit: the changed lists, a fresh evaluation and
    // its results with the section's supplement and potential. Given the
    // loaded row version, refuses (Geaendert, Geloescht; nothing written)
    // when the row changed since; the row is locked while writing. The
    // row's version after the save (-1 when it cannot be read).
    Ergebnis<int> AbschnittSpeichern(int abschnittId, GeladeneVersion geladen, AbschnittAuswertung &auswertung,
                                     const QString &ergaenzPot, int potential);
    // A copy of a section with all its single values, in one transaction;
    // the new section's key.
    Ergebnis<int> AbschnittKlonen(int quelleId);
    // Each section moves into the archive and leaves an identical copy in
    // the current data; all in one transaction; the last copy's key.
    // geladen: the loaded row version of each section (by key) that must
    // still be current; one changed meanwhile refuses the whole move.
    Ergebnis<int> AbschnitteInArchivKopieren(const QList<int> &ids, int archiv, const QHash<int, int> &geladen = {});
    // Row version of a water body or a section; -1 when it is gone. With
    // sperren, inside an explicit transaction, the row stays locked for
    // others until the transaction ends (a lock conflict: FehlerArt::Sperre).
    Ergebnis<int> GewaesserVersion(const QString &gewNr, bool sperren = false);
    Ergebnis<int> AbschnittVersion(int abschnittId, bool sperren = false);

    // The rights row of a user: the nine flags in table order as stored
    // ("J"/"N"); empty when there is none.
    Ergebnis<QStringList> RechteLesen(const QString &name);
    Ergebnis<void> RechteAnlegen(const QString &name, const QStringList &werte);
    // The connected user's own rights row without any right, through the
    // database procedure that allows nothing else to a user who may not
    // maintain the rights table. The name must be his login name.
    Ergebnis<void> EigeneRechteAnlegen(const QString &name);
    // The names of the rights rows that grant editing (W_GEWRECHTE).
    Ergebnis<QStringList> BearbeiterLesen();
    // Gives the user of the rights name the level (roles and W_GEWRECHTE),
    // in one transaction; see Zugriffsrechte::stufeSetzen.
    Ergebnis<void> RechteStufeSetzen(const QString &rechteName, RechteStufe stufe);
    // The rights table's flag columns in table order.
    static const QStringList &rechteSpalten();
    // For a lock conflict: who holds rows, as far as the server shows it.
    QString SperrHinweis();

    // Reading helpers for value lists and exports.
    Ergebnis<typGsgkTypKatalog> TypKatalogLaden(int typId);
    // The 33 catalogues in the fixed list order, for an evaluation.
    Ergebnis<std::vector<typGsgkTypKatalog>> AlleKatalogeLaden();
    Ergebnis<std::vector<typGsgkSulgGelesen>> SulgZeilenLaden(int gewPartId);
    // All single values of the sections of a water body in one version,
    // ordered by section key.
    Ergebnis<std::vector<typGsgkSulgGelesen>> SulgZeilenFuerGewaesser(const QString &gewNr, int histKey);
    Ergebnis<int> NeueAbschnittId();

    // Writes all result columns of a section row; no transaction of its own.
    Ergebnis<void> ErgebnisseSpeichern(int abschnittId, const typAbschnittErgebnisse &e, const QString &ergaenzPot,
                                       int potential);

private:
    class WerteSchreiber;
    // Declared first: the statements of the aggregates go before the connection.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<GewaesserDaten> m_gewaesser;
    std::unique_ptr<AbschnittDaten> m_abschnitte;
    std::unique_ptr<KatalogDaten> m_katalog;
    std::unique_ptr<RechteDaten> m_rechte;
    std::unique_ptr<WerteSchreiber> m_werteSchreiber;
    bool m_serverSchreibrecht = true;
    bool m_schreibrecht = true;
    // Without the right to write: the refusal, else nothing.
    std::optional<Fehler> schreibenVerweigert() const;
};

// Validity of a renumbering answer: not empty, not the old number, at most 50 characters.
bool gewNrAntwortGueltig(const QString &antwort, const QString &altNr);

// The archive condition shared by every list of one version's sections.
using Spalten::archivFilter;

// Why a water body cannot be deleted, in German for the user; empty when
// nothing refers to it. Sections count in the current data and in archives.
QString gewaesserBelegtText(const QString &gewNr, int aktuelle, int archivierte, int objekte);

// A stored integer that may be NULL.
std::optional<int> optionalInt(const QVariant &v);
// One single-value row with the columns GEWPARTID, TYPID, TEMPLATEID,
// WERT_L, WERT_M, WERT_R, KEINEDATEN in this order.
typGsgkSulgGelesen sulgZeileLesen(const std::vector<QVariant> &r);
// One answer option of the catalogue with the columns KEINEDATEN, WERT_L,
// WERT_M, WERT_R, VORGABE, BESCHREIBUNG, UNIQUEID, GESPERRT, ID, TYPID in
// this order.
typGsgkKatalogZeile katalogZeileLesen(const std::vector<QVariant> &r);
