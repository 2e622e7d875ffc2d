/*
 * Writes acceptance-check findings and version comparisons as xlsx workbooks through
 * libxlsxwriter. Mappe wraps one workbook: blatt opens a sheet after applying the column widths
 * gathered for the previous one, text, zahl and index write cells while tracking each column's
 * widest entry, and schliessen applies the last sheet's widths and closes the file. Cell formats
 * are created on first use and cached by fill colour and number format, so repeated colours share
 * one format. Both exported functions write a bold header row and then one row per item, and
 * return false with a German message when the file cannot be created or written.
 */
#include "core/pruefung/pruefexport.h"

#include "core/assessment/gsk_scale.h"
#include "core/pruefung/pruefnamen.h"
#include "core/report/tabellenexport.h"

#include <QFile>
#include <QStringList>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Packs the channels as 0xRRGGBB; for example red 255, green 128, blue 0 gives 0xFF8000.
lxw_color_t farbe(const RgbColor &c)
{
    return lxw_color_t((c.red << 16) | (c.green << 8) | c.blue);
}

// One workbook with its formats; cells are written by row and column and
// the column widths follow the longest text.
class Mappe
{
public:
    explicit Mappe(const QString &datei) : m_datei(datei)
    {
        // A null workbook means the file could not be created; ok() reports this, and every other
        // method assumes it succeeded.
        m_mappe = workbook_new(QFile::encodeName(datei).constData());
        if (m_mappe) {
            m_fett = workbook_add_format(m_mappe);
            format_set_bold(m_fett);
        }
    }
    ~Mappe()
    {
        // Only when close() was never reached (an early return).
        if (m_mappe)
            workbook_close(m_mappe);
    }
    Mappe(const Mappe &) = delete;
    Mappe &operator=(const Mappe &) = delete;

    bool ok() const { return m_mappe != nullptr; }

    // Must be called before any cell is written, since m_blatt is null until then; the widths are
    // reset so each sheet is sized only by its own cells.
    void blatt(const QString &name)
    {
        breitenSetzen();
        m_blatt = workbook_add_worksheet(m_mappe, name.toUtf8().constData());
        m_breiten.clear();
    }

    // Bold takes precedence over a fill, so a cell asked for both gets only bold; the width counts
    // the text's UTF-16 code units.
    void text(int zeile, int spalte, const QString &t, bool fett = false, const RgbColor *hinterlegt = nullptr)
    {
        worksheet_write_string(m_blatt, lxw_row_t(zeile), lxw_col_t(spalte), t.toUtf8().constData(),
                               fett ? m_fett : (hinterlegt ? fuellung(*hinterlegt, nullptr) : nullptr));
        breite(spalte, int(t.size()));
    }

    // A number always counts as 7 characters wide, whatever its value; without a fill the format
    // is keyed as unfilled and carries only the number format.
    void zahl(int zeile, int spalte, double v, const char *format, const RgbColor *hinterlegt = nullptr)
    {
        worksheet_write_number(m_blatt, lxw_row_t(zeile), lxw_col_t(spalte), v,
                               fuellung(hinterlegt ? *hinterlegt : RgbColor{}, format, hinterlegt != nullptr));
        breite(spalte, 7);
    }

    // An index value with its class colour, as the overview export paints them.
    void index(int zeile, int spalte, double v)
    {
        // The palette value is split into its three bytes to build the fill colour for the class.
        const int palette = ExcelPaletteFarbe(KlassenExcelFarbe(v));
        const RgbColor c{(palette >> 16) & 0xFF, (palette >> 8) & 0xFF, palette & 0xFF};
        zahl(zeile, spalte, v, "0.000", &c);
    }

