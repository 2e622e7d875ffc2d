/*
 * Sorts the stored results of river sections into classes and adds them up by length for named
 * groups of stretches. It also tallies class changes between two versions, and it reads the
 * semicolon-separated groups file that defines the groups. GruppenDatei::lesen decodes the file
 * text, checks each line and merges each group's station ranges per water number into sorted,
 * disjoint pairs. abschnittZaehlen clips a section to those pairs with meterInBereichen. It then
 * adds the clipped metres to the KlassenVerteilung of every counted value in a StatistikZeile,
 * which later reports shares and mean indices.
 */
#include "core/assessment/klassenstatistik.h"

#include "core/assessment/gsk_scale.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <climits>

namespace StatistikGroesse {

// The table order follows the index constants, so kGesamt is entry 0 and kSohle, kUfer and kLand
// are entries 7 to 9; any index outside 0 … kAnzahl−1 gives a null string.
QString name(int groesse)
{
    static const char *const namen[kAnzahl] = {
        "Gesamt",          "HP1 Laufentwicklung", "HP2 Längsprofil", "HP3 Querprofil", "HP4 Sohlenstruktur",
        "HP5 Uferstruktur", "HP6 Gewässerumfeld", "Sohle",           "Ufer",           "Land"};
    return groesse >= 0 && groesse < kAnzahl ? QString::fromUtf8(namen[groesse]) : QString();
}

// Values 1 … 6 get the short form, such as 3 → "HP3". Every other index falls back to name(), so
// an index out of range also gives an empty string here.
QString kuerzel(int groesse)
{
    if (groesse >= 1 && groesse <= 6)
        return QStringLiteral("HP%1").arg(groesse);
    return name(groesse);
}

} // namespace StatistikGroesse

long long KlassenVerteilung::summeMeter() const
{
    long long s = 0;
    for (long long m : meter)
        s += m;
    return s;
}

// klasse indexes meter directly, so it must lie in 0 … 7. For example, 150 m in class 2 out of 200
// m in total gives 100 × 150 / 200 = 75.
double KlassenVerteilung::anteil(int klasse) const
{
    const long long s = summeMeter();
    return s > 0 ? 100.0 * double(meter[size_t(klasse)]) / double(s) : 0.0;
}

// The sum is divided in long double and only then narrowed. Sections of 100 m at 2.0 and 300 m at
// 3.0 give (200 + 900) / 400 = 2.75, while class-0 sections never enter the sum.
double KlassenVerteilung::mittlererIndex() const
{
    return indexMeter > 0 ? double(indexSumme / indexMeter) : 0.0;
}

// Each range adds the length of its intersection with [lo, hi], or 0 when they do not meet. Range
// (100, 300) and section 250 … 400 give min(400, 300) − max(250, 100) = 50. The arithmetic is done
// in long long because a whole-water range runs from INT_MIN to INT_MAX, and that difference
// overflows int. Overlapping ranges would count shared metres twice, which is why the ranges have
// to be disjoint.
long long meterInBereichen(const std::vector<std::pair<int, int>> &bereiche, int lo, int hi)
{
    long long m = 0;
    for (const auto &[blo, bhi] : bereiche)
        m += std::max(0LL, std::min<long long>(hi, bhi) - std::max<long long>(lo, blo));
    return m;
}

// A section whose water number the group does not list is rejected before any part of the row
// changes.
bool abschnittZaehlen(StatistikZeile &zeile, const StatistikGruppe &gruppe, const StatistikAbschnitt &a)
{
    const auto it = gruppe.bereiche.find(a.gewNr);
    return it != gruppe.bereiche.end() && abschnittZaehlen(zeile, it->second, a);
}

