#pragma once

#include "core/db/sqlquery.h"
#include "core/store/ravodb_datamodule.h"

#include <functional>

// The section with its single values and results as the data module reads
// and writes it: the section list and overview of a version, the header,
// the values, the results, the save as one unit, copies and archive moves,
// and its row version. Inside the store; the layers above call
// TRAVODB_DataModule.
class AbschnittDaten
{
public:
    explicit AbschnittDaten(Database &db);

    void sqlVorbereiten();

    Ergebnis<Tabelle> liste(const QString &gewNr, int archiv);
    Ergebnis<Tabelle> uebersicht(const QString &gewNr, int archiv);
    Ergebnis<Tabelle> archivSchluessel();
    Ergebnis<AbschnittZeilen> zeilen(int abschnittId);
    Ergebnis<AbschnittWerte> werteLesen(int abschnittId);

    Ergebnis<void> anlegen(const typGsgkAbschnittStruc &rec);
    Ergebnis<void> aendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen);
    Ergebnis<void> entfernen(int abschnittId, GeladeneVersion geladen);
    Ergebnis<void> werteKopieren(int quelleId, int zielId, GeladeneVersion zielGeladen);
    Ergebnis<void> archivSetzen(int abschnittId, int archiv, GeladeneVersion geladen);
    Ergebnis<void> archivGewaesserLoeschen(const QString &gewNr, int archiv, const std::optional<QHash<int, int>> &geladen);
    Ergebnis<int> klonen(int quelleId);
    Ergebnis<int> inArchivKopieren(const QList<int> &ids, int archiv, const QHash<int, int> &geladen);

    // The values go through werteErsetzen (one list each), inside the save's transaction.
    using WerteErsetzen = std::function<Ergebnis<void>(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &)>;
    Ergebnis<int> speichern(int abschnittId, GeladeneVersion geladen, AbschnittAuswertung &auswertung,
                            const QString &ergaenzPot, int potential, const WerteErsetzen &werteErsetzen);

    // The single-value and result writes neither start nor end a transaction
    // and leave the connection as it is: they run inside the caller's.
    Ergebnis<void> sulgLoeschen(int gewPartId, int typId);
    Ergebnis<void> sulgEinfuegen(const typGsgkSulgZeile &zeile);
    Ergebnis<void> sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen);
    Ergebnis<void> ergebnisseSpeichern(int abschnittId, const typAbschnittErgebnisse &e, const QString &ergaenzPot,
                                       int potential);

    Ergebnis<std::vector<typGsgkSulgGelesen>> sulgZeilen(int gewPartId);
    Ergebnis<std::vector<typGsgkSulgGelesen>> sulgZeilenFuerGewaesser(const QString &gewNr, int histKey);
    Ergebnis<int> neueId();
    Ergebnis<int> version(int abschnittId, bool sperren);

    Ergebnis<void> zeilenKopieren(const QString &quelle, const QString &ziel, const QString &schluesselSpalte,
                                  const QVariant &neuerSchluessel, const QString &selectText,
                                  const QHash<QString, QVariant> &selectParameter);

private:
    Database &m_db;
    SqlQuery gskSelectGewPartsQuery;
    SqlQuery gskAbschnittZeileSelectQuery;  // one row of the section list
    SqlQuery QueryUebersicht;
    SqlQuery gskUebersichtZeileSelectQuery; // one row of the overview
    SqlQuery gskQuerySelectUsedHistKey;
    SqlQuery gskGewAbschnittINSERTQuery;
    SqlQuery gskGewAbschnittUPDATEQuery;
    SqlQuery gskGewAbschArchivUpdateQuery;
    SqlQuery gskAbschnittDeleteQuery;
    SqlQuery gskArchivAbschnittDeleteQuery;  // one listed section of a water body's archive, as listed
    SqlQuery gskArchivAbschnittCountQuery;   // the sections of a water body's archive
    SqlQuery gskArchivGewDeleteQuery;        // all of them
    SqlQuery gskAbschnittIdSelectQuery;      // P_GETGEWPARTGEN
    SqlQuery gskAbschnittVersionSelectQuery; // row version of one section
    SqlQuery gskAbschnittVersionLockQuery;   // the same, locking the row
    SqlQuery UpdateWerteQuery;               // the result columns of one section
    SqlQuery gskGewAbschDatenSelectQuery;
    SqlQuery gskDeleteSulgByGewPartTypIdQuery;
    SqlQuery gskSulgINSERTQuery;
    SqlQuery gskSulgAbschnittDeleteQuery;    // all single values of one section
    SqlQuery gskSulgAbschnittSelectQuery;    // the same, read
    SqlQuery gskSulgGewaesserSelectQuery;    // all single values of a water body's version

    // Inside a transaction: locks the row (even without a check: two writes of
    // one section cannot interleave) and compares its version with the loaded one.
    Ergebnis<void> standPruefen(int abschnittId, GeladeneVersion geladen);
    int versionLesen(int abschnittId, bool sperren);
    int neueIdLesen();
    std::vector<typGsgkSulgGelesen> sulgZeilenLesen(int gewPartId);
    void kopieAnlegen(int quelleId, int neuId);
    // Copies rows from one table into another (throws DbError).
    void zeilenKopierenIntern(const QString &quelle, const QString &ziel, const QString &schluesselSpalte,
                              const QVariant &neuerSchluessel, const QString &selectText,
                              const QHash<QString, QVariant> &selectParameter);
    // The section part of the header record as the statement's parameters.
    static void strucSetzen(const typGsgkAbschnittStruc &rec, SqlQuery &query);
};