    // The workbook pointer is cleared even when closing fails, so the destructor never closes it a
    // second time.
    bool schliessen(QString *fehler)
    {
        breitenSetzen();
        const lxw_error e = workbook_close(m_mappe);
        m_mappe = nullptr;
        if (e != LXW_NO_ERROR) {
            if (fehler)
                *fehler = QStringLiteral("Die Datei ") + m_datei + QStringLiteral(" kann nicht geschrieben werden: ")
                    + QString::fromUtf8(lxw_strerror(e));
            return false;
        }
        return true;
    }

private:
    // The cache key pairs the colour (or -1 when unfilled) with the number format text, an empty
    // string standing for none; the map lookup inserts a null entry on first use, which is then
    // replaced by a new format.
    lxw_format *fuellung(const RgbColor &c, const char *format, bool gefuellt = true)
    {
        const auto schluessel = std::make_pair(gefuellt ? int(c.windowsValue()) : -1, QByteArray(format ? format : ""));
        lxw_format *&f = m_formate[schluessel];
        if (!f) {
            f = workbook_add_format(m_mappe);
            if (format)
                format_set_num_format(f, format);
            if (gefuellt) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, farbe(c));
            }
        }
        return f;
    }

    // Grows the width list on demand, so columns may be written in any order.
    void breite(int spalte, int zeichen)
    {
        if (int(m_breiten.size()) <= spalte)
            m_breiten.resize(size_t(spalte + 1), 0);
        m_breiten[size_t(spalte)] = std::max(m_breiten[size_t(spalte)], zeichen);
    }

    // Each width is clamped to 4–80 characters and scaled: 10 characters give 10 × 1.1 + 1.5 =
    // 12.5, while 100 characters are capped to 80 × 1.1 + 1.5 = 89.5.
    void breitenSetzen()
    {
        if (!m_blatt)
            return;
        for (size_t c = 0; c < m_breiten.size(); ++c)
            worksheet_set_column(m_blatt, lxw_col_t(c), lxw_col_t(c), std::min(std::max(m_breiten[c], 4), 80) * 1.1 + 1.5,
                                 nullptr);
    }

    QString m_datei;
    lxw_workbook *m_mappe = nullptr;
    lxw_worksheet *m_blatt = nullptr;
    lxw_format *m_fett = nullptr;
    std::map<std::pair<int, QByteArray>, lxw_format *> m_formate;
    std::vector<int> m_breiten;
};

bool nichtErstellt(const QString &datei, QString *fehler)
{
    if (fehler)
        *fehler = QStringLiteral("Die Datei ") + datei + QStringLiteral(" kann nicht erstellt werden.");
    return false;
}

QString stationen(const VergleichAbschnitt &a)
{
    return QStringLiteral("%1 - %2").arg(a.von).arg(a.bis);
}

} // namespace

// Writes the title in row 0, the header in row 2, and one finding per row from row 3, in the order
// given.
bool BefundeArbeitsmappeSchreiben(const QString &datei, const QString &titel, const std::vector<Befund> &befunde,
                                  QString *fehler)
{
    Mappe m(datei);
    if (!m.ok())
        return nichtErstellt(datei, fehler);
    m.blatt(QStringLiteral("Befunde"));
    m.text(0, 0, titel, true);
    const QStringList kopf = {QStringLiteral("Gewässer"), QStringLiteral("Abschnitt"), QStringLiteral("von"),
                              QStringLiteral("bis"),      QStringLiteral("Parameter"), QStringLiteral("Art"),
                              QStringLiteral("Befund")};
    for (int c = 0; c < kopf.size(); ++c)
        m.text(2, c, kopf[c], true);
    int zeile = 3;
    for (const Befund &b : befunde) {
        m.text(zeile, 0, b.gewNr);
        m.zahl(zeile, 1, b.abschnittId, "0");
        m.zahl(zeile, 2, b.von, "0");
        m.zahl(zeile, 3, b.bis, "0");
        m.text(zeile, 4, b.parameter);
        m.text(zeile, 5, befundArtText(b.art));
        m.text(zeile, 6, b.text);
        ++zeile;
    }
    return m.schliessen(fehler);
}

