#pragma once

#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/gsk_records.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/ergebnis.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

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
    double Erhebungsdatum = 0; // days since 30 December 1899, 0 = none
    QString TkBlatt;
    int Nutzung = 0;
    int LageLinks = 0;
    int LageRechts = 0;
    int Groessenklasse = 0;
    int Gewaessertyp = 0;
    bool Verrohrt = false;
};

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

// What saving a section came to.
enum class SpeicherStatus {
    Gespeichert,
    Fehler,           // nothing written; letzterFehler()/letzterFehlerArt() say why
    Geloescht,        // the section is gone (another user deleted it)
    FremdGespeichert, // another user saved it since it was loaded; nothing written
};

// Conversions between the record's date number and calendar dates.
double datumAlsZahl(const QDate &date);
QDate zahlAlsDatum(double days);

// The session's connection and the typed operations on the database. Its
// statements are its own: other code calls the operations (or, inside
// core/store, runs statements of its own on RAVODB_Database).
class TRAVODB_DataModule : public SulgSchreiber
{
public:
    TRAVODB_DataModule();
    ~TRAVODB_DataModule() override;

    // Connection settings, set before Connect.
    QString DatabaseName;
    QString UserName;
    QString Password;
    // Waits for the server and the like (the defaults suit an office network).
    Database::Options Verbindungsoptionen;

    Database RAVODB_Database;
    // The connection, for the store's own statements; code above the store
    // calls the typed operations instead.
    Database &datenbank() { return RAVODB_Database; }

    // Opens the connection with the settings above (throws DbError) and with
    // the highest of the program's roles granted to the user, and asks the
    // server whether the user may change data.
    void Connect();
    // Whether writes are allowed: the server's privileges found at Connect,
    // narrowed by the session to the user's rights row. Every write of this
    // module refuses (FehlerArt::KeinRecht) without it.
    bool Schreibrecht() const { return m_schreibrecht; }
    bool ServerSchreibrecht() const { return m_serverSchreibrecht; }
    void SchreibrechtBegrenzen(bool erlaubt) { m_schreibrecht = m_serverSchreibrecht && erlaubt; }
    void Disconnect();
    bool Connected() const { return RAVODB_Database.isConnected(); }

    // Sets up the texts of all shared statements (they prepare on first use).
    void SqlVorbereiten();
    // Sets up the two rights statements only.
    void RechteSqlVorbereiten();

    // Record transfer from a list row: kind 1 = water-body part, 2 = section part.
    bool AbschnittStrucLesen(int art, typGsgkAbschnittStruc &rec, const DataSet &query) const;

