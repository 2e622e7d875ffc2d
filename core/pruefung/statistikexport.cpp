/*
 * Writes a class statistics result into an xlsx workbook through libxlsxwriter. Mappe owns the
 * workbook handle and four number formats and offers typed cell writers.
 * StatistikArbeitsmappeSchreiben fills the sheet Statistik, then Diagramme with the cells that the
 * native charts refer to, and adds Vergleich only when the result carries a comparison key. Charts
 * refer to cells by sheet name and row range, so each chart is built after its rows are written
 * and uses the same row bounds. Nothing reaches the disk before Mappe::schliessen at the end.
 */
#include "core/pruefung/statistikexport.h"

#include "core/assessment/gsk_scale.h"
#include "core/pruefung/vergleich.h"

#include <QFile>

#include <xlsxwriter.h>

#include <array>
#include <map>
#include <vector>

namespace {

// Packs the three 0–255 channels into libxlsxwriter's 0xRRGGBB colour; e.g. {198, 239, 206} gives
// 0xC6EFCE.
lxw_color_t farbe(const RgbColor &c)
{
    return lxw_color_t((c.red << 16) | (c.green << 8) | c.blue);
}

// Order of the class columns: 1 … 7, then without result.
constexpr std::array<int, 8> kKlassen = {1, 2, 3, 4, 5, 6, 7, 0};

// Owns one workbook. workbook_new may return null, so callers must check mappe() before writing,
// and the formats exist only when it did not. Copying is deleted so that the handle is closed
// once.
class Mappe
{
public:
    explicit Mappe(const QString &datei) : m_mappe(workbook_new(QFile::encodeName(datei).constData()))
    {
        if (!m_mappe)
            return;
        m_fett = workbook_add_format(m_mappe);
        format_set_bold(m_fett);
        m_km = workbook_add_format(m_mappe);
        format_set_num_format(m_km, "0.000");
        m_prozent = workbook_add_format(m_mappe);
        format_set_num_format(m_prozent, "0.0");
        m_index = workbook_add_format(m_mappe);
        format_set_num_format(m_index, "0.00");
    }
    // After schliessen m_mappe is null, so the workbook is not closed a second time here.
    ~Mappe()
    {
        if (m_mappe)
            workbook_close(m_mappe);
    }
    Mappe(const Mappe &) = delete;
    Mappe &operator=(const Mappe &) = delete;

    lxw_workbook *mappe() const { return m_mappe; }
    lxw_worksheet *blatt(const char *name) { return workbook_add_worksheet(m_mappe, name); }
    // Row z and column s are zero-based. Without fett the format is null, which leaves the cell in
    // the default style.
    void text(lxw_worksheet *b, int z, int s, const QString &t, bool fett = false)
    {
        worksheet_write_string(b, lxw_row_t(z), lxw_col_t(s), t.toUtf8().constData(), fett ? m_fett : nullptr);
    }
    // Metres are stored as kilometres and shown with three decimals; e.g. 1234 m is stored as
    // 1.234.
    void km(lxw_worksheet *b, int z, int s, long long meter)
    {
        worksheet_write_number(b, lxw_row_t(z), lxw_col_t(s), double(meter) / 1000.0, m_km);
    }
    void prozent(lxw_worksheet *b, int z, int s, double p)
    {
        worksheet_write_number(b, lxw_row_t(z), lxw_col_t(s), p, m_prozent);
    }
    void zahl(lxw_worksheet *b, int z, int s, double v) { worksheet_write_number(b, lxw_row_t(z), lxw_col_t(s), v, nullptr); }
    // Values of 0 or below leave the cell empty instead of showing a zero index.
    void index(lxw_worksheet *b, int z, int s, double v)
    {
        if (v > 0)
            worksheet_write_number(b, lxw_row_t(z), lxw_col_t(s), v, m_index);
    }

