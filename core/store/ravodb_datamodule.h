#pragma once

#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/gsk_records.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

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

// Conversions between the record's date number and calendar dates.
double datumAlsZahl(const QDate &date);
QDate zahlAlsDatum(double days);

// The session's connection and every statement the rest of the core shares.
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
    SqlQuery gskInsertObjectQuery;
    SqlQuery QueryUebersicht;
    SqlQuery gskUpdateObjectQuery;
    SqlQuery gskQuerySelectUsedHistKey;
    SqlQuery gskGewAbschArchivUpdateQuery;
    // Further statements of the core, kept here so that SQL has one home.
    SqlQuery gskSulgByGewPartSelectQuery;      // all single values of one section
    SqlQuery gskSulgByGewNrHistSelectQuery;    // all single values of a water body's version
    SqlQuery gskGewPartGenQuery;               // P_GETGEWPARTGEN
    SqlQuery UpdateWerteQuery;                 // the result columns of one section
    SqlQuery gskAbschnittVersionQuery;         // row version of one section
    SqlQuery gskAbschnittSperrenQuery;         // the same, locking the row
    SqlQuery gskGewBelegungQuery;              // sections of every version and objects of one water number

    // Opens the connection with the settings above (throws DbError).
    void Connect();
    void Disconnect();
    bool Connected() const { return RAVODB_Database.isConnected(); }

    // Sets up the texts of all shared statements (they prepare on first use).
    void SqlVorbereiten();
    // Sets up the two rights statements only.
    void RechteSqlVorbereiten();

    // Record transfer: kind 1 = water-body part, 2 = section part.
    bool AbschnittStrucLesen(int art, typGsgkAbschnittStruc &rec, const DataSet &query) const;
    bool AbschnittStrucSetzen(int art, const typGsgkAbschnittStruc &rec, SqlQuery &query) const;

    // Single values; errors give false; neither starts nor ends a transaction.
    bool SulgLoeschen(int gewPartId, int typId);
    bool SulgEinfuegen(const typGsgkSulgZeile &zeile);
    // Replaces the rows of one section and type in one transaction (or in the
    // caller's explicit transaction, which it then leaves open).
    bool sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen) override;

    // Composite writes: all or nothing; false on any failure.
    bool AbschnittEntfernen(int abschnittId);
    // Refuses (false, the German reason in letzterFehler()) while sections of
    // any version or objects still carry the number; the database refuses it
    // as well.
    bool GewaesserEntfernen(const QString &gewNr);
    // Whether GewaesserEntfernen would delete the water body: true when no
    // section (current data or any archive) and no object carries the number.
    // Otherwise false, with the German reason in *grund (also the database's
    // message when it could not be asked).
    bool GewaesserLoeschbar(const QString &gewNr, QString *grund = nullptr);
    // Asks for the new number (input box) and renumbers water body, sections
    // and objects together.
    bool GewaesserNummerAendern(const QString &altNr);
    bool AbschnittWerteKopieren(int quelleId, int zielId);
    // Copies the rows that selectText selects from one table into another,
    // setting keyColumn to newKey. Throws on errors; no transaction of its own.
    bool ZeilenKopieren(const QString &quelle, const QString &ziel, const QString &schluesselSpalte,
                        const QVariant &neuerSchluessel, const QString &selectText,
                        const QHash<QString, QVariant> &selectParameter = {});
    bool AbschnittArchivSetzen(int abschnittId, int archiv);
    // Deletes a water body's sections of one archive (their values go with them).
    bool ArchivGewaesserLoeschen(const QString &gewNr, int archiv);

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

    // Grants or withdraws the editing right (W_GEWRECHTE) of the rights row
    // keyed by name, creating the row (all other rights "N") when it is
    // missing. False on a database error (letzterFehler()).
    bool BearbeitungsrechtSetzen(const QString &name, bool erteilen);

    // Writes all result columns of a section row; false on a database error.
    bool ErgebnisseSpeichern(int abschnittId, const typAbschnittErgebnisse &e, const QString &ergaenzPot,
                             int potential);
    // The 33 catalogues in the fixed list order, for an evaluation.
    std::vector<typGsgkTypKatalog> AlleKatalogeLaden();

private:
    QString m_letzterFehler;
    // Why the water body cannot be deleted; empty when nothing refers to it.
    QString gewaesserBelegung(const QString &gewNr);
    void SqlSetzen(SqlQuery &query, const QStringList &lines);
};

// Validity of a renumbering answer: not empty, not the old number, at most 50 characters.
bool gewNrAntwortGueltig(const QString &antwort, const QString &altNr);

// The archive condition shared by every list of one version's sections.
QString archivFilter();

// Why a water body cannot be deleted, in German for the user; empty when
// nothing refers to it. Sections count in the current data and in archives.
QString gewaesserBelegtText(const QString &gewNr, int aktuelle, int archivierte, int objekte);
