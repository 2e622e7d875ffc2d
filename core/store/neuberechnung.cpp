/*
 * Recomputes the 27 stored result columns of river sections in one version (histKey), for one
 * water body or, with an empty number, for every water body. For each water body, ausfuehren reads
 * the sections and all their single values, evaluates each section again through Lauf's
 * AbschnittAuswertung and compares the outcome with what is stored. Only sections whose results
 * differ, or whose stored results are incomplete, are queued. The queue is written once it reaches
 * m_gruppe entries, one transaction per group, each row guarded by its row version. A group that
 * fails is retried one section at a time, so one failure does not undo the rest.
 */
#include "core/store/neuberechnung.h"

#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/wertejeabschnitt.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/pruefabfragen.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/spalten.h"

#include <cmath>
#include <memory>

namespace {

// Current data is an empty key, or a negative one in older rows.
const QString kArchivFilter = Spalten::archivFilter(QStringLiteral("P"));
// An empty gewNr sets ALLE to 1 and selects every water body; sections without a water body number
// are never selected.
const QString kAuswahl = QStringLiteral("P.GEWNR IS NOT NULL AND (P.GEWNR = :GEWNR OR :ALLE = 1) AND ");

// One section as read: its stored results, plus the row version that the guarded write compares
// against.
struct Abschnitt
{
    int id = 0;
    int von = 0;
    int bis = 0;
    // Read through COALESCE, so NULL becomes 0, matching the comparison in the guarded UPDATE.
    int version = 0;
    typAbschnittErgebnisse gespeichert;
    // False when a result column is NULL: a save writes all of them.
    bool vollstaendig = true;
};

// Reads the row version and the 27 result columns starting at column erste.
void gespeichertLesen(const DataSet::Row &r, size_t erste, Abschnitt &a)
{
    // Column erste holds the version and the next 27 hold the results. In the run's section query
    // erste is 3 (ID, VONSTATION, BISSTATION come first), so the results are columns 4 to 30. In
    // the lock query erste is 0.
    a.version = r[erste].toInt();
    a.vollstaendig = true;
    for (int s = 0; s < 27; ++s) {
        const QVariant &v = r[erste + 1 + size_t(s)];
        if (v.isNull())
            a.vollstaendig = false;
        // A NULL result is stored here as 0.0 only as a placeholder; vollstaendig being false
        // makes sure the section is written anyway.
        PruefAbfragen::ergebnisFeld(a.gespeichert, s) = v.isNull() ? 0.0 : v.toDouble();
    }
}

// The comparison is exact. NaN is treated as equal to NaN, since NaN == NaN is false and would
// otherwise mark such a section as changed on every run.
bool gleich(const typAbschnittErgebnisse &x, const typAbschnittErgebnisse &y)
{
    for (int s = 0; s < 27; ++s) {
        const double a = PruefAbfragen::ergebnisFeld(x, s);
        const double b = PruefAbfragen::ergebnisFeld(y, s);
        if (!(a == b || (std::isnan(a) && std::isnan(b))))
            return false;
    }
    return true;
}

// Geloescht: the row vanished between the read and the write.
enum class Ausgang { Geschrieben, Unveraendert, Geloescht };

} // namespace

// The statements of one run, prepared once, and its state.
struct Neuberechnung::Lauf
{
    Database &db;
    AbschnittAuswertung auswertung;
    // Sections come ordered by stations; the values are ordered by section ID so WerteJeAbschnitt
    // can group them.
    SqlQuery abschnitte;
    SqlQuery werte;
    SqlQuery werteEinesAbschnitts;
    // This UPDATE matches no row once another save has changed ROWVERSION, and execute() then
    // reports 0 affected rows.
    SqlQuery schreibenMitVersion;
    SqlQuery schreiben;
    // WITH LOCK holds the row until the transaction ends, so the unconditional write below cannot
    // overwrite a change made meanwhile.
    SqlQuery sperren;
    Ergebnis ergebnis;