    // Writes the file and must be the last call, because the handle is cleared afterwards. On
    // failure the libxlsxwriter error text is appended to the German message.
    bool schliessen(const QString &datei, QString *fehler)
    {
        const lxw_error e = workbook_close(m_mappe);
        m_mappe = nullptr;
        if (e == LXW_NO_ERROR)
            return true;
        if (fehler)
            *fehler = QStringLiteral("Die Datei ") + datei + QStringLiteral(" kann nicht geschrieben werden: ")
                + QString::fromUtf8(lxw_strerror(e));
        return false;
    }

private:
    lxw_workbook *m_mappe = nullptr;
    lxw_format *m_fett = nullptr;
    lxw_format *m_km = nullptr;
    lxw_format *m_prozent = nullptr;
    lxw_format *m_index = nullptr;
};

// A stacked bar chart in percent: one series per class over the rows
// erste … letzte of the sheet, the categories in column 0, the shares of
// class kKlassen[i] in column ersteSpalte + i.
lxw_chart *anteilsDiagramm(lxw_workbook *mappe, const char *blatt, int erste, int letzte, int ersteSpalte,
                           const QString &titel)
{
    // Percent-stacked bars scale each category to 100 %, so each bar shows the relative shares of
    // the eight class cells in its row.
    lxw_chart *d = workbook_add_chart(mappe, LXW_CHART_BAR_STACKED_PERCENT);
    for (size_t i = 0; i < kKlassen.size(); ++i) {
        lxw_chart_series *s = chart_add_series(d, nullptr, nullptr);
        chart_series_set_categories(s, blatt, lxw_row_t(erste), 0, lxw_row_t(letzte), 0);
        chart_series_set_values(s, blatt, lxw_row_t(erste), lxw_col_t(ersteSpalte + int(i)), lxw_row_t(letzte),
                                lxw_col_t(ersteSpalte + int(i)));
        chart_series_set_name(s, statistikKlassenText(kKlassen[i]).toUtf8().constData());
        lxw_chart_fill fuellung{};
        fuellung.color = farbe(statistikFarbe(kKlassen[i]));
        chart_series_set_fill(s, &fuellung);
        lxw_chart_line rand{};
        rand.color = 0x808080;
        rand.width = 0.5;
        chart_series_set_line(s, &rand);
    }
    chart_title_set_name(d, titel.toUtf8().constData());
    chart_legend_set_position(d, LXW_CHART_LEGEND_BOTTOM);
    // Top to bottom in the order of the table.
    chart_axis_set_reverse(d->y_axis);
    chart_set_series_gap(d, 40);
    return d;
}

// Dereferences e.vergleichKey, so it is called only when that is set. The rows pair e.zeilen with
// e.uebergaenge by index, up to the shorter of the two, followed by the whole set. Below them
// comes the transition matrix of the whole set in km.
void vergleichSchreiben(Mappe &m, const StatistikErgebnis &e, const QString &titel)
{
    lxw_worksheet *b = m.blatt("Vergleich");
    m.text(b, 0, 0, titel + QStringLiteral(" – Vergleich mit ") + versionText(*e.vergleichKey), true);
    m.text(b, 1, 0, QStringLiteral("Gesamtbewertung; Längen der Abschnitte von %1 in km").arg(versionText(e.histKey)));
    const QStringList kopf{QStringLiteral("Gruppe"),        QStringLiteral("besser"),     QStringLiteral("unverändert"),
                           QStringLiteral("schlechter"),    QStringLiteral("nicht vergleichbar"),
                           QStringLiteral("nur vorher"),    QStringLiteral("nur nachher")};
    for (int s = 0; s < kopf.size(); ++s)
        m.text(b, 3, s, kopf[s], true);
    int z = 4;
    const auto zeile = [&](const QString &name, const KlassenUebergang &u) {
        m.text(b, z, 0, name);
        int s = 1;
        for (long long v : {u.besser, u.unveraendert, u.schlechter, u.nichtVergleichbar, u.nurVorher, u.nurNachher})
            m.km(b, z, s++, v);
        ++z;
    };
    for (size_t i = 0; i < e.zeilen.size() && i < e.uebergaenge.size(); ++i)
        zeile(e.zeilen[i].name, e.uebergaenge[i]);
    zeile(e.summe.name, e.uebergangSumme);

    z += 1;
    m.text(b, z++, 0, QStringLiteral("Klassenübergänge in km (Zeile: vorher, Spalte: nachher)"), true);
    for (size_t i = 0; i < kKlassen.size(); ++i)
        m.text(b, z, int(i) + 1, statistikKlassenText(kKlassen[i]), true);
    ++z;
    for (int v : kKlassen) {
        m.text(b, z, 0, statistikKlassenText(v), true);
        for (size_t i = 0; i < kKlassen.size(); ++i)
            m.km(b, z, int(i) + 1, e.uebergangSumme.meter[size_t(v)][size_t(kKlassen[i])]);
        ++z;
    }
    worksheet_set_column(b, 0, 0, 22, nullptr);
    worksheet_set_column(b, 1, 8, 14, nullptr);
}

} // namespace

