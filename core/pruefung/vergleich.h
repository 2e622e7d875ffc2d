#pragma once

#include "core/assessment/gsk_scale.h"
#include "core/store/ergebnis.h"

#include <QString>
#include <array>
#include <vector>

class TRAVODB_DataModule;

// Comparison of two versions of the sections of a water body (current data
// and an archive, or two archives). Sections are matched by their stations:
// equal stations, or an overlap of more than half the shorter section. So a
// section split in two matches both parts, two merged sections both match
// the new one. Every matched section of the later version is one row; its
// "before" values are the means of the matched earlier sections, weighted by
// their overlap with it. All results come from a fresh evaluation.
//
// The result is plain data, so that other writers (files, map layers) can
// take it as it is.

// Index values of one section or of the weighted mix of several.
struct VergleichWerte
{
    double gesamt = 0;
    std::array<double, 7> hp{}; // index 1 … 6

    int klasse() const { return int_strgindex(gesamt); }
    int hpKlasse(int n) const { return int_strgindex(hp[size_t(n)]); }
};

struct VergleichAbschnitt
{
    int id = 0;
    int von = 0;
    int bis = 0;
};

enum class Zuordnung {
    GleicheStationen, // one to one, same stations
    Verschoben,       // one to one, other stations
    Geteilt,          // one earlier section, several later ones
    Zusammengelegt,   // several earlier sections, one later one
    NeuAufgeteilt,    // several to several
};
QString zuordnungText(Zuordnung z);

enum class Aenderung { Besser, Unveraendert, Schlechter, NichtVergleichbar };
QString aenderungText(Aenderung a);

// Class steps of a change: negative better, positive worse; 0 without a
// class on either side.
int klassenSchritte(int klasseVorher, int klasseNachher);
Aenderung aenderungVon(int klasseVorher, int klasseNachher);
// The shade of a change: green shades for better (stronger with more class
// steps), red shades for worse, white for unchanged, grey when not comparable.
RgbColor aenderungsFarbe(int klasseVorher, int klasseNachher);

struct VergleichZeile
{
    QString gewNr;
    Zuordnung zuordnung = Zuordnung::GleicheStationen;
    std::vector<VergleichAbschnitt> vorher; // the matched earlier sections
    VergleichAbschnitt nachher;
    VergleichWerte werteVorher;
    VergleichWerte werteNachher;

    int klasseVorher() const { return werteVorher.klasse(); }
    int klasseNachher() const { return werteNachher.klasse(); }
    // Index difference of the overall value (later minus earlier; negative is better).
    double differenz() const { return werteNachher.gesamt - werteVorher.gesamt; }
    Aenderung aenderung() const { return aenderungVon(klasseVorher(), klasseNachher()); }
};

struct NichtZugeordnet
{
    QString gewNr;
    VergleichAbschnitt abschnitt;
    VergleichWerte werte;
};

struct VergleichErgebnis
{
    int histKeyVorher = -1;
    int histKeyNachher = -1;
    std::vector<VergleichZeile> zeilen;
    std::vector<NichtZugeordnet> nurVorher;
    std::vector<NichtZugeordnet> nurNachher;
    int besser = 0;
    int unveraendert = 0;
    int schlechter = 0;
    int nichtVergleichbar = 0;
};

// "aktuelle Daten" for a negative key, else "Archiv <key>".
QString versionText(int histKey);

class Vergleich
{
public:
    explicit Vergleich(TRAVODB_DataModule &dm) : m_dm(dm) {}
    // gewNr empty: every water body.
    Ergebnis<VergleichErgebnis> vergleichen(const QString &gewNr, int histKeyVorher, int histKeyNachher);

private:
    TRAVODB_DataModule &m_dm;
};

struct VergleichEingabe
{
    VergleichAbschnitt abschnitt;
    VergleichWerte werte;
};

// The matching on its own: sections of one water body before and after,
// appended to ergebnis (rows, unmatched, counts).
void abschnitteZuordnen(const QString &gewNr, const std::vector<VergleichEingabe> &vorher,
                        const std::vector<VergleichEingabe> &nachher, VergleichErgebnis &ergebnis);
