/*
 * Builds the export record of every section of one version. One query lists the sections with
 * their header columns, and one call reads the single values of the whole water body, which
 * WerteJeAbschnitt splits by section id. For each section an AbschnittAuswertung loads its own
 * rows. Values 1 to 8 then come from header columns and values 21 to 50 from the evaluation
 * through the kListenWerte table, and the finished record goes to the caller's procedure. Values
 * that no step fills stay -1.
 */
#include "core/store/abschnittliste.h"

#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/wertejeabschnitt.h"
#include "core/store/dbfehler.h"
#include "core/store/exportqueries.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/speicherintern.h"

namespace {

// A NULL column counts as 0.0, not as the -1 that marks values never filled.
double spaltenWert(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Where values 21 to 50 of the section record come from.
enum class Quelle { Mitte, Links, Rechts, MaxLinks, MaxRechts, DritterLinks, DritterRechts };

// Ties one record value k (1-based) to the list type it is read from and to the side or statistic
// of that list that is taken.
struct Zuordnung
{
    int k;
    int typ; // list type; main parameter for the third-list values
    Quelle quelle;
};

// Each entry writes werte[k - 1], and one type can feed two values from different sides, e.g. {40,
// 510, Links} and {41, 510, Rechts}. Values 9 to 20 have no entry and keep their -1.
constexpr Zuordnung kListenWerte[] = {
    {21, 110, Quelle::Mitte},  {22, 120, Quelle::Mitte},       {23, 130, Quelle::Mitte},
    {24, 140, Quelle::Mitte},  {25, 250, Quelle::Mitte},       {26, 260, Quelle::Mitte},
    {27, 240, Quelle::Mitte},  {28, 210, Quelle::Mitte},       {29, 220, Quelle::Mitte},
    {30, 230, Quelle::Mitte},  {31, 410, Quelle::Mitte},       {32, 430, Quelle::Mitte},
    {33, 440, Quelle::Mitte},  {34, 420, Quelle::Mitte},       {35, 310, Quelle::Mitte},
    {36, 320, Quelle::Mitte},  {37, 330, Quelle::Mitte},       {38, 340, Quelle::Mitte},
    {39, 350, Quelle::Mitte},  {40, 510, Quelle::Links},       {41, 510, Quelle::Rechts},
    {42, 530, Quelle::Mitte},  {43, 5, Quelle::DritterLinks},  {44, 5, Quelle::DritterRechts},
    {45, 620, Quelle::Links},  {46, 620, Quelle::Rechts},      {47, 610, Quelle::Links},
    {48, 610, Quelle::Rechts}, {49, 630, Quelle::MaxLinks},    {50, 630, Quelle::MaxRechts},
};

// The two third-list cases read the type's HP result rather than a list, so they return before
// liste is fetched; the switch's default is left only for those two, which never reach it.
double listenWert(const AbschnittAuswertung &auswertung, const Zuordnung &z)
{
    if (z.quelle == Quelle::DritterLinks)
        return auswertung.hpErgebnis(z.typ).dritterLinks;
    if (z.quelle == Quelle::DritterRechts)
        return auswertung.hpErgebnis(z.typ).dritterRechts;
    const clAbschnWertFooList *liste = auswertung.liste(z.typ);
    switch (z.quelle) {
    case Quelle::Mitte: return liste->ergebnisMitte();
    case Quelle::Links: return liste->ergebnisLinks();
    case Quelle::Rechts: return liste->ergebnisRechts();
    case Quelle::MaxLinks: return liste->statistik().maxL;
    case Quelle::MaxRechts: return liste->statistik().maxR;
    default: return -1.0;
    }
}

} // namespace

// The single values of all sections come with one query and are split by
// section, so each section reads only its own rows.
Ergebnis<void> AbschnitteAuflisten(TRAVODB_DataModule &dm, const QString &gewNr, int histKey, TStrgAbschnittProc proc)
{
    // Failures of the inner data-module calls are rethrown by wertOderWerfen, so any of them ends
    // the whole listing and comes back as this call's result.
    return abgefangen(dm.datenbank(), [&]() -> Ergebnis<void> {
        ExportQueries abfragen(dm.datenbank());
        const DataSet abschnitte = abfragen.abschnitte(gewNr, histKey);
        // With no section the catalogues and single values are never loaded and proc is never
        // called.
        if (abschnitte.isEmpty())
            return {};

        // The catalogues are loaded once and the one evaluation object is reused for every
        // section.
        AbschnittAuswertung auswertung(wertOderWerfen(dm.AlleKatalogeLaden()));
        const std::vector<typGsgkSulgGelesen> alleWerte = wertOderWerfen(dm.SulgZeilenFuerGewaesser(gewNr, histKey));
        // Built once from all rows of the water body; holen below hands out one section's share of
        // them.
        const WerteJeAbschnitt werteJeAbschnitt(alleWerte);

        const int cId = abschnitte.fieldIndex(QStringLiteral("ID"));
        const int cVon = abschnitte.fieldIndex(QStringLiteral("VONSTATION"));
        const int cBis = abschnitte.fieldIndex(QStringLiteral("BISSTATION"));
        // Values 1 to 8 in record order.
        const int spalten[8] = {abschnitte.fieldIndex(QStringLiteral("UMFELDLINKS")),
                                abschnitte.fieldIndex(QStringLiteral("HP5L")),
                                abschnitte.fieldIndex(QStringLiteral("LAUFENTW")),
                                abschnitte.fieldIndex(QStringLiteral("SOHLE")),
                                abschnitte.fieldIndex(QStringLiteral("LAENGSPROFIL")),
                                abschnitte.fieldIndex(QStringLiteral("QUERPROFIL")),
                                abschnitte.fieldIndex(QStringLiteral("HP5R")),
                                abschnitte.fieldIndex(QStringLiteral("UMFELDRECHTS"))};

        // One vector is handed to holen for every section instead of a new one per row.
        std::vector<typGsgkSulgGelesen> eigene;
        for (const DataSet::Row &row : abschnitte.rows()) {
            typGsgkAbschnittWerte rec;
            rec.art = 1;
            rec.vonStation = -1;
            rec.bisStation = -1;
            // Index access: the record is packed, a reference to a value would be misaligned.
            for (std::size_t k = 0; k < typGsgkAbschnittWerte::anzahlWerte; ++k)
                rec.werte[k] = -1.0;

            // The section id is both the key for holen and the section the evaluation loads.
            const int id = row[size_t(cId)].toInt();
            werteJeAbschnitt.holen(id, eigene);
            // Must come before the kListenWerte loop, since listenWert reads whatever section the
            // evaluation loaded last.
            auswertung.AbschnittLaden(id, eigene);

            rec.vonStation = row[size_t(cVon)].toInt();
            rec.bisStation = row[size_t(cBis)].toInt();
            // spalten is in record order, so spalten[0] fills werte[0], which is value 1.
            for (int k = 0; k < 8; ++k)
                rec.werte[k] = spaltenWert(row[size_t(spalten[k])]);
            for (const Zuordnung &z : kListenWerte)
                rec.werte[z.k - 1] = listenWert(auswertung, z);
            // Without a proc the sections are still loaded and evaluated, but nothing is handed
            // on.
            if (proc)
                proc(rec);
        }
        return {};
    });
}
