#pragma once

#include "core/db/sqlquery.h"
#include "core/store/ravodb_datamodule.h"

// The catalogue of the single parameters: a parameter's definition and its
// answer options. Inside the store; the layers above call TRAVODB_DataModule.
class KatalogDaten
{
public:
    explicit KatalogDaten(Database &db);

    void sqlVorbereiten();

    Ergebnis<typGsgkTypKatalog> typKatalog(int typId);
    // The 33 catalogues in the fixed list order, for an evaluation.
    Ergebnis<std::vector<typGsgkTypKatalog>> alle();

private:
    Database &m_db;
    SqlQuery gskSelectTypIDvorgabenQuery;
    SqlQuery gskTemplVorgabeSelecrQuery;

    typGsgkTypKatalog katalogLesen(int typId);
};