// Writes a title, a summary line with the counts, the header in row 3, and one compared row per
// line from row 4; a second sheet lists the sections that found no partner.
bool VergleichArbeitsmappeSchreiben(const QString &datei, const QString &titel, const VergleichErgebnis &v,
                                    QString *fehler)
{
    Mappe m(datei);
    if (!m.ok())
        return nichtErstellt(datei, fehler);
    m.blatt(QStringLiteral("Vergleich"));
    m.text(0, 0, titel, true);
    m.text(1, 0, QStringLiteral("vorher: %1, nachher: %2; besser %3, unverändert %4, schlechter %5, nicht vergleichbar %6")
                     .arg(versionText(v.histKeyVorher), versionText(v.histKeyNachher))
                     .arg(v.besser)
                     .arg(v.unveraendert)
                     .arg(v.schlechter)
                     .arg(v.nichtVergleichbar));

    QStringList kopf = {QStringLiteral("Gewässer"),       QStringLiteral("vorher Stationen"),
                        QStringLiteral("vorher Abschnitt"), QStringLiteral("nachher Stationen"),
                        QStringLiteral("nachher Abschnitt"), QStringLiteral("Zuordnung"),
                        QStringLiteral("Gesamt vorher"),  QStringLiteral("Klasse vorher"),
                        QStringLiteral("Gesamt nachher"), QStringLiteral("Klasse nachher"),
                        QStringLiteral("Differenz"),      QStringLiteral("Änderung")};
    // One before/after column pair per main parameter, in the same order the data loop below uses,
    // so header and values stay aligned.
    for (int n : PruefNamen::hauptparameterReihenfolge())
        kopf << PruefNamen::hauptparameterKuerzel(n) + QStringLiteral(" vorher")
             << PruefNamen::hauptparameterKuerzel(n) + QStringLiteral(" nachher");
    for (int c = 0; c < kopf.size(); ++c)
        m.text(3, c, kopf[c], true);

    int zeile = 4;
    for (const VergleichZeile &z : v.zeilen) {
        QStringList vorherStationen;
        QStringList vorherIds;
        // A row may join several earlier sections, so their stations and ids are each listed
        // comma-separated in one cell.
        for (const VergleichAbschnitt &a : z.vorher) {
            vorherStationen << stationen(a);
            vorherIds << QString::number(a.id);
        }
        // The same colour fills both the difference and the change text, so the two columns read
        // together.
        const RgbColor aenderung = aenderungsFarbe(z.klasseVorher(), z.klasseNachher());
        m.text(zeile, 0, z.gewNr);
        m.text(zeile, 1, vorherStationen.join(QStringLiteral(", ")));
        m.text(zeile, 2, vorherIds.join(QStringLiteral(", ")));
        m.text(zeile, 3, stationen(z.nachher));
        m.zahl(zeile, 4, z.nachher.id, "0");
        m.text(zeile, 5, zuordnungText(z.zuordnung));
        m.index(zeile, 6, z.werteVorher.gesamt);
        m.zahl(zeile, 7, z.klasseVorher(), "0");
        m.index(zeile, 8, z.werteNachher.gesamt);
        m.zahl(zeile, 9, z.klasseNachher(), "0");
        // The three-part format shows the sign explicitly: 0.25 appears as +0.250, -0.1 as -0.100,
        // and zero as 0.000.
        m.zahl(zeile, 10, z.differenz(), "+0.000;-0.000;0.000", &aenderung);
        m.text(zeile, 11, aenderungText(z.aenderung()), false, &aenderung);
        int c = 12;
        for (int n : PruefNamen::hauptparameterReihenfolge()) {
            m.index(zeile, c++, z.werteVorher.hp[size_t(n)]);
            m.index(zeile, c++, z.werteNachher.hp[size_t(n)]);
        }
        ++zeile;
    }

    m.blatt(QStringLiteral("nicht zugeordnet"));
    const QStringList kopf2 = {QStringLiteral("Gewässer"), QStringLiteral("Version"), QStringLiteral("Abschnitt"),
                               QStringLiteral("von"), QStringLiteral("bis"), QStringLiteral("Gesamt")};
    for (int c = 0; c < kopf2.size(); ++c)
        m.text(0, c, kopf2[c], true);
    zeile = 1;
    // Earlier-only sections come first, then later-only ones; the label is chosen by comparing the
    // list's address.
    for (const auto *liste : {&v.nurVorher, &v.nurNachher}) {
        const QString version = liste == &v.nurVorher ? QStringLiteral("nur vorher (") + versionText(v.histKeyVorher) + QLatin1Char(')')
                                                      : QStringLiteral("nur nachher (") + versionText(v.histKeyNachher) + QLatin1Char(')');
        for (const NichtZugeordnet &n : *liste) {
            m.text(zeile, 0, n.gewNr);
            m.text(zeile, 1, version);
            m.zahl(zeile, 2, n.abschnitt.id, "0");
            m.zahl(zeile, 3, n.abschnitt.von, "0");
            m.zahl(zeile, 4, n.abschnitt.bis, "0");
            m.index(zeile, 5, n.werte.gesamt);
            ++zeile;
        }
    }
    return m.schliessen(fehler);
}