    // Single values; errors give false; neither starts nor ends a transaction.
    bool SulgLoeschen(int gewPartId, int typId);
    bool SulgEinfuegen(const typGsgkSulgZeile &zeile);
    // Replaces the rows of one section and type in one transaction (or as
    // part of the caller's, which a failure then leaves to be rolled back).
    bool sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen) override;

    // Composite writes: all or nothing; false on any failure. A write given
    // the loaded row version of its section or water body refuses (false,
    // FehlerArt::Geaendert or ::Geloescht) when the row changed since.
    bool AbschnittEntfernen(int abschnittId, GeladeneVersion geladen = {});
    // Refuses (false, the German reason in letzterFehler()) while sections of
    // any version or objects still carry the number; the database refuses it
    // as well.
    bool GewaesserEntfernen(const QString &gewNr, GeladeneVersion geladen = {});
    // Whether GewaesserEntfernen would delete the water body: true when no
    // section (current data or any archive) and no object carries the number.
    // Otherwise false, with the German reason in *grund (also the database's
    // message when it could not be asked).
    bool GewaesserLoeschbar(const QString &gewNr, QString *grund = nullptr);
    // Renumbers water body, sections and objects together.
    bool GewaesserUmbenennen(const QString &altNr, const QString &neuNr, GeladeneVersion geladen = {});
    // Replaces the target's single values by the source's.
    bool AbschnittWerteKopieren(int quelleId, int zielId, GeladeneVersion zielGeladen = {});
    // Copies the rows that selectText selects from one table into another,
    // setting keyColumn to newKey. Throws on errors; no transaction of its own.
    bool ZeilenKopieren(const QString &quelle, const QString &ziel, const QString &schluesselSpalte,
                        const QVariant &neuerSchluessel, const QString &selectText,
                        const QHash<QString, QVariant> &selectParameter = {});
    bool AbschnittArchivSetzen(int abschnittId, int archiv, GeladeneVersion geladen = {});
    // Deletes a water body's sections of one archive (their values go with them).
    // geladen: the row version of each section (by key) as listed; then only
    // those go, and a section changed, gone or added since refuses the whole
    // delete (false, FehlerArt::Geaendert). Without it every section with the
    // key goes.
    bool ArchivGewaesserLoeschen(const QString &gewNr, int archiv,
                                 const std::optional<QHash<int, int>> &geladen = std::nullopt);

    // ---- The workbench's operations. Every one returns false (or an empty
    // result) on failure with the German reason in letzterFehler() and its
    // kind in letzterFehlerArt(); a lost connection is rebuilt for the next call.

    // Lists: the water bodies; the sections and the overview of one version
    // (archive key, -1 = current data); the archive keys in use.
    bool GewaesserListeLesen(DataSet &liste);
    bool AbschnittListeLesen(const QString &gewNr, int archiv, DataSet &liste);
    bool UebersichtLesen(const QString &gewNr, int archiv, DataSet &liste);
    bool ArchivSchluesselLesen(DataSet &liste);
    // One row each, as the lists above hold it: the section's row of the
    // section list and of the overview, a water body's row. Empty sets when
    // the row is gone.
    bool AbschnittZeilenLesen(int abschnittId, DataSet &listenZeile, DataSet &uebersichtZeile);
    bool GewaesserZeileLesen(const QString &gewNr, DataSet &zeile);
    // The single values of a section and its row version (-1 when it is gone).
    virtual bool AbschnittWerteLesen(int abschnittId, std::vector<typGsgkSulgGelesen> &zeilen, int &version);

    // Header records, each in a transaction of its own.
    bool GewaesserAnlegen(const typGsgkAbschnittStruc &rec);
    bool GewaesserAendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen = {});
    bool AbschnittAnlegen(const typGsgkAbschnittStruc &rec);
    bool AbschnittAendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen = {});
    // neueVersion: the water body's row version after the write.
    bool GewaesserHauptDatenSchreiben(const QString &gewNr, const typGewaesserHauptDaten &daten,
                                      GeladeneVersion geladen = {}, int *neueVersion = nullptr);

    // Saves a section as one unit: the changed lists, a fresh evaluation and
    // its results with the section's supplement and potential. With
    // versionPruefen the row version must still be geladeneVersion (else
    // FremdGespeichert, nothing written); the row is locked while writing.
    // On success neueVersion holds the row's version after the save.
    SpeicherStatus AbschnittSpeichern(int abschnittId, int geladeneVersion, bool versionPruefen,
                                      AbschnittAuswertung &auswertung, const QString &ergaenzPot, int potential,
                                      int &neueVersion);
    // A copy of a section with all its single values, in one transaction;
    // the new section's key, or -1.
    int AbschnittKlonen(int quelleId);
    // Each section moves into the archive and leaves an identical copy in
    // the current data; all in one transaction. letzteKopie: the last copy's
    // key. geladen: the loaded row version of each section (by key) that
    // must still be current; one changed meanwhile refuses the whole move.
    bool AbschnitteInArchivKopieren(const QList<int> &ids, int archiv, int *letzteKopie = nullptr,
                                    const QHash<int, int> &geladen = {});
    // Row version of a water body; -1 when it is gone. Throws DbError.
    int GewaesserVersion(const QString &gewNr, bool sperren = false);

    // The rights row of a user: the nine flags in table order as stored
    // ("J"/"N"); empty when there is none.
    bool RechteLesen(const QString &name, QStringList &werte);
    bool RechteAnlegen(const QString &name, const QStringList &werte);
    // The connected user's own rights row without any right, through the
    // database procedure that allows nothing else to a user who may not
    // maintain the rights table. The name must be his login name.
    bool EigeneRechteAnlegen(const QString &name);
    // The names of the rights rows that grant editing (W_GEWRECHTE).
    QStringList BearbeiterLesen();
    // The rights table's flag columns in table order.
    static const QStringList &rechteSpalten();

    // Reading helpers for value lists and exports.
    typGsgkTypKatalog TypKatalogLaden(int typId);
    std::vector<typGsgkSulgGelesen> SulgZeilenLaden(int gewPartId);
    // All single values of the sections of a water body in one version,
    // ordered by section key.
    std::vector<typGsgkSulgGelesen> SulgZeilenFuerGewaesser(const QString &gewNr, int histKey);
    int NeueAbschnittId();

    // Row version of a section (counted up by every change of the row); -1
    // when the row is gone. With lock, inside an explicit transaction, the row
    // stays locked for others until the transaction ends (throws DbError on a
    // lock conflict).
    int AbschnittVersion(int abschnittId, bool sperren = false);
    // The message of the last failed single-value, result or delete write
    // (the database's, or the reason a delete was refused).
    const QString &letzterFehler() const { return m_letzterFehler; }
    FehlerArt letzterFehlerArt() const { return m_fehlerArt; }


    // Writes all result columns of a section row; false on a database error.
    bool ErgebnisseSpeichern(int abschnittId, const typAbschnittErgebnisse &e, const QString &ergaenzPot,
                             int potential);
    // The 33 catalogues in the fixed list order, for an evaluation.
    std::vector<typGsgkTypKatalog> AlleKatalogeLaden();

