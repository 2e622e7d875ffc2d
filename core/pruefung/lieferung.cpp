/*
 * Compares a delivery package database with the office database and either plans or writes the
 * result, and it also writes packages and a spreadsheet report. lieferEinordnen classifies every
 * water body, section and object from up to three checksums: the package's, the office's and the
 * one recorded at hand-out in the package's states. berichten checks the package, the rights and
 * the catalogue fingerprint, runs the checks, rejects whole water bodies with blocking findings,
 * and runs gewaesserBearbeiten for each remaining body inside alsEinheit, so a failure there
 * affects only that body. ablehnen and abbrechen do not return; ausfuehren turns their failure
 * into an Ergebnis.
 */
#include "core/pruefung/lieferung.h"

#include "core/pruefung/pruefnamen.h"
#include "core/store/ravodb_datamodule.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using namespace Lieferpaket;

// Gives the word that reports and the spreadsheet show for an action; a value outside the
// enumeration gives an empty text.
QString lieferAktionText(LieferAktion aktion)
{
    switch (aktion) {
    case LieferAktion::Neu: return QStringLiteral("neu");
    case LieferAktion::Ersetzt: return QStringLiteral("ersetzt");
    case LieferAktion::Unveraendert: return QStringLiteral("unverändert");
    case LieferAktion::Konflikt: return QStringLiteral("Konflikt");
    case LieferAktion::Abgelehnt: return QStringLiteral("abgelehnt");
    }
    return QString();
}

// The decision table, e.g. not in the office and never handed out gives Neu; handed out with the
// office still at the hand-out checksum and the package changed gives Ersetzt; both changed gives
// Konflikt. The row versions in the comparison take no part in the decision.
LieferAktion lieferEinordnen(const LieferVergleich &v, QString *grund)
{
    const auto mit = [grund](LieferAktion a, const QString &text) {
        if (grund)
            *grund = text;
        return a;
    };
    // Absent from the office: either never there, or deleted there after the hand-out.
    if (!v.imAmt) {
        if (!v.ausgegeben)
            return mit(LieferAktion::Neu, QStringLiteral("im Amt noch nicht vorhanden"));
        if (v.paket == v.ausgabe)
            return mit(LieferAktion::Unveraendert,
                       QStringLiteral("im Amt nach der Ausgabe gelöscht, im Paket unverändert; bleibt gelöscht"));
        return mit(LieferAktion::Konflikt, QStringLiteral("im Amt nach der Ausgabe gelöscht, im Paket geändert"));
    }
    // Equal content in package and office needs nothing, whatever the history.
    if (v.amt == v.paket)
        return mit(LieferAktion::Unveraendert, QStringLiteral("Paket und Amt stimmen überein"));
    // Not handed out but present in the office means something else already stands at that place.
    if (!v.ausgegeben)
        return mit(LieferAktion::Konflikt,
                   QStringLiteral("im Paket neu erfasst, im Amt liegt an derselben Stelle ein anderer Stand"));
    if (v.paket == v.ausgabe)
        return mit(LieferAktion::Unveraendert,
                   QStringLiteral("im Paket seit der Ausgabe unverändert; der Stand des Amts bleibt"));
    // A save that changed nothing still counts up the row version; the
    // content decides, so that no office work can be lost by replacing.
    if (v.amt == v.ausgabe)
        return mit(LieferAktion::Ersetzt, QStringLiteral("nur im Paket seit der Ausgabe geändert"));
    return mit(LieferAktion::Konflikt, QStringLiteral("im Amt und im Paket seit der Ausgabe geändert"));
}

// Findings of these kinds reject a whole water body in berichten and are marked in the
// spreadsheet; all other kinds are reported only.
bool befundLehntAb(BefundArt art)
{
    switch (art) {
    case BefundArt::ProzentUeber100:
    case BefundArt::AnzahlUeberGrenze:
    case BefundArt::Ueberlappung:
    case BefundArt::Rueckwaerts:
    case BefundArt::AusserhalbGewaesser:
    case BefundArt::GleicheStationen:
        return true;
    default:
        return false;
    }
}

int LieferBericht::anzahl(LieferAktion aktion) const
{
    return int(std::count_if(posten.begin(), posten.end(), [aktion](const LieferPosten &p) { return p.aktion == aktion; }));
}

// Conflicts alone switch between singular and plural, e.g. "2 neu, 0 ersetzt, 5 unverändert, 1
// Konflikt, 0 abgelehnt".
QString LieferBericht::zusammenfassung() const
{
    const int konflikte = anzahl(LieferAktion::Konflikt);
    return QStringLiteral("%1 neu, %2 ersetzt, %3 unverändert, %4, %5 abgelehnt")
        .arg(anzahl(LieferAktion::Neu))
        .arg(anzahl(LieferAktion::Ersetzt))
        .arg(anzahl(LieferAktion::Unveraendert))
        .arg(konflikte == 1 ? QStringLiteral("1 Konflikt") : QStringLiteral("%1 Konflikte").arg(konflikte))
        .arg(anzahl(LieferAktion::Abgelehnt));
}

