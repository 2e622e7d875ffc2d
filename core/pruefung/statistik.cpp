/*
 * Counts lengths per class for groups of station ranges, with an optional staleness check and an
 * optional class comparison against an earlier version. Groups come from the options, or there is
 * one per chosen water body, and their union forms the total row. A first pass can re-evaluate
 * every section to mark stored results that are stale. The main pass streams the sections through
 * StatistikAbfrage into the group rows and the total. A second read of the earlier version is
 * matched section by section and booked as class transitions in metres. The progress callback can
 * cancel any pass, which yields an empty optional. statistikText and statistikCsv render the
 * result as plain text and as a semicolon-separated table.
 */
#include "core/pruefung/statistik.h"

#include "core/assessment/gsk_scale.h"
#include "core/pruefung/vergleich.h"
#include "core/pruefung/versionsbewertung.h"
#include "core/store/pruefabfragen.h"
#include "core/store/statistikabfrage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>

namespace {

// As the acceptance check: a stored result further off than this is stale.
constexpr double kToleranz = 1e-6;
// Up to this many water bodies are read one by one, else the whole version at once.
constexpr int kEinzelnLesenBis = 200;

QString abschnittName(const QString &gewNr, int id, int von, int bis)
{
    // Water body 12, section 7 from 0 to 500 reads "12 Abschnitt 7 (0-500)".
    return QStringLiteral("%1 Abschnitt %2 (%3-%4)").arg(gewNr).arg(id).arg(von).arg(bis);
}

VergleichWerte vergleichsWerte(const StatistikAbschnitt &a)
{
    VergleichWerte w;
    // werte[0] holds the overall value and werte[1…6] the main parameters; hp[0] stays unset.
    w.gesamt = a.werte[0];
    for (int n = 1; n <= 6; ++n)
        w.hp[size_t(n)] = a.werte[size_t(n)];
    return w;
}

// Ranges of all groups together, so that the whole set counts every metre once.
StatistikGruppe vereinigung(const std::vector<StatistikGruppe> &gruppen)
{
    // Per water body the ranges are sorted and merged when they overlap or touch: (0,500),
    // (500,700), (900,1000) become (0,700), (900,1000).
    StatistikGruppe u;
    u.name = QStringLiteral("Gesamt");
    for (const StatistikGruppe &g : gruppen)
        for (const auto &[gewNr, bereiche] : g.bereiche)
            u.bereiche[gewNr].insert(u.bereiche[gewNr].end(), bereiche.begin(), bereiche.end());
    for (auto &[gewNr, bereiche] : u.bereiche) {
        std::sort(bereiche.begin(), bereiche.end());
        std::vector<std::pair<int, int>> vereint;
        for (const auto &b : bereiche) {
            if (!vereint.empty() && b.first <= vereint.back().second)
                vereint.back().second = std::max(vereint.back().second, b.second);
            else
                vereint.push_back(b);
        }
        bereiche = std::move(vereint);
    }
    return u;
}

} // namespace

