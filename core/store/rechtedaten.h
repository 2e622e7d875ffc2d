#pragma once

#include "core/db/sqlquery.h"
#include "core/store/ravodb_datamodule.h"

// The rights table: a user's row, a new row, the user's own empty row and the
// editors. Inside the store; the layers above call TRAVODB_DataModule.
class RechteDaten
{
public:
    explicit RechteDaten(Database &db);

    void sqlVorbereiten();

    Ergebnis<QStringList> lesen(const QString &name);
    Ergebnis<void> anlegen(const QString &name, const QStringList &werte);
    Ergebnis<void> eigeneAnlegen(const QString &name);
    Ergebnis<QStringList> bearbeiter();
    static const QStringList &spalten();

private:
    Database &m_db;
    SqlQuery RAVORechteSelectQuery;
    SqlQuery RAVORechteInsertQuery;
    SqlQuery gskRechteEigeneInsertQuery;     // P_RECHTE_ANLEGEN
    SqlQuery gskRechteBearbeiterSelectQuery; // the names with W_GEWRECHTE
};