bool StatistikArbeitsmappeSchreiben(const QString &datei, const QString &titel, const StatistikErgebnis &e, QString *fehler)
{
    Mappe m(datei);
    if (!m.mappe()) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei ") + datei + QStringLiteral(" kann nicht angelegt werden.");
        return false;
    }
    // The row list is the groups in order followed by the whole set. Comparing pointers with
    // &e.summe marks that last row bold.
    std::vector<const StatistikZeile *> zeilen;
    for (const StatistikZeile &z : e.zeilen)
        zeilen.push_back(&z);
    zeilen.push_back(&e.summe);

    lxw_worksheet *t = m.blatt("Statistik");
    m.text(t, 0, 0, titel, true);
    QStringList kopf{QStringLiteral("Gruppe"), QStringLiteral("Wert"), QStringLiteral("Länge km"), QStringLiteral("Abschnitte")};
    for (int k : kKlassen)
        kopf << statistikKlassenText(k) + QStringLiteral(" km");
    for (int k : kKlassen)
        kopf << statistikKlassenText(k) + QStringLiteral(" %");
    kopf << QStringLiteral("mittlerer Index") << QStringLiteral("veraltet");
    for (int s = 0; s < kopf.size(); ++s)
        m.text(t, 2, s, kopf[s], true);
    int z = 3;
    for (const StatistikZeile *r : zeilen) {
        // Each result row gives StatistikGroesse::kAnzahl lines, one per value. Columns are 0
        // name, 1 value, 2 length, 3 sections, 4–11 km per class, 12–19 percent per class (both in
        // kKlassen order), 20 mean index and 21 stale sections.
        for (int g = 0; g < StatistikGroesse::kAnzahl; ++g, ++z) {
            const KlassenVerteilung &v = r->groessen[size_t(g)];
            m.text(t, z, 0, r->name, r == &e.summe);
            m.text(t, z, 1, StatistikGroesse::name(g));
            // Length and section count belong to the whole row, so they repeat on each of its
            // value lines.
            m.km(t, z, 2, r->meter);
            m.zahl(t, z, 3, r->abschnitte);
            for (size_t i = 0; i < kKlassen.size(); ++i) {
                m.km(t, z, 4 + int(i), v.meter[size_t(kKlassen[i])]);
                m.prozent(t, z, 12 + int(i), v.anteil(kKlassen[i]));
            }
            m.index(t, z, 20, v.mittlererIndex());
            m.zahl(t, z, 21, double(r->veraltet.size()));
        }
    }
    worksheet_set_column(t, 0, 1, 22, nullptr);
    worksheet_set_column(t, 2, 21, 12, nullptr);
    // Keeps the title and header rows 0–2 and the name and value columns in view while scrolling.
    worksheet_freeze_panes(t, 3, 2);

    // The charts' cells: shares of the overall value per row, metres per class
    // of the whole set, shares per value of the whole set.
    lxw_worksheet *d = m.blatt("Diagramme");
    m.text(d, 0, 0, QStringLiteral("Gesamtbewertung: Anteile an der Länge in %"), true);
    for (size_t i = 0; i < kKlassen.size(); ++i)
        m.text(d, 1, 1 + int(i), statistikKlassenText(kKlassen[i]), true);
    int r = 2;
    for (const StatistikZeile *zeile : zeilen) {
        m.text(d, r, 0, zeile->name);
        for (size_t i = 0; i < kKlassen.size(); ++i)
            m.prozent(d, r, 1 + int(i), zeile->groessen[0].anteil(kKlassen[i]));
        ++r;
    }
    // This is the row of the whole set and the last row of the first chart's range.
    const int letzteGruppe = r - 1;
    lxw_chart *c1 = anteilsDiagramm(m.mappe(), "Diagramme", 2, letzteGruppe, 1,
                                    QStringLiteral("Anteile der Klassen an der Länge (Gesamtbewertung)"));
    // The chart is anchored at column 10, to the right of the eight class columns.
    worksheet_insert_chart_opt(d, 0, 10, c1, nullptr);

    r += 1;
    // Layout with three groups: the share rows are 2–5, so kmKopf is 7, the class rows are 8–15
    // and r ends at 16. The column chart goes to row max(7, 18) = 18 and the last chart to row 36.
    const int kmKopf = r;
    m.text(d, r++, 0, QStringLiteral("%1: Länge je Klasse in km (Gesamtbewertung)").arg(e.summe.name), true);
    const int ersteKlasse = r;
    for (int k : kKlassen) {
        m.text(d, r, 0, statistikKlassenText(k));
        m.km(d, r, 1, e.summe.groessen[0].meter[size_t(k)]);
        ++r;
    }
    lxw_chart *c2 = workbook_add_chart(m.mappe(), LXW_CHART_COLUMN);
    lxw_chart_series *s2 = chart_add_series(c2, nullptr, nullptr);
    chart_series_set_categories(s2, "Diagramme", lxw_row_t(ersteKlasse), 0, lxw_row_t(r - 1), 0);
    chart_series_set_values(s2, "Diagramme", lxw_row_t(ersteKlasse), 1, lxw_row_t(r - 1), 1);
    chart_series_set_name(s2, "km");
    std::array<lxw_chart_fill, 8> fuellungen{};
    std::array<lxw_chart_point, 8> punkte{};
    // chart_series_set_points reads the point list until a null pointer. The pointer array
    // therefore has one more slot than there are classes, and that last slot stays null.
    std::array<lxw_chart_point *, 9> punktZeiger{};
    for (size_t i = 0; i < kKlassen.size(); ++i) {
        fuellungen[i].color = farbe(statistikFarbe(kKlassen[i]));
        punkte[i].fill = &fuellungen[i];
        punktZeiger[i] = &punkte[i];
    }
    chart_series_set_points(s2, punktZeiger.data());
    chart_title_set_name(c2, QStringLiteral("Klassenverteilung: %1").arg(e.summe.name).toUtf8().constData());
    chart_axis_set_name(c2->y_axis, "km");
    chart_legend_set_position(c2, LXW_CHART_LEGEND_NONE);
    // The chart starts at row 18 at the earliest, below the first chart's anchor at the top, and
    // moves lower when the share table reaches further down.
    worksheet_insert_chart_opt(d, lxw_row_t(std::max(kmKopf, 18)), 10, c2, nullptr);

    r += 1;
    m.text(d, r++, 0, QStringLiteral("%1: Anteile je Wert in %").arg(e.summe.name), true);
    for (size_t i = 0; i < kKlassen.size(); ++i)
        m.text(d, r, 1 + int(i), statistikKlassenText(kKlassen[i]), true);
    ++r;
    const int ersterWert = r;
    // One row per value of the whole set, the same values as in the Statistik sheet.
    for (int g = 0; g < StatistikGroesse::kAnzahl; ++g, ++r) {
        m.text(d, r, 0, StatistikGroesse::name(g));
        for (size_t i = 0; i < kKlassen.size(); ++i)
            m.prozent(d, r, 1 + int(i), e.summe.groessen[size_t(g)].anteil(kKlassen[i]));
    }
    lxw_chart *c3 = anteilsDiagramm(m.mappe(), "Diagramme", ersterWert, r - 1, 1,
                                    QStringLiteral("Anteile der Klassen je Hauptparameter und Zone: %1").arg(e.summe.name));
    worksheet_insert_chart_opt(d, lxw_row_t(std::max(kmKopf, 18) + 18), 10, c3, nullptr);
    worksheet_set_column(d, 0, 0, 24, nullptr);
    worksheet_set_column(d, 1, 8, 12, nullptr);

    if (e.vergleichKey)
        vergleichSchreiben(m, e, titel);
    // Closing writes all sheets and charts at once, so a write failure is only reported here.
    return m.schliessen(datei, fehler);
}