Ergebnis<std::optional<StatistikErgebnis>> Statistik::berechnen(const StatistikOptionen &optionen,
                                                                const Fortschritt &fortschritt)
{
    PruefAbfragen abfragen(m_dm);
    StatistikErgebnis e;
    e.histKey = optionen.histKey;
    e.vergleichKey = optionen.vergleichKey;
    e.nachGruppen = optionen.gruppen.has_value();

    std::vector<StatistikGruppe> gruppen;
    if (optionen.gruppen) {
        gruppen = *optionen.gruppen;
    } else {
        const std::set<QString> gewaehlt(optionen.gewNrs.begin(), optionen.gewNrs.end());
        const Ergebnis<std::vector<PruefAbfragen::Gewaesser>> liste = abfragen.gewaesser();
        if (!liste)
            return liste.fehler();
        for (const PruefAbfragen::Gewaesser &g : *liste) {
            // An empty selection takes every water body; each one gets the whole station range
            // INT_MIN to INT_MAX.
            if (!gewaehlt.empty() && !gewaehlt.count(g.gewNr))
                continue;
            StatistikGruppe gruppe;
            gruppe.name = g.gewNr;
            gruppe.bereiche[g.gewNr] = {{INT_MIN, INT_MAX}};
            gruppen.push_back(std::move(gruppe));
        }
    }
    const StatistikGruppe alle = vereinigung(gruppen);
    // For each water body, the indices of the groups that have ranges on it.
    std::map<QString, std::vector<size_t>> gruppenJeGewaesser;
    for (size_t i = 0; i < gruppen.size(); ++i)
        for (const auto &b : gruppen[i].bereiche)
            gruppenJeGewaesser[b.first].push_back(i);
    QStringList gewNrs;
    for (const auto &b : alle.bereiche)
        gewNrs << b.first;
    // Above 200 water bodies an empty list is passed, so the whole version is read at once instead
    // of body by body.
    const bool allesLesen = gewNrs.size() > kEinzelnLesenBis;
    const QStringList lesenNrs = allesLesen ? QStringList() : gewNrs;

    // One step per water body for each pass that runs: main read, staleness check and comparison.
    // Ten water bodies with both options make 30 steps.
    const int schritte = int(gewNrs.size()) * (1 + (optionen.aktualitaet ? 1 : 0) + (optionen.vergleichKey ? 1 : 0));
    int erledigt = 0;
    // The rows come unordered, so a water body may be met twice: the count stops short of the end.
    const auto weiter = [&]() { return !fortschritt || fortschritt(std::min(++erledigt, std::max(schritte - 1, 0)), schritte); };

    // Stale stored results: a fresh evaluation of each section, compared column by column.
    std::map<int, bool> veraltet;
    // A section counts as stale as soon as any column differs by more than the tolerance; the rest
    // of its columns are not compared.
    if (optionen.aktualitaet) {
        e.aktualitaetGeprueft = true;
        Ergebnis<std::vector<typGsgkTypKatalog>> kataloge = abfragen.kataloge();
        if (!kataloge)
            return kataloge.fehler();
        VersionsBewertung bewertung(abfragen, std::move(kataloge).wert());
        const QStringList &spalten = PruefAbfragen::ergebnisSpalten();
        for (const QString &gewNr : gewNrs) {
            const Ergebnis<std::vector<PruefAbfragen::Abschnitt>> abschnitte = abfragen.abschnitte(gewNr, optionen.histKey);
            if (!abschnitte)
                return abschnitte.fehler();
            const Ergebnis<void> bewertet =
                bewertung.durchlaufen(gewNr, optionen.histKey, *abschnitte,
                                      [&](const PruefAbfragen::Abschnitt &a, AbschnittAuswertung &auswertung,
                                          const std::vector<typGsgkSulgGelesen> &) {
                                          const typAbschnittErgebnisse frisch = auswertung.AbschnittErgebnisse();
                                          for (int c = 0; c < spalten.size(); ++c) {
                                              if (std::abs(PruefAbfragen::ergebnisFeld(a.gespeichert, c)
                                                           - PruefAbfragen::ergebnisFeld(frisch, c))
                                                  > kToleranz) {
                                                  veraltet[a.id] = true;
                                                  break;
                                              }
                                          }
                                      });
            if (!bewertet)
                return bewertet.fehler();
            if (!weiter())
                return std::optional<StatistikErgebnis>();
        }
    }

    e.zeilen.resize(gruppen.size());
    for (size_t i = 0; i < gruppen.size(); ++i)
        e.zeilen[i].name = gruppen[i].name;
    e.summe.name = alle.name;
    std::map<QString, std::vector<VergleichEingabe>> nachher;
    QString letzteNr;
    // The groups of the last water body met: rows of one water body mostly come together.
    std::vector<std::pair<size_t, const std::vector<std::pair<int, int>> *>> gruppenDesGewaessers;
    const std::vector<std::pair<int, int>> *alleDesGewaessers = nullptr;
    // The callback returns false to stop reading. When the water body changes, the cached group
    // ranges are refreshed, and a water body outside every range is skipped row by row.
    const Ergebnis<bool> gelesen = StatistikAbfrage(m_dm).lesen(lesenNrs, optionen.histKey, [&](const StatistikAbschnitt &a) {
        if (a.gewNr != letzteNr) {
            letzteNr = a.gewNr;
            gruppenDesGewaessers.clear();
            const auto it = alle.bereiche.find(a.gewNr);
            alleDesGewaessers = it == alle.bereiche.end() ? nullptr : &it->second;
            if (!alleDesGewaessers)
                return true;
            for (size_t i : gruppenJeGewaesser[a.gewNr])
                gruppenDesGewaessers.emplace_back(i, &gruppen[i].bereiche.at(a.gewNr));
            if (!weiter())
                return false;
        }
        if (!alleDesGewaessers)
            return true;
        // The veraltet map is empty when no staleness check ran, so no section is then listed as
        // stale.
        const bool istVeraltet = !veraltet.empty() && veraltet.count(a.id) > 0;
        const auto name = [&] { return abschnittName(a.gewNr, a.id, a.von, a.bis); };
        // A section is listed as stale in a row only when abschnittZaehlen returns true for that
        // row.
        for (const auto &[i, bereiche] : gruppenDesGewaessers)
            if (abschnittZaehlen(e.zeilen[i], *bereiche, a) && istVeraltet)
                e.zeilen[i].veraltet << name();
        if (abschnittZaehlen(e.summe, *alleDesGewaessers, a)) {
            if (istVeraltet) {
                e.summe.veraltet << name();
                ++e.veraltet;
            }
            // Comparison input is collected only for sections that abschnittZaehlen took into the
            // total.
            if (optionen.vergleichKey)
                nachher[a.gewNr].push_back({{a.id, a.von, a.bis}, vergleichsWerte(a)});
        }
        return true;
    });
    if (!gelesen)
        return gelesen.fehler();
    if (!*gelesen)
        return std::optional<StatistikErgebnis>();
    // Only when every water body is listed are rows without sections dropped. After that, row
    // indices no longer match group indices, which is why rows are later found by name.
    if (!optionen.gruppen && optionen.gewNrs.isEmpty())
        e.zeilen.erase(std::remove_if(e.zeilen.begin(), e.zeilen.end(),
                                      [](const StatistikZeile &z) { return z.abschnitte == 0; }),
                       e.zeilen.end());

    if (optionen.vergleichKey) {
        std::map<QString, std::vector<VergleichEingabe>> vorher;
        letzteNr.clear();
        const Ergebnis<bool> verglichen =
            StatistikAbfrage(m_dm).lesen(lesenNrs, *optionen.vergleichKey, [&](const StatistikAbschnitt &a) {
                if (a.gewNr != letzteNr) {
                    letzteNr = a.gewNr;
                    // Progress advances only for water bodies in the set.
                    if (alle.bereiche.count(a.gewNr) && !weiter())
                        return false;
                }
                const auto it = alle.bereiche.find(a.gewNr);
                // A section of the earlier version is kept when at least one metre of it lies
                // inside the total's ranges.
                if (it != alle.bereiche.end()
                    && (meterInBereichen(it->second, std::min(a.von, a.bis), std::max(a.von, a.bis)) > 0))
                    vorher[a.gewNr].push_back({{a.id, a.von, a.bis}, vergleichsWerte(a)});
                return true;
            });
        if (!verglichen)
            return verglichen.fehler();
        if (!*verglichen)
            return std::optional<StatistikErgebnis>();

        std::map<QString, size_t> zeileJeName;
        // Maps each remaining row's name to its index; groups dropped above have no entry and are
        // skipped when booking.
        for (size_t i = 0; i < e.zeilen.size(); ++i)
            zeileJeName[e.zeilen[i].name] = i;
        e.uebergaenge.resize(e.zeilen.size());
        // The metres of a section inside each row's ranges and the whole set's.
        const auto verteilen = [&](const QString &gewNr, const VergleichAbschnitt &a,
                                   const std::function<void(KlassenUebergang &, long long)> &buchen) {
            // Both ends are put in order, so a backwards section still yields its metres.
            const int lo = std::min(a.von, a.bis);
            const int hi = std::max(a.von, a.bis);
            for (size_t i : gruppenJeGewaesser[gewNr]) {
                const auto z = zeileJeName.find(gruppen[i].name);
                if (z == zeileJeName.end())
                    continue;
                if (const long long m = meterInBereichen(gruppen[i].bereiche.at(gewNr), lo, hi); m > 0)
                    buchen(e.uebergaenge[z->second], m);
            }
            if (const long long m = meterInBereichen(alle.bereiche.at(gewNr), lo, hi); m > 0)
                buchen(e.uebergangSumme, m);
        };
        // A water body found in neither version is skipped; a missing side is matched against the
        // empty list keine.
        for (const QString &gewNr : gewNrs) {
            const auto v = vorher.find(gewNr);
            const auto n = nachher.find(gewNr);
            if (v == vorher.end() && n == nachher.end())
                continue;
            static const std::vector<VergleichEingabe> keine;
            VergleichErgebnis ve;
            abschnitteZuordnen(gewNr, v == vorher.end() ? keine : v->second, n == nachher.end() ? keine : n->second, ve);
            // Matched pairs are booked by the metres of the later section, and unmatched sections
            // by their own metres.
            for (const VergleichZeile &z : ve.zeilen)
                verteilen(gewNr, z.nachher, [&](KlassenUebergang &u, long long m) {
                    u.zaehlen(z.klasseVorher(), z.klasseNachher(), m);
                });
            for (const NichtZugeordnet &a : ve.nurVorher)
                verteilen(gewNr, a.abschnitt, [](KlassenUebergang &u, long long m) { u.nurVorher += m; });
            for (const NichtZugeordnet &a : ve.nurNachher)
                verteilen(gewNr, a.abschnitt, [](KlassenUebergang &u, long long m) { u.nurNachher += m; });
        }
    }
    return std::optional<StatistikErgebnis>(std::move(e));
}

