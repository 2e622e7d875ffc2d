#pragma once

#include <QString>
#include <optional>
#include <vector>

// Plain records exchanged between the data module and the value lists.

// One stored single value (GSKDATENSULG), as written: seven 32-bit integers.
struct typGsgkSulgZeile
{
    int GEWPARTID = 0;
    int TYPID = 0;
    int TEMPLATEID = 0;
    int WERT_L = 0;
    int WERT_M = 0;
    int WERT_R = 0;
    int KEINEDATEN = 0;
};

// One stored single value as read: the values may be empty (NULL).
struct typGsgkSulgGelesen
{
    int GEWPARTID = 0;
    int TYPID = 0;
    int TEMPLATEID = 0;
    std::optional<int> WERT_L;
    std::optional<int> WERT_M;
    std::optional<int> WERT_R;
    std::optional<int> KEINEDATEN;
};

// Definition of one single parameter (GSKGLOBALID row).
struct typGsgkTypRecord
{
    int ID = 0;
    QString KURZTEXT;
    int ANZ = 0;
    int ART = 0;
    int LMR = 0;
    int MATH = 0;
    int ABW = 0;
};

// One answer option (GSKTEMPLATE row) in the column order of the option query.
struct typGsgkKatalogZeile
{
    std::optional<int> KEINEDATEN;
    std::optional<int> WERT_L;
    std::optional<int> WERT_M;
    std::optional<int> WERT_R;
    int VORGABE = 0;
    QString BESCHREIBUNG;
    int UNIQUEID = 0;
    std::optional<int> GESPERRT;
    int ID = 0;
    int TYPID = 0;
};

// Everything a value list needs from the catalogue for one type number.
struct typGsgkTypKatalog
{
    typGsgkTypRecord typ;
    std::vector<typGsgkKatalogZeile> zeilen;
};

// Writes the stored single values of one section and type number. The
// implementation replaces all rows of that pair in one transaction: either
// every row is written or the stored rows stay as they were.
class SulgSchreiber
{
public:
    virtual ~SulgSchreiber() = default;
    virtual bool sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen) = 0;
};