    Lauf(Database &d, const std::vector<typGsgkTypKatalog> &kataloge)
        : db(d), auswertung(kataloge),
          abschnitte(d, QStringLiteral("SELECT P.ID, P.VONSTATION, P.BISSTATION, COALESCE(P.ROWVERSION, 0), ")
                            + Spalten::ergebnisListe(QStringLiteral("P"))
                            + QStringLiteral(" FROM GSKGEWPARTS P WHERE P.GEWNR = :GEWNR AND ") + kArchivFilter
                            + QStringLiteral(" ORDER BY P.VONSTATION, P.BISSTATION, P.ID")),
          werte(d, QStringLiteral("SELECT S.GEWPARTID, S.TYPID, S.TEMPLATEID, S.WERT_L, S.WERT_M, S.WERT_R, S.KEINEDATEN "
                                  "FROM GSKGEWPARTS P JOIN GSKDATENSULG S ON S.GEWPARTID = P.ID "
                                  "WHERE P.GEWNR = :GEWNR AND ")
                       + kArchivFilter + QStringLiteral(" ORDER BY S.GEWPARTID")),
          werteEinesAbschnitts(d, QStringLiteral("SELECT GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN "
                                                 "FROM GSKDATENSULG WHERE GEWPARTID = :ID")),
          schreibenMitVersion(d, QStringLiteral("UPDATE GSKGEWPARTS SET ") + Spalten::ergebnisZuweisungen()
                                     + QStringLiteral(" WHERE ID = :ID AND COALESCE(ROWVERSION, 0) = :VERSION")),
          schreiben(d, QStringLiteral("UPDATE GSKGEWPARTS SET ") + Spalten::ergebnisZuweisungen() + QStringLiteral(" WHERE ID = :ID")),
          sperren(d, QStringLiteral("SELECT COALESCE(ROWVERSION, 0), ") + Spalten::ergebnisListe()
                         + QStringLiteral(" FROM GSKGEWPARTS WHERE ID = :ID WITH LOCK"))
    {
    }

    // The results a save of the section writes: its lists loaded, evaluated
    // once more and collected, as the data module's save does.
    typAbschnittErgebnisse auswerten(int id, const std::vector<typGsgkSulgGelesen> &eigene)
    {
        // The same AbschnittAuswertung, built once from the catalogues, is reloaded for every
        // section.
        auswertung.AbschnittLaden(id, eigene);
        auswertung.GesamtAuswerten();
        return auswertung.AbschnittErgebnisse();
    }

    // Parameters are bound by result column name; index s in ergebnisSpalten corresponds to
    // ergebnisFeld index s.
    void ergebnisseBinden(SqlQuery &q, const typAbschnittErgebnisse &e, int id)
    {
        const QStringList &spalten = PruefAbfragen::ergebnisSpalten();
        for (int s = 0; s < spalten.size(); ++s)
            q.setParam(spalten[s], PruefAbfragen::ergebnisFeld(e, s));
        q.setParam(QStringLiteral("ID"), id);
    }

    // Inside the caller's transaction. The row must still be the one read;
    // otherwise it is locked, read again with its values and recomputed.
    Ausgang abschnittSchreiben(const Abschnitt &a, const typAbschnittErgebnisse &neu)
    {
        ergebnisseBinden(schreibenMitVersion, neu, a.id);
        schreibenMitVersion.setParam(QStringLiteral("VERSION"), a.version);
        // Zero rows means another save changed the row, or it was deleted.
        if (schreibenMitVersion.execute() > 0)
            return Ausgang::Geschrieben;

        sperren.setParam(QStringLiteral("ID"), a.id);
        const DataSet zeile = sperren.open();
        if (zeile.isEmpty())
            return Ausgang::Geloescht;
        // The copy keeps ID and stations; the version and stored results are taken from the locked
        // row.
        Abschnitt jetzt = a;
        gespeichertLesen(zeile.rows().front(), 0, jetzt);
        std::vector<typGsgkSulgGelesen> eigene;
        werteEinesAbschnitts.setParam(QStringLiteral("ID"), a.id);
        werteEinesAbschnitts.forEachRow([&](const DataSet::Row &r) { eigene.push_back(sulgZeileLesen(r)); });
        const typAbschnittErgebnisse e = auswerten(a.id, eigene);
        // Another save has already stored exactly these results, so nothing is written.
        if (jetzt.vollstaendig && gleich(e, jetzt.gespeichert))
            return Ausgang::Unveraendert;
        // Written without a version check because the row is now locked.
        ergebnisseBinden(schreiben, e, a.id);
        schreiben.execute();
        return Ausgang::Geschrieben;
    }
};