bool abschnittZaehlen(StatistikZeile &zeile, const std::vector<std::pair<int, int>> &bereiche, const StatistikAbschnitt &a)
{
    // Stations may be stored with bis below von; ordering them makes the clipped length the same
    // in either direction.
    const int lo = std::min(a.von, a.bis);
    const int hi = std::max(a.von, a.bis);
    const long long m = meterInBereichen(bereiche, lo, hi);
    // m is also 0 for a section with length that lies outside or only touches a range end. Only a
    // point section (lo == hi) on or inside a range boundary survives this check.
    if (m == 0) {
        // A section without length counts (with 0 m) where its station lies.
        const bool darin = lo == hi && std::any_of(bereiche.begin(), bereiche.end(), [lo](const auto &b) {
                               return b.first <= lo && lo <= b.second;
                           });
        if (!darin)
            return false;
    }
    zeile.meter += m;
    ++zeile.abschnitte;
    // Every counted value gets the same metres, because one section covers the same length for all
    // of its values.
    for (int g = 0; g < StatistikGroesse::kAnzahl; ++g) {
        KlassenVerteilung &v = zeile.groessen[size_t(g)];
        const double wert = a.werte[size_t(g)];
        // The returned class indexes the eight-slot arrays, so it has to lie in 0 … 7.
        const int klasse = int_strgindex(wert);
        v.meter[size_t(klasse)] += m;
        ++v.abschnitte[size_t(klasse)];
        // Class 0 still adds to meter and abschnitte, so shares include it, but it stays out of
        // the index mean.
        if (klasse > 0) {
            v.indexSumme += (long double)wert * m;
            v.indexMeter += m;
        }
    }
    return true;
}

// Out-of-range classes are clamped into 0 … 7, so −1 counts as 0 and 9 counts as 7. A pair with a
// 0 on either side counts as not comparable. Otherwise a lower class number counts as an
// improvement: vorher 4, nachher 2 adds m to besser.
void KlassenUebergang::zaehlen(int klasseVorher, int klasseNachher, long long m)
{
    const int v = std::clamp(klasseVorher, 0, 7);
    const int n = std::clamp(klasseNachher, 0, 7);
    meter[size_t(v)][size_t(n)] += m;
    if (v == 0 || n == 0)
        nichtVergleichbar += m;
    else if (n < v)
        besser += m;
    else if (n > v)
        schlechter += m;
    else
        unveraendert += m;
}

QString textDekodieren(const QByteArray &inhalt)
{
    // A stateless decoder reports any invalid sequence through hasError once decode has run. The
    // byte order mark is dropped only on this UTF-8 path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(inhalt);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // Windows-1252: Latin-1 except 0x80 … 0x9F (unassigned bytes kept as the C1 control).
    static const char16_t c1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    text.clear();
    text.reserve(inhalt.size());
    // The fallback gives one character per byte. Bytes 0x80 … 0x9F go through the table, and every
    // other byte keeps its own value as a Latin-1 code point.
    for (char ch : inhalt) {
        const unsigned char b = static_cast<unsigned char>(ch);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(c1[b - 0x80]) : QChar(b));
    }
    return text;
}

namespace {

// Fields of one line separated by semicolons; a field in double quotes may
// hold semicolons and doubled quotes, as table programs write them.
QStringList felder(const QString &zeile)
{
    QStringList result;
    QString feld;
    bool inAnfuehrung = false;
    // A quote outside quoting opens a quoted part even in the middle of a field, so a"b;c"d
    // becomes the single field ab;cd.
    for (qsizetype i = 0; i < zeile.size(); ++i) {
        const QChar c = zeile[i];
        if (inAnfuehrung) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < zeile.size() && zeile[i + 1] == QLatin1Char('"')) {
                    feld += c;
                    ++i;
                } else {
                    inAnfuehrung = false;
                }
            } else {
                feld += c;
            }
        } else if (c == QLatin1Char('"')) {
            inAnfuehrung = true;
        } else if (c == QLatin1Char(';')) {
            // Trimming happens after unquoting, so blanks at the edges of a quoted field are
            // removed as well.
            result << feld.trimmed();
            feld.clear();
        } else {
            feld += c;
        }
    }
    // The last field is always appended, so a trailing semicolon gives a trailing empty field and
    // an empty line gives one empty field.
    result << feld.trimmed();
    return result;
}

