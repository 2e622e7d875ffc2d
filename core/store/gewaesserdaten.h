#pragma once

#include "core/db/sqlquery.h"
#include "core/store/ravodb_datamodule.h"

// The water body as the data module reads and writes it: its list and row,
// header and main data, renumbering and deleting, and its row version. Inside
// the store; the layers above call TRAVODB_DataModule.
class GewaesserDaten
{
public:
    explicit GewaesserDaten(Database &db);

    void sqlVorbereiten();

    Ergebnis<Tabelle> liste();
    Ergebnis<Tabelle> zeile(const QString &gewNr);

    Ergebnis<void> anlegen(const typGsgkAbschnittStruc &rec);
    Ergebnis<void> aendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen);
    Ergebnis<int> hauptDatenSchreiben(const QString &gewNr, const typGewaesserHauptDaten &daten, GeladeneVersion geladen);
    Ergebnis<void> umbenennen(const QString &altNr, const QString &neuNr, GeladeneVersion geladen);
    Ergebnis<void> entfernen(const QString &gewNr, GeladeneVersion geladen);
    // Empty when nothing refers to the water body, else why it cannot go.
    Ergebnis<QString> belegung(const QString &gewNr);
    Ergebnis<int> version(const QString &gewNr, bool sperren);

private:
    Database &m_db;
    SqlQuery gskSelectGewQuery;
    SqlQuery gskGewZeileSelectQuery;        // one row of the water-body list
    SqlQuery gskGewINSERTQuery;
    SqlQuery gskGewUPDATEQuery;
    SqlQuery gskGewTypUPDATEQuery;
    SqlQuery gskGewNrUpdateQuery;           // renumbers the water body ...
    SqlQuery gskAbschnittGewNrUpdateQuery;  // ... its sections ...
    SqlQuery gskObjektGewNrUpdateQuery;     // ... and its objects
    SqlQuery gskGewDeleteQuery;
    SqlQuery gskGewBelegungSelectQuery;     // sections of every version and objects of one water number
    SqlQuery gskGewVersionSelectQuery;      // row version of one water body
    SqlQuery gskGewVersionLockQuery;        // the same, locking the row

    // Inside a transaction: the row locked and as loaded, else why not.
    Ergebnis<void> standPruefen(const QString &gewNr, GeladeneVersion geladen);
    int versionLesen(const QString &gewNr, bool sperren);
    QString belegungLesen(const QString &gewNr);
    // The water-body part of the header record as the statement's parameters.
    static void strucSetzen(const typGsgkAbschnittStruc &rec, SqlQuery &query);
};