Neuberechnung::Neuberechnung(Database &db, bool schreibrecht) : m_db(db), m_schreibrecht(schreibrecht) {}

Neuberechnung::Neuberechnung(TRAVODB_DataModule &dm) : Neuberechnung(dm.datenbank(), dm.Schreibrecht()) {}

QString Neuberechnung::keinRechtText()
{
    return QStringLiteral("Sie haben kein Recht, Daten dieser Datenbank zu ändern.\r"
                          "Die Verwaltung vergibt es mit \"fluvdb grant\".");
}

Neuberechnung::Ergebnis Neuberechnung::ausfuehren(const QString &gewNr, int histKey)
{
    // Without the write right nothing is read and the result only reports that.
    if (!m_schreibrecht) {
        Ergebnis e;
        e.keinRecht = true;
        e.fehler = keinRechtText();
        return e;
    }

    struct Gewaesser
    {
        QString nummer;
        QString name;
    };
    std::vector<Gewaesser> gewaesser;
    std::unique_ptr<Lauf> lauf;
    // Reading the list, the count and the catalogues, and preparing Lauf's statements, can all
    // throw; Lauf is held by pointer so it can be built inside this block.
    try {
        const auto auswahl = [&](SqlQuery &q) {
            q.setParam(QStringLiteral("GEWNR"), gewNr);
            q.setParam(QStringLiteral("ALLE"), gewNr.isEmpty() ? 1 : 0);
            q.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
        };
        SqlQuery liste(m_db, QStringLiteral("SELECT DISTINCT P.GEWNR, G.GEWNAME FROM GSKGEWPARTS P "
                                            "LEFT JOIN GSKGEWAESSER G ON G.GEWNR = P.GEWNR WHERE ")
                                 + kAuswahl + kArchivFilter + QStringLiteral(" ORDER BY 1"));
        auswahl(liste);
        liste.forEachRow([&](const DataSet::Row &r) { gewaesser.push_back({r[0].toString(), r[1].toString()}); });
        SqlQuery anzahl(m_db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS P WHERE ") + kAuswahl + kArchivFilter);
        auswahl(anzahl);
        // gesamt counts the sections across all selected water bodies and is handed to the
        // progress callback.
        const int gesamt = anzahl.open().value(0, 0).toInt();
        lauf = std::make_unique<Lauf>(m_db, wertOderWerfen(PruefAbfragen(m_db).kataloge()));
        lauf->ergebnis.gesamt = gesamt;
    } catch (const DbError &e) {
        Ergebnis ergebnis;
        ergebnis.fehler = e.message();
        return ergebnis;
    }
    Lauf &l = *lauf;
    Ergebnis &ergebnis = l.ergebnis;

    // A group may span water bodies: a state of small rivers would
    // otherwise commit (and flush to disk) once for every few sections.
    struct Aenderung
    {
        Abschnitt abschnitt;
        typAbschnittErgebnisse neu;
        int nummer; // its place in the run, counted from 1
        // Points into gewaesser, which is not changed after filling, so it stays valid while a
        // group spans water bodies.
        const Gewaesser *gewaesser;
    };
    std::vector<Aenderung> gruppe;
    const auto bezeichnung = [](const Aenderung &a) {
        const Gewaesser &g = *a.gewaesser;
        return (g.name.isEmpty() ? g.nummer : g.nummer + QLatin1Char(' ') + g.name)
               + QStringLiteral(" Abschnitt %1 - %2").arg(a.abschnitt.von).arg(a.abschnitt.bis);
    };

    // False when the run must stop (ergebnis.fehler says why).
    const auto gruppeSchreiben = [&]() -> bool {
        if (gruppe.empty()) {
            ergebnis.erledigt = ergebnis.gelesen;
            return true;
        }
        // Counted locally and added only on commit, because a rolled-back group is redone one by
        // one below.
        int geschrieben = 0;
        try {
            ScopedTransaction t(m_db);
            for (const Aenderung &a : gruppe)
                if (l.abschnittSchreiben(a.abschnitt, a.neu) == Ausgang::Geschrieben)
                    ++geschrieben;
            t.commit();
            ergebnis.geschrieben += geschrieben;
            ergebnis.erledigt = ergebnis.gelesen;
            gruppe.clear();
            return true;
        } catch (const DbError &) {
            // Rolled back as a whole; one at a time finds the section that fails.
        }
        for (const Aenderung &a : gruppe) {
            try {
                ScopedTransaction t(m_db);
                const Ausgang ausgang = l.abschnittSchreiben(a.abschnitt, a.neu);
                t.commit();
                if (ausgang == Ausgang::Geschrieben)
                    ++ergebnis.geschrieben;
            } catch (const DbError &e) {
                // A section locked by another user is skipped and named, and the run goes on.
                // Connection loss is treated as a failure and stops the run.
                if (e.isLockConflict() && !e.isConnectionLost()) {
                    ergebnis.uebersprungen << bezeichnung(a);
                    continue;
                }
                ergebnis.fehler = QStringLiteral("%1 konnte nicht gespeichert werden:\r%2").arg(bezeichnung(a), e.message());
                // Example: a group holds sections 41 to 60 and section 47 fails; 41 to 46 were
                // committed one at a time, so erledigt becomes 46.
                ergebnis.erledigt = a.nummer - 1;
                gruppe.clear();
                return false;
            }
        }
        ergebnis.erledigt = ergebnis.gelesen;
        gruppe.clear();
        return true;
    };

    std::vector<Abschnitt> abschnitte;
    std::vector<typGsgkSulgGelesen> alle;
    std::vector<typGsgkSulgGelesen> eigene;
    for (const Gewaesser &g : gewaesser) {
        abschnitte.clear();
        alle.clear();
        try {
            l.abschnitte.setParam(QStringLiteral("GEWNR"), g.nummer);
            l.abschnitte.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
            l.abschnitte.forEachRow([&](const DataSet::Row &r) {
                Abschnitt a;
                a.id = r[0].toInt();
                a.von = r[1].toInt();
                a.bis = r[2].toInt();
                gespeichertLesen(r, 3, a);
                abschnitte.push_back(a);
            });
            l.werte.setParam(QStringLiteral("GEWNR"), g.nummer);
            l.werte.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
            l.werte.forEachRow([&](const DataSet::Row &r) { alle.push_back(sulgZeileLesen(r)); });
        } catch (const DbError &e) {
            // What was computed before stays saved, as after a failing section.
            if (gruppeSchreiben())
                ergebnis.fehler = e.message();
            return ergebnis;
        }
        // Splits alle by section ID; holen fills eigene with one section's values.
        const WerteJeAbschnitt werteJeAbschnitt(alle);
        for (size_t i = 0; i < abschnitte.size(); ++i) {
            const Abschnitt &a = abschnitte[i];
            werteJeAbschnitt.holen(a.id, eigene);
            const typAbschnittErgebnisse neu = l.auswerten(a.id, eigene);
            ++ergebnis.gelesen;
            // Incomplete stored results are always written, even when the computed values match
            // the placeholders.
            if (!a.vollstaendig || !gleich(neu, a.gespeichert)) {
                ++ergebnis.geaendert;
                gruppe.push_back({a, neu, ergebnis.gelesen, &g});
            }
            // The callback returning false ends the run; the pending group is written first, so
            // finished work is kept.
            const bool weiter = !m_fortschritt || m_fortschritt(ergebnis.gelesen, ergebnis.gesamt);
            if (!weiter || int(gruppe.size()) >= m_gruppe) {
                if (!gruppeSchreiben())
                    return ergebnis;
            }
            if (!weiter) {
                ergebnis.abgebrochen = true;
                return ergebnis;
            }
        }
    }
    // Writes the last, partly filled group; if it fails, ergebnis.fehler and erledigt carry the
    // failure.
    gruppeSchreiben();
    return ergebnis;
}