// The first line is always the header, which the spreadsheet reads back as its title. A rejected
// report stops after the reason; otherwise findings, entries, a count of hidden unchanged entries,
// a note on cancelling and the summary follow.
QStringList LieferBericht::zeilen(bool alle) const
{
    QStringList z;
    z << QStringLiteral("Lieferung %1 (%2 aus %3, erstellt %4)")
             .arg(paket, kopf.art, kopf.quelle, kopf.erstellt.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    if (!abgelehnt.isEmpty()) {
        z << abgelehnt;
        return z;
    }
    if (!befunde.empty()) {
        z << QStringLiteral("Befunde der Prüfung (%1):").arg(befunde.size());
        for (const Befund &b : befunde) {
            // Findings without a section (id 0 or less) show only the water body number.
            const QString ort = b.abschnittId > 0
                ? QStringLiteral("%1 Abschnitt %2 (%3–%4)").arg(b.gewNr).arg(b.abschnittId).arg(b.von).arg(b.bis)
                : b.gewNr;
            z << QStringLiteral("  %1: %2%3 – %4")
                     .arg(ort, befundArtText(b.art), b.parameter.isEmpty() ? QString() : QStringLiteral(", ") + b.parameter,
                          b.text);
        }
    }
    z << (ausgefuehrt ? QStringLiteral("Eingespielt:") : QStringLiteral("Geplant:"));
    int ausgelassen = 0;
    for (const LieferPosten &p : posten) {
        // Unless every entry is asked for, unchanged entries are counted here instead of listed.
        if (!alle && !zeigen(p.aktion)) {
            ++ausgelassen;
            continue;
        }
        z << QStringLiteral("  %1: %2 – %3").arg(p.gegenstand, lieferAktionText(p.aktion), p.grund);
        for (const QString &u : p.unterschiede)
            z << QStringLiteral("      ") + u;
    }
    if (ausgelassen > 0)
        z << (ausgelassen == 1 ? QStringLiteral("  (1 unveränderter Eintrag nicht aufgeführt)")
                               : QStringLiteral("  (%1 unveränderte Einträge nicht aufgeführt)").arg(ausgelassen));
    if (abgebrochen)
        z << QStringLiteral("Abgebrochen; die übrigen Gewässer wurden nicht eingespielt.");
    z << zusammenfassung();
    return z;
}

// Unchanged entries are the only ones hidden from the short listing.
bool LieferBericht::zeigen(LieferAktion aktion)
{
    return aktion != LieferAktion::Unveraendert;
}

namespace {

// Field-made sections have no office id worth showing, so callers pass mitId only for handed-out
// ones.
QString abschnittName(const Abschnitt &a, bool mitId)
{
    return mitId ? QStringLiteral("Abschnitt %1 (Station %2–%3)").arg(a.id).arg(a.von).arg(a.bis)
                 : QStringLiteral("Abschnitt Station %1–%2").arg(a.von).arg(a.bis);
}

QString objektName(const Objekt &o)
{
    // trimmed removes the trailing space left when both fields are empty or only the station is
    // set.
    return QStringLiteral("Objekt Station %1 %2")
        .arg(o.felder.value(QStringLiteral("STATION")).toString(), o.felder.value(QStringLiteral("DATEINAME")).toString())
        .trimmed();
}

// Maps the stored value columns to the words of the parameter pages; any other column name is
// shown as it stands.
QString einzelwertSpalte(const QString &spalte)
{
    if (spalte == QLatin1String("WERT_L"))
        return QStringLiteral("links");
    if (spalte == QLatin1String("WERT_M"))
        return QStringLiteral("Mitte");
    if (spalte == QLatin1String("WERT_R"))
        return QStringLiteral("rechts");
    if (spalte == QLatin1String("KEINEDATEN"))
        return QStringLiteral("keine Daten");
    return spalte;
}

// The stored parts of a single value, "links 1, rechts 2".
QString einzelwertText(const Felder &w)
{
    // The two key columns are left out, since they name the list and the entry rather than a
    // value.
    QStringList teile;
    for (auto it = w.cbegin(); it != w.cend(); ++it)
        if (it.key() != QLatin1String("TYPID") && it.key() != QLatin1String("TEMPLATEID") && !it.value().isNull())
            teile << einzelwertSpalte(it.key()) + QLatin1Char(' ') + wertAnzeige(it.value());
    // A value with no non-null columns is still shown as set.
    return teile.isEmpty() ? QStringLiteral("gesetzt") : teile.join(QStringLiteral(", "));
}

// Field differences first, then single values grouped by list and entry. Keys from both sides are
// visited in ascending order; for each, only the first value per side is compared, column by
// column over the office value's columns. A key with equal first values and equal counts is
// skipped; equal first values with different counts report the counts, e.g. 2 office entries
// against 1 package entry.
QStringList abschnittUnterschiede(const Abschnitt &amt, const Abschnitt &paket, const Katalogtexte &katalog)
{
    QStringList u = unterschiede(amt.felder, paket.felder);
    // Single values by list and entry, as the parameter pages show them.
    using Schluessel = std::pair<int, int>;
    const auto nachEintrag = [](const std::vector<Felder> &werte) {
        std::map<Schluessel, std::vector<const Felder *>> m;
        for (const Felder &w : werte)
            m[{w.value(QStringLiteral("TYPID")).toInt(), w.value(QStringLiteral("TEMPLATEID")).toInt()}].push_back(&w);
        return m;
    };
    const auto imAmt = nachEintrag(amt.werte);
    const auto imPaket = nachEintrag(paket.werte);
    std::set<Schluessel> alle;
    for (const auto &[k, v] : imAmt)
        alle.insert(k);
    for (const auto &[k, v] : imPaket)
        alle.insert(k);
    for (const Schluessel &k : alle) {
        const auto a = imAmt.find(k);
        const auto p = imPaket.find(k);
        // Each vector in the maps holds at least one pointer, so front() is safe whenever the key
        // was found.
        const Felder *wa = a == imAmt.end() ? nullptr : a->second.front();
        const Felder *wp = p == imPaket.end() ? nullptr : p->second.front();
        QString aenderung;
        if (wa && wp) {
            QStringList teile;
            for (const QString &spalte : wa->keys())
                if (spalte != QLatin1String("TYPID") && spalte != QLatin1String("TEMPLATEID")
                    && !unterschiede({{spalte, wa->value(spalte)}}, {{spalte, wp->value(spalte)}}).isEmpty())
                    teile << einzelwertSpalte(spalte) + QLatin1Char(' ')
                                 + wertePaarAnzeige(wa->value(spalte), wp->value(spalte));
            if (teile.isEmpty() && a->second.size() == p->second.size())
                continue;
            aenderung = teile.isEmpty() ? QStringLiteral("%1 Einträge → %2 Einträge").arg(a->second.size()).arg(p->second.size())
                                        : teile.join(QStringLiteral(", "));
        } else if (wa) {
            aenderung = einzelwertText(*wa) + QStringLiteral(" → nicht gesetzt");
        } else {
            aenderung = QStringLiteral("nicht gesetzt → ") + einzelwertText(*wp);
        }
        // An unknown entry falls back to its number, e.g. "Eintrag 12".
        const QString eintrag = katalog.eintraege.value(k.second);
        u << QStringLiteral("%1 „%2“: %3")
                 .arg(PruefNamen::parameterName(k.first, katalog.listen.value(k.first)),
                      eintrag.isEmpty() ? QStringLiteral("Eintrag %1").arg(k.second) : eintrag, aenderung);
    }
    return u;
}

// A replaced row that changed between plan and write: the water body's
// transaction rolls back.
[[noreturn]] void zwischenzeitlichGeaendert(const QString &was)
{
    // As noreturn it leaves through ablehnen, so the caller's statements after a failed replace
    // never run.
    ablehnen(QStringLiteral("%1 wurde im Amt während des Einspielens geändert.").arg(was));
}

} // namespace

// Compares one water body of the package with the office and, when writing, applies the result; it
// returns one entry per item. The order is fixed: the water body first, then the archive, the
// office index, the sections, sections missing from the package, and the objects. Writing calls
// rely on the surrounding unit: a failed replace or a deleted water body rejects the whole body.
std::vector<LieferPosten> Einspielung::gewaesserBearbeiten(const QString &gewNr, int histKey, bool schreiben,
                                                           const EinspielOptionen &optionen)
{
    const auto &fortschritt = optionen.fortschritt;
    Speicher amt(m_amt);
    Speicher paket(m_paket);
    // Writing runs prepare the office store here; werteAbschliessen at the end closes what
    // werteSammeln opened.
    if (schreiben) {
        amt.werteSammeln();
        amt.neueAbschnitteOhneWerteprotokoll();
    }
    // Hand-out states are keyed by kind and key, e.g. "1/42" for kind 1 with key 42, so that keys
    // of different kinds cannot collide.
    QHash<QString, Stand> staende;
    for (const Stand &s : staendeLesen(m_paket, gewNr))
        staende.insert(QString::number(int(s.art)) + QLatin1Char('/') + s.schluessel, s);
    const auto stand = [&](Art art, const QString &schluessel) -> const Stand * {
        auto it = staende.constFind(QString::number(int(art)) + QLatin1Char('/') + schluessel);
        return it == staende.constEnd() ? nullptr : &*it;
    };
    std::vector<LieferPosten> posten;
    const auto eintragen = [&](const QString &gegenstand, LieferAktion aktion, const QString &grund,
                               const QStringList &unterschiede = {}) {
        posten.push_back({gewNr, gegenstand, aktion, grund, unterschiede});
    };

    // The water body first: its sections and objects find it by number.
    const std::optional<Gewaesser> gPaket = paket.gewaesser(gewNr);
    // ablehnen does not return, so gPaket is dereferenced below only when it holds a value.
    if (!gPaket)
        ablehnen(QStringLiteral("Das Gewässer %1 fehlt im Paket.").arg(gewNr));
    {
        const std::optional<Gewaesser> gAmt = amt.gewaesser(gewNr);
        LieferVergleich v;
        v.paket = pruefsumme(*gPaket);
        if (const Stand *s = stand(Art::Gewaesser, gewNr)) {
            v.ausgegeben = true;
            v.ausgabe = s->pruefsumme;
            v.ausgabeVersion = s->rowVersion;
        }
        if (gAmt) {
            v.imAmt = true;
            v.amt = pruefsumme(*gAmt);
            v.amtVersion = gAmt->rowVersion;
        }
        QString grund;
        const LieferAktion a = lieferEinordnen(v, &grund);
        const QString name = QStringLiteral("Gewässer %1").arg(gewNr);
        if (schreiben && a == LieferAktion::Neu)
            amt.gewaesserEinfuegen(*gPaket);
        // Ersetzt implies the body is in the office, so gAmt is set; the row version read here
        // makes the replace fail if the office row changed in the meantime.
        if (schreiben && a == LieferAktion::Ersetzt && !amt.gewaesserErsetzen(*gPaket, gAmt->rowVersion))
            zwischenzeitlichGeaendert(name);
        // A conflict with the body still in the office goes on to the sections.
        if (a == LieferAktion::Konflikt && !gAmt)
            // Sections cannot go in without their water body.
            ablehnen(QStringLiteral("Das Gewässer %1 wurde im Amt nach der Ausgabe gelöscht.").arg(gewNr));
        eintragen(name, a, grund, gAmt ? unterschiede(gAmt->felder, gPaket->felder) : QStringList());
    }

    // A planning run creates nothing; without a package archive the office archive is made from
    // empty fields.
    if (histKey >= 0 && schreiben) {
        const std::optional<Felder> archiv = paket.archiv(histKey);
        amt.archivAnlegen(histKey, archiv ? *archiv : Felder{});
    }

    // The office's sections of the water body in this version as key, row
    // version and checksum: the package streams past this index, and only a
    // section whose differences are reported is read whole.
    struct AmtStand
    {
        int id = 0;
        int rowVersion = 0;
        QByteArray pruefsumme;
    };
    QHash<int, AmtStand> amtNachId;
    QHash<QPair<int, int>, QList<int>> amtNachOrt;  // IDs by stations, in station order
    // Only keys, versions and checksums are kept, so the office side costs no full section objects
    // in memory.
    amt.abschnitteDurchlaufen(gewNr, histKey, [&](Abschnitt &d) {
        amtNachId.insert(d.id, {d.id, d.rowVersion, pruefsumme(d)});
        amtNachOrt[{d.von, d.bis}] << d.id;
    });

    QSet<int> imPaket;
    // Each package section is classified against its office counterpart: a handed-out one by its
    // id, a field-made one by its stations.
    paket.abschnitteDurchlaufen(gewNr, histKey, [&](Abschnitt &a) {
        imPaket.insert(a.id);
        LieferVergleich v;
        std::optional<AmtStand> gegenueber;
        const Stand *s = stand(Art::Abschnitt, QString::number(a.id));
        if (s) {
            v.paket = pruefsumme(a);
            v.ausgegeben = true;
            v.ausgabe = s->pruefsumme;
            v.ausgabeVersion = s->rowVersion;
            // The index covers only this water body and version; a section moved elsewhere is read
            // singly.
            if (amtNachId.contains(a.id)) {
                gegenueber = amtNachId.value(a.id);
            } else if (const std::optional<Abschnitt> anderswo = amt.abschnitt(a.id)) {
                // Moved to another water body or version since the hand-out.
                gegenueber = AmtStand{anderswo->id, anderswo->rowVersion, pruefsumme(*anderswo)};
            }
        } else {
            // Made in the field: the office knows it only by its place.
            const QList<int> amOrt = amtNachOrt.value({a.von, a.bis});
            // Nothing to compare with: new whatever it holds, and a large new
            // lot is not hashed section by section for nothing.
            if (!amOrt.isEmpty())
                v.paket = pruefsumme(a);
            // The first section at the place is taken, then replaced by any later one with the
            // package's checksum, e.g. ids [7, 9] with 9 equal give 9, with none equal give 7.
            for (const int id : amOrt) {
                const AmtStand &d = amtNachId[id];
                if (!gegenueber || d.pruefsumme == v.paket)
                    gegenueber = d;
            }
        }
        if (gegenueber) {
            v.imAmt = true;
            v.amt = gegenueber->pruefsumme;
            v.amtVersion = gegenueber->rowVersion;
        }
        QString grund;
        const LieferAktion aktion = lieferEinordnen(v, &grund);
        const QString name = abschnittName(a, s != nullptr);
        QStringList unterschiedeAmtPaket;
        // Unchanged items skip reading the whole office section; only reported changes pay for it.
        if (gegenueber && aktion != LieferAktion::Unveraendert)
            if (const std::optional<Abschnitt> imAmt = amt.abschnitt(gegenueber->id))
                unterschiedeAmtPaket = abschnittUnterschiede(*imAmt, a, katalogtexte());
        if (schreiben && aktion == LieferAktion::Neu) {
            // The office assigns a new id, which the reason reports.
            const int neu = amt.abschnittEinfuegen(a, false);
            grund += QStringLiteral(", angelegt als Abschnitt %1").arg(neu);
        }
        if (schreiben && aktion == LieferAktion::Ersetzt) {
            // A negative key means no backup; otherwise the archive is set up and the office's
            // current state copied into it before replacing.
            if (optionen.archivSichern >= 0) {
                amt.archivAnlegen(optionen.archivSichern,
                                  {{QStringLiteral("BESCHREIBUNG"), QStringLiteral("Stand vor dem Einspielen einer Lieferung")},
                                   {QStringLiteral("DATUM"), QDate::currentDate()}});
                const int kopie = amt.abschnittArchivieren(gegenueber->id, optionen.archivSichern);
                grund += QStringLiteral("; bisheriger Stand als Abschnitt %1 im Archiv %2")
                             .arg(kopie)
                             .arg(optionen.archivSichern);
            }
            // gegenueber is set here, since Ersetzt needs the section in the office.
            if (!amt.abschnittErsetzen(gegenueber->id, gegenueber->rowVersion, a))
                zwischenzeitlichGeaendert(name);
        }
        eintragen(name, aktion, grund, unterschiedeAmtPaket);
        // Progress every 1000 package sections, counted by distinct ids seen.
        if (fortschritt && imPaket.size() % 1000 == 0)
            fortschritt(gewNr, int(imPaket.size()));
    });
    // Handed-out sections of this body that the package no longer holds are reported, never
    // deleted.
    for (auto it = staende.cbegin(); it != staende.cend(); ++it)
        if (it->art == Art::Abschnitt && !imPaket.contains(it->schluessel.toInt()))
            eintragen(QStringLiteral("Abschnitt %1").arg(it->schluessel), LieferAktion::Unveraendert,
                      QStringLiteral("im Paket nicht mehr enthalten; der Stand des Amts bleibt"));

    paket.objekteDurchlaufen(gewNr, [&](Objekt &o) {
        LieferVergleich v;
        v.paket = pruefsumme(o);
        std::optional<Objekt> gegenueber;
        const Stand *s = stand(Art::Objekt, QString::number(o.id));
        if (s) {
            v.ausgegeben = true;
            v.ausgabe = s->pruefsumme;
            v.ausgabeVersion = s->rowVersion;
            // A handed-out object is compared only with the office object of the same id.
            gegenueber = amt.objekt(o.id);
        } else {
            // A field-made object is matched by station and file name, with the same preference
            // for an equal checksum as for sections.
            for (const Objekt &d : amt.objekteAn(gewNr, o.felder.value(QStringLiteral("STATION")),
                                                 o.felder.value(QStringLiteral("DATEINAME"))))
                if (!gegenueber || pruefsumme(d) == v.paket)
                    gegenueber = d;
        }
        if (gegenueber) {
            v.imAmt = true;
            v.amt = pruefsumme(*gegenueber);
            // Objects carry no row version: the content stands for it.
            v.amtVersion = v.ausgabeVersion;
        }
        QString grund;
        const LieferAktion aktion = lieferEinordnen(v, &grund);
        if (schreiben && aktion == LieferAktion::Neu)
            amt.objektEinfuegen(o, false);
        if (schreiben && aktion == LieferAktion::Ersetzt)
            amt.objektErsetzen(gegenueber->id, o);
        eintragen(objektName(o), aktion, grund,
                  gegenueber && aktion != LieferAktion::Unveraendert ? unterschiede(gegenueber->felder, o.felder)
                                                                     : QStringList());
    });
    amt.werteAbschliessen();
    return posten;
}

// Only thrown failures become an error; a report rejected for a reason is still a success and
// carries that reason.
Ergebnis<LieferBericht> Einspielung::durchlaufen(bool schreiben, const EinspielOptionen &optionen,
                                                 const std::function<bool(int, int, const QString &)> &weiter)
{
    LieferBericht bericht;
    const Ergebnis<void> gelaufen = ausfuehren([&] { berichten(bericht, schreiben, optionen, weiter); });
    if (!gelaufen)
        return gelaufen.fehler();
    return bericht;
}

// Fills the report step by step and returns early with a reason when the package is not one, the
// rights for writing are missing or the catalogues differ; none of these checks changes anything.
void Einspielung::berichten(LieferBericht &bericht, bool schreiben, const EinspielOptionen &optionen,
                            const std::function<bool(int, int, const QString &)> &weiter)
{
    bericht.paket = ort(m_paket);
    if (!istPaket(m_paket)) {
        bericht.abgelehnt = QStringLiteral("%1 ist kein Lieferpaket von fluv.").arg(ort(m_paket));
        return;
    }
    bericht.kopf = kopfLesen(m_paket);
    // Rights are checked only when writing; planning needs none.
    if (schreiben && !darfEinspielen(m_amt)) {
        bericht.abgelehnt = QStringLiteral("Zum Einspielen einer Lieferung braucht es die Verwaltungsrechte "
                                           "(Rolle FLUV_VERWALTEN); es wurde nichts verändert.");
        return;
    }
    const QByteArray katalogPaket = katalogFingerabdruck(m_paket);
    const QByteArray katalogAmt = katalogFingerabdruck(m_amt);
    if (katalogPaket != katalogAmt) {
        bericht.abgelehnt = QStringLiteral("Das Paket wurde mit einem anderen Parameterkatalog erfasst als dem dieser "
                                           "Datenbank (Fingerabdruck %1… statt %2…); es wird nicht eingespielt.")
                                .arg(QString::fromLatin1(katalogPaket.left(12)), QString::fromLatin1(katalogAmt.left(12)));
        return;
    }

    const int histKey = bericht.kopf.histKey;
    PruefOptionen pruefOptionen;
    pruefOptionen.histKey = histKey;
    const Ergebnis<PruefErgebnis> geprueft = Pruefung(m_paket).pruefen(pruefOptionen);
    // abbrechen does not return, so the result is dereferenced below only after a successful
    // check.
    if (!geprueft)
        abbrechen(geprueft.fehler());
    bericht.befunde = geprueft->befunde;

    Speicher paket(m_paket);
    const QStringList nummern = paket.gewaesserNummern();
    for (int i = 0; i < nummern.size(); ++i) {
        const QString &gewNr = nummern[i];
        // The callback gets the index, the total and the number; false stops before this body,
        // marks the report cancelled and leaves the remaining bodies unreported.
        if (weiter && !weiter(i, int(nummern.size()), gewNr)) {
            bericht.abgebrochen = true;
            break;
        }
        QStringList gruende;
        for (const Befund &b : bericht.befunde)
            if (b.gewNr == gewNr && befundLehntAb(b.art))
                gruende << QStringLiteral("%1 bei Station %2–%3").arg(befundArtText(b.art)).arg(b.von).arg(b.bis);
        for (const auto &[id, typ] : paket.werteAusserhalbKatalog(gewNr, histKey))
            gruende << QStringLiteral("Wert außerhalb des Katalogs (Abschnitt %1, Liste %2)").arg(id).arg(typ);
        if (!gruende.isEmpty()) {
            // Several findings of one kind at the same stations give identical lines.
            gruende.removeDuplicates();
            bericht.posten.push_back({gewNr, QStringLiteral("Gewässer %1").arg(gewNr), LieferAktion::Abgelehnt,
                                      QStringLiteral("ganz abgelehnt: ") + gruende.join(QStringLiteral("; ")), {}});
            continue;
        }
        std::vector<LieferPosten> p;
        // The callback's result is schreiben, so a planning run passes false to the unit.
        const Ergebnis<void> eingespielt = alsEinheit(m_amt, [&] {
            p = gewaesserBearbeiten(gewNr, histKey, schreiben, optionen);
            return schreiben;
        });
        // Entries gathered by a failed run are dropped, so a rolled-back body shows only its
        // rejection.
        if (eingespielt) {
            bericht.posten.insert(bericht.posten.end(), p.begin(), p.end());
        } else {
            // A connection failure ends the whole run; any other failure rejects only this body.
            if (eingespielt.art() == FehlerArt::Verbindung)
                abbrechen(eingespielt.fehler());
            bericht.posten.push_back({gewNr, QStringLiteral("Gewässer %1").arg(gewNr), LieferAktion::Abgelehnt,
                                      QStringLiteral("nicht eingespielt: ") + eingespielt.text(), {}});
        }
    }
    // Set also after a cancel, but not when abbrechen ended the run.
    bericht.ausgefuehrt = schreiben;
}

const Katalogtexte &Einspielung::katalogtexte()
{
    // Read once per Einspielung and kept for all later water bodies.
    if (!m_katalog) {
        // Package and office share the catalogue (its fingerprint is checked first).
        Speicher amt(m_amt);
        m_katalog = Katalogtexte{amt.listenTexte(), amt.eintragTexte()};
    }
    return *m_katalog;
}

Ergebnis<LieferBericht> Einspielung::planen()
{
    // No options and no callback: the run writes nothing and cannot be cancelled.
    return durchlaufen(false, EinspielOptionen{}, {});
}

Ergebnis<LieferBericht> Einspielung::einspielen(const EinspielOptionen &optionen,
                                                const std::function<bool(int, int, const QString &)> &weiter)
{
    return durchlaufen(true, optionen, weiter);
}

namespace {

// Every check that can reject the request runs before anything is written to the target; the
// target is then set up in order: schema, catalogue, package tables, schluesselVorruecken. It
// returns the number of sections copied across all water bodies.
int paketSchreibenOhneFangen(TRAVODB_DataModule &quelle, TRAVODB_DataModule &ziel, const PaketOptionen &optionen,
                             const std::function<void(const QString &, int)> &fortschritt)
{
    if (!schemaVorhanden(quelle))
        ablehnen(QStringLiteral("Die Datenbank %1 enthält das Schema von fluv nicht.").arg(ort(quelle)));
    Speicher von(quelle);
    // An empty list of numbers means every water body of the source.
    const QStringList nummern = optionen.gewNrs.isEmpty() ? von.gewaesserNummern() : optionen.gewNrs;
    if (nummern.isEmpty())
        ablehnen(QStringLiteral("Die Datenbank %1 enthält keine Gewässer.").arg(ort(quelle)));
    for (const QString &n : nummern)
        if (!von.gewaesser(n))
            ablehnen(QStringLiteral("Das Gewässer %1 gibt es in %2 nicht.").arg(n, ort(quelle)));
    if (optionen.histKey >= 0 && !von.archiv(optionen.histKey))
        ablehnen(QStringLiteral("Das Archiv %1 gibt es in %2 nicht.").arg(optionen.histKey).arg(ort(quelle)));

    schemaAnlegen(ziel);
    katalogUebernehmen(quelle, ziel);
    paketTabellenAnlegen(ziel);
    schluesselVorruecken(quelle, ziel);

    // A delivery carries the hand-out's states over; a source that was never
    // handed out has none, and all its rows count as made in the field.
    const bool quelleIstPaket = !optionen.ausgabe && istPaket(quelle);
    Kopf kopf;
    if (quelleIstPaket) {
        const Kopf alt = kopfLesen(quelle);
        kopf.amt = alt.amt;
        kopf.ausgegeben = alt.ausgegeben;
    }
    // A hand-out records the source and the time as its own issue; a delivery keeps those of the
    // package it comes from.
    kopf.art = optionen.ausgabe ? QStringLiteral("ausgabe") : QStringLiteral("lieferung");
    kopf.quelle = ort(quelle);
    kopf.erstellt = QDateTime::currentDateTime();
    if (optionen.ausgabe) {
        kopf.amt = ort(quelle);
        kopf.ausgegeben = kopf.erstellt;
    }
    kopf.katalog = katalogFingerabdruck(quelle);
    kopf.histKey = optionen.histKey;

    int abschnitte = 0;
    paketFuellen(ziel, true);
    // Its statements go before the indexes are built.
    auto nachPtr = std::make_unique<Speicher>(ziel);
    Speicher &nach = *nachPtr;
    const Ergebnis<void> geschrieben = alsEinheit(ziel, [&] {
        kopfSchreiben(ziel, kopf);
        nach.werteSammeln();
        if (optionen.histKey >= 0)
            nach.archivAnlegen(optionen.histKey, *von.archiv(optionen.histKey));
        for (const QString &gewNr : nummern) {
            const Gewaesser g = *von.gewaesser(gewNr);
            nach.gewaesserEinfuegen(g);
            // Only a hand-out writes fresh states; objects get row version 0 because they carry
            // none.
            if (optionen.ausgabe)
                nach.standSchreiben({Art::Gewaesser, gewNr, gewNr, g.rowVersion, pruefsumme(g)});
            // Streamed: a lot of any size passes one section at a time.
            von.abschnitteDurchlaufen(gewNr, optionen.histKey, [&](Abschnitt &a) {
                nach.abschnittEinfuegen(a, true);
                if (optionen.ausgabe)
                    nach.standSchreiben({Art::Abschnitt, QString::number(a.id), gewNr, a.rowVersion, pruefsumme(a)});
                // Counts sections across all water bodies, reporting every 1000 and again after
                // each body.
                if (++abschnitte % 1000 == 0 && fortschritt)
                    fortschritt(gewNr, abschnitte);
            });
            von.objekteDurchlaufen(gewNr, [&](Objekt &o) {
                nach.objektEinfuegen(o, true);
                if (optionen.ausgabe)
                    nach.standSchreiben({Art::Objekt, QString::number(o.id), gewNr, 0, pruefsumme(o)});
            });
            // A delivery made from a package passes its hand-out states on unchanged.
            if (quelleIstPaket)
                for (const Stand &s : staendeLesen(quelle, gewNr))
                    nach.standSchreiben(s);
            if (fortschritt)
                fortschritt(gewNr, abschnitte);
        }
        nach.werteAbschliessen();
        return true;
    });
    if (!geschrieben)
        abbrechen(geschrieben.fehler());
    nachPtr.reset();
    paketFuellen(ziel, false);
    return abschnitte;
}

} // namespace

// Wraps the writer so that its failures become an error instead of leaving the call.
Ergebnis<int> paketSchreiben(TRAVODB_DataModule &quelle, TRAVODB_DataModule &ziel, const PaketOptionen &optionen,
                             const std::function<void(const QString &, int)> &fortschritt)
{
    int abschnitte = 0;
    const Ergebnis<void> geschrieben =
        ausfuehren([&] { abschnitte = paketSchreibenOhneFangen(quelle, ziel, optionen, fortschritt); });
    if (!geschrieben)
        return geschrieben.fehler();
    return abschnitte;
}

// Writes the report as a workbook of two sheets, entries and findings; nothing is on disk until
// workbook_close, whose error is reported with the library's text.
bool LieferberichtArbeitsmappeSchreiben(const QString &datei, const LieferBericht &bericht, QString *fehler)
{
    lxw_workbook *mappe = workbook_new(QFile::encodeName(datei).constData());
    if (!mappe) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei %1 kann nicht erstellt werden.").arg(datei);
        return false;
    }
    lxw_format *fett = workbook_add_format(mappe);
    format_set_bold(fett);
    const auto text = [](lxw_worksheet *blatt, int zeile, int spalte, const QString &t, lxw_format *f = nullptr) {
        // The UTF-8 copy lives until the end of this statement, so the pointer stays valid during
        // the call.
        worksheet_write_string(blatt, lxw_row_t(zeile), lxw_col_t(spalte), t.toUtf8().constData(), f);
    };

    // Differences are lines of one cell: wrapped, so that none is cut off.
    lxw_format *umbruch = workbook_add_format(mappe);
    format_set_text_wrap(umbruch);
    format_set_align(umbruch, LXW_ALIGN_VERTICAL_TOP);

    lxw_worksheet *blatt = workbook_add_worksheet(mappe, "Einspielung");
    const QStringList zeilen = bericht.zeilen();
    // Row 0 holds the report's header line, row 1 the rejection or the summary, row 3 the column
    // heads, and entries start at row 4.
    text(blatt, 0, 0, zeilen.value(0), fett);
    if (!bericht.abgelehnt.isEmpty())
        text(blatt, 1, 0, bericht.abgelehnt);
    else
        text(blatt, 1, 0, bericht.zusammenfassung());
    const QStringList kopf{QStringLiteral("Gewässer"), QStringLiteral("Gegenstand"), QStringLiteral("Ergebnis"),
                           QStringLiteral("Grund"), QStringLiteral("Unterschiede (Amt → Paket)")};
    for (int c = 0; c < kopf.size(); ++c)
        text(blatt, 3, c, kopf[c], fett);
    int zeile = 4;
    for (const LieferPosten &p : bericht.posten) {
        text(blatt, zeile, 0, p.gewNr);
        text(blatt, zeile, 1, p.gegenstand);
        text(blatt, zeile, 2, lieferAktionText(p.aktion));
        text(blatt, zeile, 3, p.grund, umbruch);
        text(blatt, zeile, 4, p.unterschiede.join(QLatin1Char('\n')), umbruch);
        ++zeile;
    }
    // The sheet keeps every row; the filter finds the conflicts among them.
    if (zeile > 4)
        worksheet_autofilter(blatt, 3, 0, lxw_row_t(zeile - 1), 4);
    worksheet_set_column(blatt, 0, 0, 12, nullptr);
    worksheet_set_column(blatt, 1, 1, 36, nullptr);
    worksheet_set_column(blatt, 2, 2, 14, nullptr);
    worksheet_set_column(blatt, 3, 4, 60, nullptr);

    lxw_worksheet *befunde = workbook_add_worksheet(mappe, "Befunde");
    const QStringList befundKopf{QStringLiteral("Gewässer"), QStringLiteral("Abschnitt"), QStringLiteral("Von"),
                                 QStringLiteral("Bis"), QStringLiteral("Befund"), QStringLiteral("Parameter"),
                                 QStringLiteral("Beschreibung"), QStringLiteral("lehnt ab")};
    for (int c = 0; c < befundKopf.size(); ++c)
        text(befunde, 0, c, befundKopf[c], fett);
    // The findings sheet has its heads in row 0, so its entries start at row 1.
    zeile = 1;
    for (const Befund &b : bericht.befunde) {
        text(befunde, zeile, 0, b.gewNr);
        worksheet_write_number(befunde, lxw_row_t(zeile), 1, b.abschnittId, nullptr);
        worksheet_write_number(befunde, lxw_row_t(zeile), 2, b.von, nullptr);
        worksheet_write_number(befunde, lxw_row_t(zeile), 3, b.bis, nullptr);
        text(befunde, zeile, 4, befundArtText(b.art));
        text(befunde, zeile, 5, b.parameter);
        text(befunde, zeile, 6, b.text);
        text(befunde, zeile, 7, befundLehntAb(b.art) ? QStringLiteral("ja") : QStringLiteral("nein"));
        ++zeile;
    }
    // Closing writes the file and frees the workbook, formats and sheets alike.
    const lxw_error e = workbook_close(mappe);
    if (e != LXW_NO_ERROR) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                          .arg(datei, QString::fromUtf8(lxw_strerror(e)));
        return false;
    }
    return true;
}
