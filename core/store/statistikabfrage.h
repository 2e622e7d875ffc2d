#pragma once

#include "core/assessment/klassenstatistik.h"
#include "core/store/ergebnis.h"

#include <QStringList>
#include <functional>

class Database;
class TRAVODB_DataModule;

// The read of the class statistics: the stored overall, main-parameter and
// zone results of the sections of one version, nothing evaluated.
class StatistikAbfrage
{
public:
    // False from the callback stops the read (cancelled); lesen() then returns false.
    using Zeile = std::function<bool(const StatistikAbschnitt &abschnitt)>;

    explicit StatistikAbfrage(TRAVODB_DataModule &dm);
    explicit StatistikAbfrage(Database &db) : m_db(db) {}

    // Sections of the water bodies (every one for an empty list) in one
    // version (negative key: current data), in no particular order (a sort
    // of the whole database would cost more than the counting); the whole
    // database in one statement.
    Ergebnis<bool> lesen(const QStringList &gewNrs, int histKey, const Zeile &zeile);

private:
    Database &m_db;
};