QString kmText(long long meter)
{
    // Metres are printed as km with a comma and three decimals: 12345 gives "12,345" and -50 gives
    // "-0,050".
    const QString vorzeichen = meter < 0 ? QStringLiteral("-") : QString();
    const long long m = std::llabs(meter);
    return vorzeichen + QStringLiteral("%1,%2").arg(m / 1000).arg(m % 1000, 3, 10, QLatin1Char('0'));
}

namespace {

QString prozent(double p)
{
    // One decimal with a comma: 12.34 gives "12,3".
    return QString::number(p, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString indexText(double v)
{
    // A mean index of 0 or below is printed as "-".
    return v > 0 ? QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) : QStringLiteral("-");
}

QString rechts(const QString &t, int breite) { return t.rightJustified(breite); }

// Per row: a heading, a column line, then one line per quantity. Classes 1 to 7 come first and
// class 0 last as "ohne", each 19 wide, followed by the mean index 8 wide.
void zeileSchreiben(QStringList &out, const StatistikZeile &z)
{
    out << QStringLiteral("%1: %2 km, %3 Abschnitte").arg(z.name, kmText(z.meter)).arg(z.abschnitte);
    QString kopf = QStringLiteral("  %1").arg(QString(), -22);
    for (int k = 1; k <= 7; ++k)
        kopf += rechts(QStringLiteral("Kl. %1").arg(k), 19);
    kopf += rechts(QStringLiteral("ohne"), 19) + rechts(QStringLiteral("Mittel"), 8);
    out << kopf;
    for (int g = 0; g < StatistikGroesse::kAnzahl; ++g) {
        const KlassenVerteilung &v = z.groessen[size_t(g)];
        QString t = QStringLiteral("  %1").arg(StatistikGroesse::name(g), -22);
        for (int k : {1, 2, 3, 4, 5, 6, 7, 0})
            t += rechts(QStringLiteral("%1 km %2 %").arg(kmText(v.meter[size_t(k)]), prozent(v.anteil(k))), 19);
        t += rechts(indexText(v.mittlererIndex()), 8);
        out << t;
    }
    if (!z.veraltet.isEmpty())
        out << QStringLiteral("  veraltete Ergebnisse (%1): %2").arg(z.veraltet.size()).arg(z.veraltet.join(QStringLiteral(", ")));
}

void uebergangSchreiben(QStringList &out, const QString &name, const KlassenUebergang &u)
{
    out << QStringLiteral("%1: besser %2 km, unverändert %3 km, schlechter %4 km, nicht vergleichbar %5 km, "
                          "nur vorher %6 km, nur nachher %7 km")
               .arg(name, kmText(u.besser), kmText(u.unveraendert), kmText(u.schlechter), kmText(u.nichtVergleichbar),
                    kmText(u.nurVorher), kmText(u.nurNachher));
}

} // namespace

QStringList statistikText(const StatistikErgebnis &e, const QString &titel)
{
    QStringList out;
    out << titel;
    out << QStringLiteral("Längen in km, Anteile an der Länge; Mittel: längengewichteter mittlerer Index.");
    for (const StatistikZeile &z : e.zeilen)
        zeileSchreiben(out, z);
    zeileSchreiben(out, e.summe);
    if (e.aktualitaetGeprueft)
        out << QStringLiteral("Abschnitte mit veralteten gespeicherten Ergebnissen: %1").arg(e.veraltet);
    else
        out << QStringLiteral("Aktualität der gespeicherten Ergebnisse nicht geprüft.");
    if (e.vergleichKey) {
        out << QStringLiteral("Vergleich %1 -> %2 (Gesamtbewertung, Längen der späteren Abschnitte):")
                   .arg(versionText(*e.vergleichKey), versionText(e.histKey));
        // Guarded by both sizes, so rows and transitions are paired only as far as both exist.
        for (size_t i = 0; i < e.zeilen.size() && i < e.uebergaenge.size(); ++i)
            uebergangSchreiben(out, e.zeilen[i].name, e.uebergaenge[i]);
        uebergangSchreiben(out, e.summe.name, e.uebergangSumme);
        out << QStringLiteral("Klassenübergänge in km (Zeile vorher, Spalte nachher, 0 ohne Ergebnis):");
        QString kopf = QStringLiteral("  %1").arg(QStringLiteral("vorher"), -8);
        for (int n = 0; n <= 7; ++n)
            kopf += rechts(QString::number(n), 11);
        out << kopf;
        // Only the total's transition matrix is printed: rows are the earlier class and columns
        // the later one, 0 to 7.
        for (int v = 0; v <= 7; ++v) {
            QString t = QStringLiteral("  %1").arg(QString::number(v), -8);
            for (int n = 0; n <= 7; ++n)
                t += rechts(kmText(e.uebergangSumme.meter[size_t(v)][size_t(n)]), 11);
            out << t;
        }
    }
    return out;
}

// One line per quantity for every row and then the total, separated by semicolons, with CRLF line
// ends, encoded as UTF-8.
QByteArray statistikCsv(const StatistikErgebnis &e)
{
    QStringList zeilen;
    QStringList kopf{QStringLiteral("Gruppe"), QStringLiteral("Wert"), QStringLiteral("Länge km"),
                     QStringLiteral("Abschnitte")};
    for (int k = 1; k <= 7; ++k)
        kopf << QStringLiteral("Klasse %1 km").arg(k) << QStringLiteral("Klasse %1 %").arg(k);
    kopf << QStringLiteral("ohne Ergebnis km") << QStringLiteral("ohne Ergebnis %") << QStringLiteral("mittlerer Index")
         << QStringLiteral("veraltet");
    zeilen << kopf.join(QLatin1Char(';'));
    std::vector<const StatistikZeile *> alle;
    for (const StatistikZeile &z : e.zeilen)
        alle.push_back(&z);
    alle.push_back(&e.summe);
    for (const StatistikZeile *z : alle) {
        for (int g = 0; g < StatistikGroesse::kAnzahl; ++g) {
            const KlassenVerteilung &v = z->groessen[size_t(g)];
            QString name = z->name;
            // A name containing a semicolon or a quote is quoted, with its quotes doubled: a"b
            // becomes "a""b".
            if (name.contains(QLatin1Char(';')) || name.contains(QLatin1Char('"')))
                name = QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            QStringList f{name, StatistikGroesse::kuerzel(g), kmText(z->meter), QString::number(z->abschnitte)};
            for (int k : {1, 2, 3, 4, 5, 6, 7, 0})
                f << kmText(v.meter[size_t(k)]) << prozent(v.anteil(k));
            f << indexText(v.mittlererIndex()) << QString::number(z->veraltet.size());
            zeilen << f.join(QLatin1Char(';'));
        }
    }
    return (zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}
