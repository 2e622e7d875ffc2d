#pragma once

#include <array>
#include <span>

// Statistics of one value list: only non-zero values count; the row
// "SCHÄDLICHE UMFELDSTRUKTUR" is kept apart in schadL / schadR.
struct typWertStatistik
{
    bool hatDaten = false;
    double maxL = 0;
    double mittelL = 0;
    double minM = 0;
    double maxM = 0;
    double mittelM = 0;
    double maxR = 0;
    double mittelR = 0;
    double summeL = 0;
    double summeM = 0;
    double summeR = 0;
    // Sums over the rows whose VORGABE is greater than 0.
    double summePosL = 0;
    double summePosM = 0;
    double summePosR = 0;
    // Sums of value / 100 × VORGABE.
    double gewichtetL = 0;
    double gewichtetM = 0;
    double gewichtetR = 0;
    double anzahlL = 0;
    double anzahlM = 0;
    double anzahlR = 0;
    double schadL = 0;
    double schadR = 0;
};

// Result of one main parameter. dritterLinks / dritterRechts: HP5 and HP6
// only, what the optional third list contributes, computed back.
struct typHPErgebnis
{
    double links = 0;
    double mitte = 0;
    double rechts = 0;
    double dritterLinks = 0;
    double dritterRechts = 0;
};

// The statistics handed to a rule, in the rule's list order.
using typHPListen = std::array<typWertStatistik, 6>;

// True when 0.99999999 ≤ v ≤ 7.000000001 (tested at extended precision);
// then v is added to summe and anzahl grows by 1.
bool WertGueltig(double v, double &summe, int &anzahl);
void WertAddieren(double &summe, int &anzahl, double v);
// a / b rounded once to a double; 0 when b is 0 or NaN.
double SicherTeilen(double a, double b);
// Mean of the valid values among werte[von..bis] (inclusive); 0 when none.
double MittelGueltig(std::span<const double> werte, int von, int bis);
// Ascending quicksort of werte[von..bis] in place, middle element as pivot.
void SortiereAufsteigend(std::span<double> werte, int von, int bis);

// Runs the rule of main parameter nummer (1 … 6) on the lists' statistics,
// given in that rule's list order:
//   1: 110, 120, 130, 140          2: 210, 220, 230, 240, 250, 260
//   3: 310, 320, 330, 340, 350     4: 410, 420, 430, 440
//   5: 510, 520, 530               6: 610, 620, 630
// Any other number gives an all-zero result.
typHPErgebnis HPBerechnen(int nummer, typHPListen listen);
