/*
 * Holds the non-blocked catalogue rows of one parameter type as a table model, fills them with a
 * section's stored values and writes them back through a writer. Edits land in a one-row buffer
 * that zeile() shows in place of the stored row. post() copies the buffer back and, outside a
 * load, runs nachPost, which empties negative values, enforces the ANZ row cap and the 100 % sides
 * of percentage lists, and recomputes the statistics. statistikAktualisieren derives counts, sums,
 * extremes and weighted shares, and from them the three results by ART, LMR and MATH. The summary
 * text is built lazily from those statistics, and the report texts read the rows through zeile().
 */
#include "core/assessment/gsk_stddefs.h"

#include "core/assessment/localenumber.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <exception>

namespace {

// Compared after ASCII upper-casing, so the plain letters of a description may differ in case, but
// its Ä must already match.
const QString kSchadZeile = QStringLiteral("SCHÄDLICHE UMFELDSTRUKTUR");

// Upper-cases only a to z; "ä" stays as it is.
QString asciiGross(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

// Exact match; the count checks in nachPost skip only this row.
bool istSchadZeileGleich(const typGsgkKatalogZeile &z)
{
    return asciiGross(z.BESCHREIBUNG) == kSchadZeile;
}

// Prefix match; the statistics treat any description that begins with the marker text as the
// harmful-surroundings row.
bool istSchadZeileBeginn(const typGsgkKatalogZeile &z)
{
    return asciiGross(z.BESCHREIBUNG).startsWith(kSchadZeile);
}

bool istWertSpalte(int column)
{
    return column == clAbschnWertFooList::ColWertL || column == clAbschnWertFooList::ColWertM
        || column == clAbschnWertFooList::ColWertR;
}

// Maps a column to the row's optional value. Any column not listed, ColWertM included, yields
// WERT_M, so callers pass only value columns or ColKeineDaten.
std::optional<int> &feld(typGsgkKatalogZeile &z, int column)
{
    switch (column) {
    case clAbschnWertFooList::ColWertL: return z.WERT_L;
    case clAbschnWertFooList::ColWertR: return z.WERT_R;
    case clAbschnWertFooList::ColKeineDaten: return z.KEINEDATEN;
    default: return z.WERT_M;
    }
}

QVariant alsVariant(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}

double quotient(double a, double b)
{
    // Divides at extended precision and rounds once to double, as the other averages of this file
    // do.
    return double(static_cast<long double>(a) / b);
}

// The lists whose report text names every entry that carries a value, even 0.
bool nenntAuchNull(int typId)
{
    static const int kTypen[] = {131, 141, 210, 220, 230, 241, 251, 320, 350, 410, 420, 441, 531};
    return std::find(std::begin(kTypen), std::end(kTypen), typId) != std::end(kTypen);
}

} // namespace

clAbschnWertFooList::clAbschnWertFooList(int typId, bool zaehlListe, const typGsgkTypKatalog &katalog, QObject *parent)
    : QAbstractTableModel(parent)
    , m_typId(typId)
    , m_zaehlListe(zaehlListe)
    , m_typ(katalog.typ)
{
    for (const typGsgkKatalogZeile &z : katalog.zeilen) {
        // A missing GESPERRT counts as 0, so such rows are kept.
        if (z.GESPERRT.value_or(0) != 1)
            m_zeilen.push_back(z);
    }
    // The stable sort keeps the catalogue order among rows with equal ID.
    std::stable_sort(m_zeilen.begin(), m_zeilen.end(),
                     [](const typGsgkKatalogZeile &a, const typGsgkKatalogZeile &b) { return a.ID < b.ID; });
    m_summaryText = localeFixed(12.12, 2) + QStringLiteral(" Punkte");
}

void clAbschnWertFooList::setNichtBewerten(bool wert)
{
    // The list is marked modified even when the value is unchanged; the signal fires only on a
    // real change.
    const bool geaendert = wert != m_nichtBewerten;
    m_nichtBewerten = wert;
    setModified(true);
    if (geaendert)
        Q_EMIT nichtBewertenChanged(wert);
}

QString clAbschnWertFooList::berichtPrefix() const
{
    return m_typId == 630 ? QStringLiteral("Abstand ") : QString();
}

QString clAbschnWertFooList::titelText() const
{
    return localeFixed(m_typId / 100.0, 2) + QLatin1Char(' ') + m_typ.KURZTEXT;
}

QString clAbschnWertFooList::marker1Text() const
{
    QString text;
    // The first marker depends on ANZ being 0, 1 or 2, the second on MATH being -1 or 1. Other
    // values add nothing, so the text may be empty.
    switch (m_typ.ANZ) {
    case 0: text += QChar(0x49); break;
    case 1: text += QChar(0x43); break;
    case 2: text += QChar(0x41); break;
    default: break;
    }
    if (m_typ.MATH == -1)
        text += QChar(0x4C);
    else if (m_typ.MATH == 1)
        text += QChar(0x4A);
    return text;
}

QString clAbschnWertFooList::marker2Text() const
{
    // Percentage lists and types 310, 320 and 330 get the marker; every other list gets an empty
    // text.
    if (m_typ.ART == 1 || m_typId == 310 || m_typId == 320 || m_typId == 330)
        return QString(QChar(0xC6));
    return QString();
}

QString clAbschnWertFooList::marker3Text() const
{
    return m_typ.ABW == -1 ? QString(QChar(0xEE)) : QString();
}

QString clAbschnWertFooList::columnTitle(int column) const
{
    switch (column) {
    case ColKeineDaten: return QStringLiteral("KEINEDATEN");
    case ColWertL: return istProzentListe() ? QStringLiteral("% li.") : QStringLiteral("links");
    case ColWertM:
        if (m_typId == 251)
            return QStringLiteral(" ");
        return m_zaehlListe ? QStringLiteral("Anzahl") : QStringLiteral("Wert");
    case ColWertR: return istProzentListe() ? QStringLiteral("% re.") : QStringLiteral("rechts");
    case ColVorgabe: return QStringLiteral("V");
    case ColBeschreibung: return QStringLiteral("Beschreibung");
    case ColUniqueId: return QStringLiteral("UNIQUEID");
    case ColGesperrt: return QStringLiteral("GESPERRT");
    case ColId: return QStringLiteral("ID");
    case ColTypId: return QStringLiteral("TYPID");
    default: return QString();
    }
}

int clAbschnWertFooList::columnWidth(int column) const
{
    switch (column) {
    case ColWertL:
    case ColWertR: return 30;
    case ColWertM: return m_zaehlListe ? 35 : 30;
    case ColVorgabe: return 15;
    case ColBeschreibung: return 170;
    default: return 0;
    }
}

bool clAbschnWertFooList::columnVisible(int column) const
{
    // LMR 2 shows the left and right columns and hides the middle one; any other LMR shows only
    // the middle one.
    switch (column) {
    case ColWertL:
    case ColWertR: return m_typ.LMR == 2;
    case ColWertM: return m_typ.LMR != 2;
    case ColVorgabe: return !m_zaehlListe;
    case ColBeschreibung: return true;
    default: return false;
    }
}

bool clAbschnWertFooList::columnEditable(int column) const
{
    return istWertSpalte(column);
}

const typGsgkKatalogZeile &clAbschnWertFooList::zeile(int row) const
{
    // While a row is in edit, readers see the buffer rather than the stored row, so uncommitted
    // values appear in the grid and in the report texts.
    if (m_editRow && *m_editRow == row)
        return m_puffer;
    return m_zeilen.at(std::size_t(row));
}

void clAbschnWertFooList::WerteLaden(int gewPartId, const std::vector<typGsgkSulgGelesen> &rows)
{
    if (m_editRow) {
        // The pending edit is discarded, not posted, so buffered input is lost rather than written
        // into m_zeilen.
        m_editRow.reset();
    }
    // m_loading makes setWert, leertaste, leeren and rueckschritt refuse, and keeps post from
    // running the checks.
    m_loading = true;
    m_gewPartId = gewPartId;

    std::vector<const typGsgkSulgGelesen *> eigene;
    for (const typGsgkSulgGelesen &r : rows) {
        if (r.GEWPARTID == gewPartId && r.TYPID == m_typId)
            eigene.push_back(&r);
    }

    // k keeps the flag of the last matching stored row; 5 when none matched.
    int k = 5;
    for (typGsgkKatalogZeile &z : m_zeilen) {
        bool gefuellt = false;
        // A stored row with only some values fills the others with 0. One with no value at all
        // still sets KEINEDATEN, but the row's values end up empty.
        for (const typGsgkSulgGelesen *s : eigene) {
            if (s->TEMPLATEID != z.UNIQUEID)
                continue;
            k = s->KEINEDATEN.value_or(0);
            z.KEINEDATEN = k;
            if (s->WERT_L || s->WERT_M || s->WERT_R) {
                z.WERT_L = s->WERT_L.value_or(0);
                z.WERT_M = s->WERT_M.value_or(0);
                z.WERT_R = s->WERT_R.value_or(0);
                gefuellt = true;
            }
        }
        if (!gefuellt) {
            z.WERT_L.reset();
            z.WERT_M.reset();
            z.WERT_R.reset();
        }
    }
    // Trace: with no matching stored row, k stays 5 and the flag is set; a last match with
    // KEINEDATEN 0 or missing clears it.
    const bool flag = k > 0;
    const bool flagGeaendert = flag != m_nichtBewerten;
    m_nichtBewerten = flag;

    statistikAktualisieren();
    m_loading = false;
    // index(-1, …) would be invalid, so an empty list emits no range.
    if (!m_zeilen.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    if (flagGeaendert)
        Q_EMIT nichtBewertenChanged(flag);
    Q_EMIT summaryChanged();
}

bool clAbschnWertFooList::WerteSpeichern(SulgSchreiber &schreiber)
{
    // Posts a pending edit first; that post itself marks the list modified.
    verlassen();
    if (!m_modified)
        return true;

    std::vector<typGsgkSulgZeile> zeilen;
    for (const typGsgkKatalogZeile &z : m_zeilen) {
        // Rows without any value are not written. Because the writer replaces the section's rows
        // of this type, such rows disappear from storage.
        if (!z.WERT_L && !z.WERT_M && !z.WERT_R)
            continue;
        typGsgkSulgZeile s;
        s.GEWPARTID = m_gewPartId;
        s.TYPID = m_typId;
        s.TEMPLATEID = z.UNIQUEID;
        s.WERT_L = z.WERT_L.value_or(0);
        s.WERT_M = z.WERT_M.value_or(0);
        s.WERT_R = z.WERT_R.value_or(0);
        // KEINEDATEN carries the list's flag, the same for every written row. When no row has a
        // value, the flag is not stored at all.
        s.KEINEDATEN = m_nichtBewerten ? 1 : 0;
        zeilen.push_back(s);
    }

    bool ok = false;
    // A throwing writer counts as a failed write: the list stays modified and keeps its values.
    try {
        ok = schreiber.sulgErsetzen(m_gewPartId, m_typId, zeilen);
    } catch (const std::exception &) {
        ok = false;
    }
    if (ok)
        setModified(false);
    return ok;
}

bool clAbschnWertFooList::setWert(int row, int column, std::optional<int> wert)
{
    if (m_loading || !istWertSpalte(column) || row < 0 || row >= zeilenAnzahl())
        return false;
    // Starting an edit on another row first writes and checks the buffered one.
    if (m_editRow && *m_editRow != row)
        post();
    // The buffer is copied from the stored row only on entering edit, so successive setWert calls
    // on one row accumulate.
    if (!m_editRow) {
        m_puffer = m_zeilen[std::size_t(row)];
        m_editRow = row;
    }
    feld(m_puffer, column) = wert;
    // A load fills the columns the grid hides with 0: emptying the shown
    // value must not leave them behind as an entry of zeros.
    if (!wert && columnVisible(column))
        for (int c : {int(ColWertL), int(ColWertM), int(ColWertR)})
            if (!columnVisible(c))
                feld(m_puffer, c).reset();
    zeileGeaendert(row);
    return true;
}

bool clAbschnWertFooList::post()
{
    if (!m_editRow)
        return false;
    const int row = *m_editRow;
    // The buffer is written back before the checks, because nachPost counts over m_zeilen and may
    // still empty the posted row.
    m_zeilen[std::size_t(row)] = m_puffer;
    m_editRow.reset();
    // During a load, no checks run and the modified flag is untouched.
    if (!m_loading)
        nachPost(row);
    zeileGeaendert(row);
    return true;
}

void clAbschnWertFooList::cancelEdit()
{
    if (!m_editRow)
        return;
    const int row = *m_editRow;
    // Only the edit row is reset; the stale buffer is overwritten on the next edit.
    m_editRow.reset();
    zeileGeaendert(row);
}

bool clAbschnWertFooList::leertaste(int row, int column)
{
    if (m_loading || istProzentListe() || !istWertSpalte(column) || row < 0 || row >= zeilenAnzahl())
        return false;
    if (m_editRow && *m_editRow != row)
        post();
    // Read after the post above, so this is the buffer only when this row was already in edit.
    const typGsgkKatalogZeile &z = zeile(row);
    const std::optional<int> alt = column == ColWertL ? z.WERT_L : (column == ColWertR ? z.WERT_R : z.WERT_M);
    std::optional<int> neu;
    // Toggle: an empty, zero or negative value becomes VORGABE and a positive one is emptied. With
    // VORGABE 3, one press gives 3 and a second press clears it.
    if (alt.value_or(0) <= 0)
        neu = z.VORGABE;
    setWert(row, column, neu);
    post();
    return true;
}

bool clAbschnWertFooList::leeren(int row, int column)
{
    if (m_loading || !istWertSpalte(column) || row < 0 || row >= zeilenAnzahl())
        return false;
    setWert(row, column, std::nullopt);
    post();
    return true;
}

bool clAbschnWertFooList::rueckschritt(int row)
{
    if (m_loading || row < 0 || row >= zeilenAnzahl())
        return false;
    // The first call that empties a visible column already clears the hidden ones. No post
    // follows, so the checks wait until the row is left.
    setWert(row, ColWertL, std::nullopt);
    setWert(row, ColWertM, std::nullopt);
    setWert(row, ColWertR, std::nullopt);
    return true;
}

void clAbschnWertFooList::verlassen()
{
    post();
}

void clAbschnWertFooList::nachPost(int row)
{
    setModified(true);
    typGsgkKatalogZeile &gepostet = m_zeilen[std::size_t(row)];

    // Negative entries are not kept: a value below 0 becomes empty before counting.
    for (int column : {ColWertL, ColWertM, ColWertR, ColKeineDaten}) {
        std::optional<int> &v = feld(gepostet, column);
        if (v && *v < 0)
            v.reset();
    }

    struct Zaehlung
    {
        int nL = 0, nM = 0, nR = 0;
        long long sL = 0, sR = 0;
    };
    // Counts, per side, every row with a value above 0 except the exact harmful-surroundings row.
    // Left and right also add up their values for the percentage check.
    auto zaehlen = [this]() {
        Zaehlung c;
        for (const typGsgkKatalogZeile &z : m_zeilen) {
            if (istSchadZeileGleich(z))
                continue;
            if (z.WERT_L.value_or(0) > 0) {
                ++c.nL;
                c.sL += *z.WERT_L;
            }
            if (z.WERT_M.value_or(0) > 0)
                ++c.nM;
            if (z.WERT_R.value_or(0) > 0) {
                ++c.nR;
                c.sR += *z.WERT_R;
            }
        }
        return c;
    };

    Zaehlung c = zaehlen();
    const int anz = m_typ.ANZ;
    // ANZ caps the number of valued rows per column. Example: with ANZ 1, another row already
    // holds 2 on the left and this post adds 1 on the left; nL becomes 2, so the posted row is
    // emptied and the counts are redone.
    if (anz > 0 && (c.nL > anz || c.nM > anz || c.nR > anz)) {
        gepostet.WERT_L.reset();
        gepostet.WERT_M.reset();
        gepostet.WERT_R.reset();
        gepostet.KEINEDATEN.reset();
        c = zaehlen();
    }

    // Example: left values 60 and 50 add to 110, so the posted row loses its left and middle
    // values and the user gets the left-side message.
    if (istProzentListe()) {
        const QString parameter = QStringLiteral("Parameter ") + localeFixed(m_typId / 100.0, 2);
        if (c.sL > 100 || gepostet.WERT_L.value_or(0) > 100) {
            gepostet.WERT_L.reset();
            gepostet.WERT_M.reset();
            zeileGeaendert(row);
            Q_EMIT grenzeUeberschritten(parameter + QStringLiteral("\r100% links überschritten"));
        }
        if (c.sR > 100 || gepostet.WERT_R.value_or(0) > 100) {
            gepostet.WERT_M.reset();
            gepostet.WERT_R.reset();
            zeileGeaendert(row);
            Q_EMIT grenzeUeberschritten(parameter + QStringLiteral("\r100% rechts überschritten"));
        }
    }

    statistikAktualisieren();
    Q_EMIT summaryChanged();
}

void clAbschnWertFooList::statistikAktualisieren()
{
    typWertStatistik s;
    for (const typGsgkKatalogZeile &z : m_zeilen) {
        const double vL = z.WERT_L.value_or(0);
        const double vM = z.WERT_M.value_or(0);
        const double vR = z.WERT_R.value_or(0);
        const double p = z.VORGABE;
        // The row whose description begins with the marker text only supplies schadL and schadR;
        // it enters no count, sum or extreme.
        if (istSchadZeileBeginn(z)) {
            s.schadL = vL;
            s.schadR = vR;
            continue;
        }
        // Handles one column of one row. A zero or empty value is skipped; otherwise the value is
        // counted, summed, added to the positive sum when VORGABE > 0 and added as the share
        // v/100·VORGABE, and the maximum is updated. Example: v 50 with VORGABE 4 adds 2 to the
        // weighted sum. Returns whether the value counted.
        auto spalte = [&](double v, double &anzahl, double &summe, double &summePos, double &gewichtet,
                          double &maximum) {
            if (v == 0)
                return false;
            s.hatDaten = true;
            anzahl += 1;
            summe += v;
            if (p > 0)
                summePos += v;
            gewichtet += double(static_cast<long double>(v) / 100.0L * p);
            if (v > maximum)
                maximum = v;
            return true;
        };
        spalte(vL, s.anzahlL, s.summeL, s.summePosL, s.gewichtetL, s.maxL);
        if (spalte(vM, s.anzahlM, s.summeM, s.summePosM, s.gewichtetM, s.maxM)) {
            // While minM is 0, it takes the first counted middle value, and after that it is only
            // lowered: values 4 then 2 give 4, then 2.
            if (vM < s.minM)
                s.minM = vM;
            if (s.minM == 0)
                s.minM = vM;
        }
        spalte(vR, s.anzahlR, s.summeR, s.summePosR, s.gewichtetR, s.maxR);
    }
    // Averages over the counted nonzero values only: 2, 4 and an empty row give 3.
    s.mittelL = s.anzahlL > 0 ? quotient(s.summeL, s.anzahlL) : 0;
    s.mittelM = s.anzahlM > 0 ? quotient(s.summeM, s.anzahlM) : 0;
    s.mittelR = s.anzahlR > 0 ? quotient(s.summeR, s.anzahlR) : 0;
    m_statistik = s;

    auto mittelwert = [](double a, double b) { return double((static_cast<long double>(a) + b) / 2.0L); };
    // Percentage lists use the weighted sums per side and two-sided lists the plain means. The
    // rest reduce the middle column by MATH (-1 maximum, 0 mean, 1 minimum) and copy that result
    // to all three sides.
    if (m_typ.ART == 1) {
        m_ergebnisLinks = s.gewichtetL;
        m_ergebnisRechts = s.gewichtetR;
        m_ergebnisMitte = mittelwert(s.gewichtetL, s.gewichtetR);
    } else if (m_typ.ART == 0 && m_typ.LMR == 2) {
        m_ergebnisLinks = s.mittelL;
        m_ergebnisRechts = s.mittelR;
        m_ergebnisMitte = mittelwert(s.mittelL, s.mittelR);
    } else if (m_typ.ART == 0 && m_typ.MATH >= -1 && m_typ.MATH <= 1) {
        m_ergebnisMitte = m_typ.MATH == -1 ? s.maxM : (m_typ.MATH == 0 ? s.mittelM : s.minM);
        m_ergebnisLinks = m_ergebnisRechts = m_ergebnisMitte;
    }
    // Any other ART or MATH is not evaluated: no summary, the result stays.
    // The text is built when somebody reads it: exports evaluate thousands of
    // sections and never show it.
    m_summaryVeraltet = true;
}

QString clAbschnWertFooList::StatistikBerechnen()
{
    statistikAktualisieren();
    return summaryText();
}

QString clAbschnWertFooList::summaryText() const
{
    // The text is rebuilt only after statistikAktualisieren has marked it stale. Both members are
    // mutable so that this const reader can refill them.
    if (!m_summaryVeraltet)
        return m_summaryText;
    const typWertStatistik &s = m_statistik;
    QString text;
    if (m_typ.ART == 1) {
        // Example: left 60 % at VORGABE 4 and right 20 % at VORGABE 5 read "(60/20 %) avg links
        // 2,40 rechts 1,00" with a comma as decimal separator.
        text = QLatin1Char('(') + localeFixed(s.summeL, 0) + QLatin1Char('/') + localeFixed(s.summeR, 0)
            + QStringLiteral(" %) avg links ") + localeFixed(s.gewichtetL, 2) + QStringLiteral(" rechts ")
            + localeFixed(s.gewichtetR, 2);
    } else if (m_typ.ART == 0 && m_typ.LMR == 2) {
        text = QStringLiteral("(l/r) avg links ") + localeFixed(s.mittelL, 2) + QStringLiteral(" rechts ")
            + localeFixed(s.mittelR, 2);
    } else if (m_typ.ART == 0 && m_typ.MATH >= -1 && m_typ.MATH <= 1) {
        text = QStringLiteral("(m) min,max,avg ") + localeFixed(s.minM, 2) + QLatin1Char(' ')
            + localeFixed(s.maxM, 2) + QLatin1Char(' ') + localeFixed(s.mittelM, 2);
    }
    m_summaryText = text;
    m_summaryVeraltet = false;
    return text;
}

QString clAbschnWertFooList::AuswahlText(int column, QChar separator) const
{
    QString text;
    // For these four types, a left or right side that sums to more than 0 and less than 100 % is
    // prefixed with its share, e.g. "(40%) ".
    if (m_typId == 510 || m_typId == 520 || m_typId == 610 || m_typId == 620) {
        const double summe = column == 1 ? m_statistik.summeL : (column == 2 ? m_statistik.summeR : 0.0);
        if ((column == 1 || column == 2) && summe > 0 && summe < 100)
            text = QLatin1Char('(') + localeFixed(summe, 0) + QStringLiteral("%) ");
    }

    const bool auchNull = nenntAuchNull(m_typId);
    bool erste = true;
    for (int row = 0; row < zeilenAnzahl(); ++row) {
        const typGsgkKatalogZeile &z = zeile(row);
        const bool gewaehlt = (column == 0 && z.WERT_M.value_or(0) != 0) || (auchNull && z.WERT_M.has_value())
            || (column == 1 && z.WERT_L.value_or(0) != 0) || (auchNull && z.WERT_L.has_value())
            || (column == 2 && z.WERT_R.value_or(0) != 0) || (auchNull && z.WERT_R.has_value());
        if (!gewaehlt)
            continue;
        // Entries are joined by tabs and each is followed by the separator; only the separator
        // after the last entry is chopped.
        if (!erste)
            text += QLatin1Char('\t');
        erste = false;
        text += berichtPrefix() + z.BESCHREIBUNG + separator;
    }
    if (text.endsWith(separator))
        text.chop(1);
    return text;
}

QString clAbschnWertFooList::AuswahlTextKlammer(int column) const
{
    // Trimmed, so an empty or whitespace-only selection yields an empty string instead of empty
    // brackets.
    const QString text = AuswahlText(column, QLatin1Char(',')).trimmed();
    if (text.isEmpty())
        return QString();
    return QStringLiteral(" (") + text + QStringLiteral(") ");
}

int clAbschnWertFooList::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : zeilenAnzahl();
}

int clAbschnWertFooList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool clAbschnWertFooList::zeileMarkiert(const typGsgkKatalogZeile &z) const
{
    return z.WERT_L.value_or(0) > 0 || z.WERT_M.value_or(0) > 0 || z.WERT_R.value_or(0) > 0;
}

bool clAbschnWertFooList::zeileWeichtAb(const typGsgkKatalogZeile &z) const
{
    // Only non-percentage lists with an even type id can deviate. In them, any value above 0 that
    // differs from VORGABE marks the row red and bold.
    if (m_typId % 2 != 0 || istProzentListe())
        return false;
    for (const std::optional<int> &v : {z.WERT_L, z.WERT_M, z.WERT_R}) {
        if (v.value_or(0) > 0 && *v != z.VORGABE)
            return true;
    }
    return false;
}

QVariant clAbschnWertFooList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= zeilenAnzahl() || index.column() >= ColumnCount)
        return QVariant();
    const typGsgkKatalogZeile &z = zeile(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case ColKeineDaten: return alsVariant(z.KEINEDATEN);
        case ColWertL: return alsVariant(z.WERT_L);
        case ColWertM: return alsVariant(z.WERT_M);
        case ColWertR: return alsVariant(z.WERT_R);
        case ColVorgabe: return z.VORGABE;
        case ColBeschreibung: return z.BESCHREIBUNG;
        case ColUniqueId: return z.UNIQUEID;
        case ColGesperrt: return alsVariant(z.GESPERRT);
        case ColId: return z.ID;
        case ColTypId: return z.TYPID;
        default: return QVariant();
        }
    case Qt::ToolTipRole:
        return index.column() == ColBeschreibung ? QVariant(z.BESCHREIBUNG) : QVariant();
    case Qt::BackgroundRole:
        // Yellow background when any of the three values is above 0.
        return zeileMarkiert(z) ? QVariant(QColor(255, 255, 0)) : QVariant();
    case Qt::ForegroundRole:
        return zeileWeichtAb(z) ? QVariant(QColor(255, 0, 0)) : QVariant();
    case Qt::FontRole:
        if (zeileWeichtAb(z)) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    case MarkedRole: return zeileMarkiert(z);
    case DeviatesRole: return zeileWeichtAb(z);
    default: return QVariant();
    }
}

QVariant clAbschnWertFooList::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers have text; row headers stay empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return columnTitle(section);
}

Qt::ItemFlags clAbschnWertFooList::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (columnEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool clAbschnWertFooList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !columnEditable(index.column()))
        return false;
    std::optional<int> wert;
    const QString text = value.toString().trimmed();
    // Null, invalid or blank input empties the cell. Text is parsed as an integer after trimming
    // and other types go through toInt. Unparsable input is refused without touching the row, so "
    // 7 " gives 7 and "7,5" is refused.
    if (value.isValid() && !value.isNull() && !text.isEmpty()) {
        bool ok = false;
        const int zahl = value.typeId() == QMetaType::QString ? text.toInt(&ok) : value.toInt(&ok);
        if (!ok)
            return false;
        wert = zahl;
    }
    return setWert(index.row(), index.column(), wert);
}

void clAbschnWertFooList::setModified(bool modified)
{
    // Emits only on a real change, so repeated calls are silent.
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void clAbschnWertFooList::zeileGeaendert(int row)
{
    // Repaints the full width of one row.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}