private:
    // The shared statements; their texts are set by SqlVorbereiten.
    SqlQuery RAVORechteSelectQuery;
    SqlQuery RAVORechteInsertQuery;
    SqlQuery gskTemplVorgabeSelecrQuery;
    SqlQuery gskGewAbschDatenSelectQuery;
    SqlQuery gskSelectGewQuery;
    SqlQuery gskSelectGewPartsQuery;
    SqlQuery gskSelectTypIDvorgabenQuery;
    SqlQuery gskGewINSERTQuery;
    SqlQuery gskGewUPDATEQuery;
    SqlQuery gskGewAbschnittINSERTQuery;
    SqlQuery gskGewAbschnittUPDATEQuery;
    SqlQuery gskDeleteSulgByGewPartTypIdQuery;
    SqlQuery gskSulgINSERTQuery;
    SqlQuery gskGewTypUPDATEQuery;
    SqlQuery QueryUebersicht;
    SqlQuery gskQuerySelectUsedHistKey;
    SqlQuery gskGewAbschArchivUpdateQuery;
    SqlQuery gskSulgByGewPartSelectQuery;      // all single values of one section
    SqlQuery gskSulgByGewNrHistSelectQuery;    // all single values of a water body's version
    SqlQuery gskGewPartGenQuery;               // P_GETGEWPARTGEN
    SqlQuery UpdateWerteQuery;                 // the result columns of one section
    SqlQuery gskAbschnittVersionQuery;         // row version of one section
    SqlQuery gskAbschnittSperrenQuery;         // the same, locking the row
    SqlQuery gskGewVersionQuery;               // row version of one water body
    SqlQuery gskGewVersionSperrenQuery;        // the same, locking the row
    SqlQuery gskGewBelegungQuery;              // sections of every version and objects of one water number
    SqlQuery gskAbschnittZeileQuery;           // one row of the section list
    SqlQuery gskUebersichtZeileQuery;          // one row of the overview
    SqlQuery gskGewZeileQuery;                 // one row of the water-body list

    QString m_letzterFehler;
    FehlerArt m_fehlerArt = FehlerArt::Datenbank; // meaningful after a failure only
    bool m_serverSchreibrecht = true;
    bool m_schreibrecht = true;
    // True (and the reason noted) when the user may not write.
    bool schreibenVerweigert();
    void fehlerZuruecksetzen();
    // Inside a transaction: locks the row and compares its version with the
    // loaded one; false with the reason noted when it changed or is gone.
    bool abschnittStandPruefen(int abschnittId, GeladeneVersion geladen);
    bool gewaesserStandPruefen(const QString &gewNr, GeladeneVersion geladen);
    // Notes a failure (and rebuilds a lost connection); always false.
    bool fehlerMerken(const DbError &e);
    void kopieAnlegen(int quelleId, int neuId);
    // Why the water body cannot be deleted; empty when nothing refers to it.
    QString gewaesserBelegung(const QString &gewNr);
    void SqlSetzen(SqlQuery &query, const QStringList &lines);
    bool AbschnittStrucSetzen(int art, const typGsgkAbschnittStruc &rec, SqlQuery &query) const;
};

// Validity of a renumbering answer: not empty, not the old number, at most 50 characters.
bool gewNrAntwortGueltig(const QString &antwort, const QString &altNr);

// The archive condition shared by every list of one version's sections.
QString archivFilter();

// Why a water body cannot be deleted, in German for the user; empty when
// nothing refers to it. Sections count in the current data and in archives.
QString gewaesserBelegtText(const QString &gewNr, int aktuelle, int archivierte, int objekte);

// A stored integer that may be NULL.
std::optional<int> optionalInt(const QVariant &v);
// One single-value row with the columns GEWPARTID, TYPID, TEMPLATEID,
// WERT_L, WERT_M, WERT_R, KEINEDATEN in this order.
typGsgkSulgGelesen sulgZeileLesen(const DataSet::Row &r);
// One answer option of the catalogue with the columns KEINEDATEN, WERT_L,
// WERT_M, WERT_R, VORGABE, BESCHREIBUNG, UNIQUEID, GESPERRT, ID, TYPID in
// this order.
typGsgkKatalogZeile katalogZeileLesen(const DataSet::Row &r);