// A whole station; blanks and thousands points removed ("12.500" is 12500).
std::optional<int> station(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    bool ok = false;
    // A plain integer is tried first; the thousands form is only a fallback.
    int v = text.toInt(&ok);
    if (ok)
        return v;
    // Only groups of exactly three digits after the points match, so "1.5" and "1.50" are
    // rejected. A value too large for int fails toInt and also gives nullopt.
    static const QRegularExpression tausender(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+$"));
    if (tausender.match(text).hasMatch()) {
        v = QString(text).remove(QLatin1Char('.')).toInt(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

// lo and hi are already ordered and are INT_MIN and INT_MAX for a row without stations. zeile is
// the 1-based file line used in overlap notes.
struct GelesenerBereich
{
    int lo;
    int hi;
    int zeile;
};

} // namespace

// Each line is checked in order, and the first error aborts the read. Valid rows are collected per
// group and water number, then sorted and merged into disjoint ranges, with a note for each
// overlap.
GruppenDatei GruppenDatei::lesen(const QByteArray &inhalt, const std::map<QString, Gewaesser> &gewaesser)
{
    GruppenDatei d;
    // Every error empties gruppen and hinweise, so a caller finds either groups or a message,
    // never both. The lambda returns a copy of d.
    const auto abbruch = [&d](const QString &text) {
        d.gruppen.clear();
        d.hinweise.clear();
        d.fehler = text;
        return d;
    };
    // Splitting on all three newline styles accepts files from any platform.
    const QStringList zeilen = textDekodieren(inhalt).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    std::vector<QString> reihenfolge;
    std::map<QString, std::map<QString, std::vector<GelesenerBereich>>> gelesen;
    bool ersteZeile = true;
    for (qsizetype n = 0; n < zeilen.size(); ++n) {
        const int nr = int(n + 1);
        const QString &zeile = zeilen[n];
        if (zeile.trimmed().isEmpty())
            continue;
        QStringList f = felder(zeile);
        // Only the first non-blank line may be a header, and it is recognised by "Gruppe" in
        // column 1, ignoring case.
        const bool kopf = ersteZeile && f.value(0).compare(QLatin1String("Gruppe"), Qt::CaseInsensitive) == 0;
        ersteZeile = false;
        // The separator check runs before the header is skipped, so a comma-separated header is
        // rejected too.
        if (f.size() == 1) {
            for (QChar andere : {QLatin1Char(','), QLatin1Char('\t'), QLatin1Char('|')})
                if (zeile.contains(andere))
                    return abbruch(QStringLiteral("Zeile %1: Die Spalten sind nicht durch Semikolons getrennt "
                                                  "(erwartet: Gruppe;GEWNR;von;bis).")
                                       .arg(nr));
        }
        if (kopf)
            continue;
        // Empty trailing columns beyond four are dropped, so "A;1;0;100;;" still reads as four
        // columns.
        while (f.size() > 4 && f.last().isEmpty())
            f.removeLast();
        if (f.size() > 4)
            return abbruch(QStringLiteral("Zeile %1: %2 Spalten, erwartet sind höchstens vier (Gruppe;GEWNR;von;bis).")
                               .arg(nr)
                               .arg(f.size()));
        if (f.value(0).isEmpty())
            return abbruch(QStringLiteral("Zeile %1: Die Spalte Gruppe fehlt.").arg(nr));
        if (f.value(1).isEmpty())
            return abbruch(QStringLiteral("Zeile %1: Die Spalte GEWNR fehlt.").arg(nr));
        const QString gruppe = f[0];
        const QString gewNr = f[1];
        const auto g = gewaesser.find(gewNr);
        if (g == gewaesser.end())
            return abbruch(QStringLiteral("Zeile %1: Das Gewässer %2 gibt es nicht.").arg(nr).arg(gewNr));
        const QString vonText = f.value(2);
        const QString bisText = f.value(3);
        // Without stations, the row covers the whole water body; meterInBereichen handles this
        // full int span in long long.
        int lo = INT_MIN;
        int hi = INT_MAX;
        if (!vonText.isEmpty() || !bisText.isEmpty()) {
            if (vonText.isEmpty() || bisText.isEmpty())
                return abbruch(QStringLiteral("Zeile %1: Die Spalte %2 fehlt; von und bis stehen beide oder keine.")
                                   .arg(nr)
                                   .arg(vonText.isEmpty() ? QStringLiteral("von") : QStringLiteral("bis")));
            const std::optional<int> von = station(vonText);
            const std::optional<int> bis = station(bisText);
            if (!von || !bis)
                return abbruch(QStringLiteral("Zeile %1: Die Station „%2“ ist keine ganze Zahl.")
                                   .arg(nr)
                                   .arg(!von ? vonText : bisText));
            lo = std::min(*von, *bis);
            hi = std::max(*von, *bis);
            if (lo == hi)
                return abbruch(QStringLiteral("Zeile %1: von und bis sind gleich (%2).").arg(nr).arg(lo));
            // The bounds are checked only when the water body has both stations; otherwise any
            // pair is accepted.
            if (g->second.von && g->second.bis) {
                const int glo = std::min(*g->second.von, *g->second.bis);
                const int ghi = std::max(*g->second.von, *g->second.bis);
                if (lo < glo || hi > ghi)
                    return abbruch(QStringLiteral("Zeile %1: Die Stationen %2 bis %3 liegen außerhalb des Gewässers %4 "
                                                  "(%5 bis %6).")
                                       .arg(nr)
                                       .arg(*von)
                                       .arg(*bis)
                                       .arg(gewNr)
                                       .arg(glo)
                                       .arg(ghi));
            }
        }
        // reihenfolge keeps the order of first appearance, because the map gelesen sorts groups by
        // name.
        if (!gelesen.count(gruppe))
            reihenfolge.push_back(gruppe);
        gelesen[gruppe][gewNr].push_back({lo, hi, nr});
    }
    if (reihenfolge.empty())
        return abbruch(QStringLiteral("Die Gruppendatei enthält keine Gruppe (erwartet: Gruppe;GEWNR;von;bis je Zeile)."));

    // Open ends of a whole-water row are shown as "…" instead of the INT_MIN or INT_MAX sentinels.
    const auto stationText = [](int s) { return s == INT_MIN || s == INT_MAX ? QStringLiteral("…") : QString::number(s); };
    for (const QString &name : reihenfolge) {
        StatistikGruppe gruppe;
        gruppe.name = name;
        for (auto &[gewNr, bereiche] : gelesen[name]) {
            std::sort(bereiche.begin(), bereiche.end(),
                      [](const GelesenerBereich &a, const GelesenerBereich &b) { return a.lo < b.lo; });
            std::vector<std::pair<int, int>> &vereint = gruppe.bereiche[gewNr];
            const GelesenerBereich *weitester = nullptr;
            for (const GelesenerBereich &b : bereiche) {
                if (weitester && b.lo < weitester->hi) {
                    d.hinweise << QStringLiteral("Zeile %1 überschneidet Zeile %2 (Gruppe %3, Gewässer %4, %5 bis %6); "
                                                 "der gemeinsame Teil zählt einmal.")
                                      .arg(std::max(b.zeile, weitester->zeile))
                                      .arg(std::min(b.zeile, weitester->zeile))
                                      .arg(name, gewNr, stationText(b.lo), stationText(std::min(b.hi, weitester->hi)));
                }
                // Ranges that only touch, such as 0–100 and 100–200, are merged into 0–200 without
                // a note. The strict < above leaves them out of the overlap check.
                if (!vereint.empty() && b.lo <= vereint.back().second)
                    vereint.back().second = std::max(vereint.back().second, b.hi);
                else
                    vereint.emplace_back(b.lo, b.hi);
                if (!weitester || b.hi > weitester->hi)
                    weitester = &b;
            }
        }
        d.gruppen.push_back(std::move(gruppe));
    }
    return d;
}

// Classes 1 … 7 use the panel colours; anything else, including 0, gets light grey 192, 192, 192.
RgbColor statistikFarbe(int klasse)
{
    return klasse >= 1 && klasse <= 7 ? KlassenFarbeVonKlasse(klasse) : RgbColor{192, 192, 192};
}

// Any value outside 1 … 7 is labelled "ohne Ergebnis", not only 0.
QString statistikKlassenText(int klasse)
{
    return klasse >= 1 && klasse <= 7 ? QStringLiteral("Klasse %1").arg(klasse) : QStringLiteral("ohne Ergebnis");
}
