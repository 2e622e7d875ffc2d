#pragma once

#include "core/store/ergebnis.h"

#include <QString>
#include <optional>
#include <set>
#include <vector>

class TRAVODB_DataModule;

// What the acceptance check can find, in the order a report lists the kinds.
enum class BefundArt {
    EinzelparameterOhneEintrag,
    HauptparameterOhneErgebnis,
    GesamtOhneErgebnis,
    ProzentUnter100,
    ProzentUeber100,
    AnzahlUeberGrenze,
    Ueberlappung,
    Luecke,
    Rueckwaerts,
    AusserhalbGewaesser,
    GleicheStationen,
    ErgebnisVeraltet,
    OhneErhebungsdatum,
    OhneFotos,
};

constexpr int kBefundArten = int(BefundArt::OhneFotos) + 1;

// Short German name of a kind ("Einzelparameter ohne Eintrag").
QString befundArtText(BefundArt art);

// One finding: where (water body, section with its stations), which
// parameter, and a German sentence.
struct Befund
{
    BefundArt art = BefundArt::EinzelparameterOhneEintrag;
    QString gewNr;
    int abschnittId = 0;
    int von = 0;
    int bis = 0;
    int typId = 0;          // single parameter or list, 0 for none
    int hauptparameter = 0; // 1 … 6, 7 for the overall value, 0 for none
    QString parameter;      // "5.1 Ufer- u. Böschungsbewuchs", "HP5 Uferstruktur", "Gesamtbewertung"
    QString text;

    // Where a workbench goes for it: the list's type number, for a main
    // parameter its page (n × 100), otherwise 0 (the section itself).
    int zielTypId() const;
};

struct PruefOptionen
{
    QString gewNr;                  // empty: every water body
    int histKey = -1;               // negative: current data
    std::optional<std::set<int>> auswahl; // only these sections (of the water body)
    bool ohneFotosMelden = false;   // sections without photos are a finding
};

struct PruefErgebnis
{
    std::vector<Befund> befunde;
    int gewaesser = 0;
    int abschnitte = 0;
};

// The acceptance check of a delivered survey. Evaluates every section with
// the program's own evaluation; reads through the store, writes nothing.
class Pruefung
{
public:
    explicit Pruefung(TRAVODB_DataModule &dm) : m_dm(dm) {}
    Ergebnis<PruefErgebnis> pruefen(const PruefOptionen &optionen);

private:
    TRAVODB_DataModule &m_dm;
};
