#pragma once

#include "core/assessment/evaluationobserver.h"
#include "core/assessment/gsk_records.h"
#include "core/assessment/gsk_rules.h"
#include "core/assessment/gsk_stddefs.h"

#include <array>
#include <memory>
#include <vector>

// Every value the result columns of a section row receive from the
// evaluation (ERGAENZPOT, POTENTIAL and ID come from the window).
struct typAbschnittErgebnisse
{
    double HP1 = 0;
    double HP2 = 0;
    double HP3 = 0;
    double HP4 = 0;
    double HP5 = 0;
    double HP5L = 0;
    double HP5R = 0;
    double HP6 = 0;
    double HP6L = 0;
    double HP6R = 0;
    double UFERGESAMT = 0;
    double LANDGESAMT = 0;
    double GESAMT = 0;
    double LAUFENTW = 0;
    double LAENGSPROFIL = 0;
    double QUERPROFIL = 0;
    double SOHLE = 0;
    double SOHLEGESAMT = 0;
    double UFERLINKS = 0;
    double UFERRECHTS = 0;
    double UMFELDLINKS = 0;
    double UMFELDRECHTS = 0;
    double MITTELWERT = 0;
    double MITTELWERTLINKS = 0;
    double MITTELWERTRECHTS = 0;
    double MITTELWERTUFER = 0;
    double MITTELWERTLAND = 0;
};

// Overall value of a section with its left and right variants.
struct typGesamtErgebnis
{
    double links = 0;
    double gesamt = 0;
    double rechts = 0;
};

// The 33 value lists of a section and the evaluation of its main
// parameters, zones and overall value. The state is kept until the next
// evaluation overwrites it; loading another section does not reset it.
class AbschnittAuswertung
{
public:
    static constexpr int kListenAnzahl = 33;
    // The type numbers of the lists in their fixed order.
    static const std::array<int, kListenAnzahl> &listenTypen();
    // The lists that count occurrences: 131, 141, 241, 251, 441, 531.
    static bool istZaehlListe(int typId);
    // The lists of main parameter n in the order its rule takes them.
    static std::vector<int> hpListen(int n);
    // "%0.3f -> %d" of a value and its class, locale decimal separator.
    static QString WertText(double wert);

    // kataloge: one entry per type number (matched by typ.ID, order free); a
    // missing type gets a list without catalogue rows.
    explicit AbschnittAuswertung(const std::vector<typGsgkTypKatalog> &kataloge);
    ~AbschnittAuswertung();
    AbschnittAuswertung(const AbschnittAuswertung &) = delete;
    AbschnittAuswertung &operator=(const AbschnittAuswertung &) = delete;

    // nullptr for a type number that is not one of the 33.
    clAbschnWertFooList *liste(int typId) const;
    // The lists in the fixed order.
    std::vector<clAbschnWertFooList *> listen() const;

    // Not owned; nullptr for none.
    void setObserver(EvaluationObserver *observer) { m_observer = observer; }

    // Loads the 33 lists from the section's stored rows (all types mixed;
    // rows of other sections are ignored), then GesamtAuswerten.
    void AbschnittLaden(int gewPartId, const std::vector<typGsgkSulgGelesen> &rows);

    // Main parameter n (1 … 6) from the lists' current statistics, stored
    // and shown.
    typHPErgebnis HPAuswerten(int n);
    // HP6 stored in the same way, without display.
    typHPErgebnis HP6AuswertenOhneAnzeige();
    typGesamtErgebnis GesamtAuswerten();
    typAbschnittErgebnisse AbschnittErgebnisse();

    // WerteSpeichern on every list; true when all succeeded.
    bool WerteSpeichern(SulgSchreiber &schreiber);
    bool isModified() const;

    // Evaluation state.
    const typHPErgebnis &hpErgebnis(int n) const;
    const typGesamtErgebnis &gesamtErgebnis() const { return m_gesamt; }
    double sohleGesamt() const { return m_sohleGesamt; }
    double uferGesamt() const { return m_uferGesamt; }
    double uferLinks() const { return m_uferLinks; }
    double uferRechts() const { return m_uferRechts; }
    double landGesamt() const { return m_landGesamt; }
    // The record of the last AbschnittErgebnisse.
    const typAbschnittErgebnisse &ergebnisse() const { return m_ergebnisse; }

private:
    typHPErgebnis berechnen(int n);
    void zeigeHP(int n);

    std::vector<std::unique_ptr<clAbschnWertFooList>> m_listen;
    EvaluationObserver *m_observer = nullptr;
    std::array<typHPErgebnis, 7> m_hp{}; // index 1 … 6
    typGesamtErgebnis m_gesamt;
    double m_sohleGesamt = 0;
    double m_uferGesamt = 0;
    double m_uferLinks = 0;
    double m_uferRechts = 0;
    double m_landGesamt = 0;
    typAbschnittErgebnisse m_ergebnisse;
};
