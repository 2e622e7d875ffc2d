/*
 * Reads whole versions of a water body with set-wide statements for the acceptance check and the
 * comparison, and copies current sections into an archive as a scenario. The section and value
 * queries share kArchivFilter, whose HISTKEYPARAM each caller binds to the archive key, or to a
 * negative number for current data. The result columns come from Spalten::ergebnisse, which fixes
 * both the names in the SELECT and the member each value lands in, so reading them by index stays
 * in step with typAbschnittErgebnisse. szenarioKopieren uses the private helpers in one
 * transaction: it checks, creates the archive row if missing, then copies each section and its
 * values.
 */
#include "core/store/pruefabfragen.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/spalten.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Current data is an empty key, or a negative one in older rows; the same
// condition as every other list of one version.
const QString kArchivFilter = Spalten::archivFilter(QStringLiteral("P"));

// NULL becomes 0; other values are rounded to nearest with halves away from zero by llround, so
// 2.5 gives 3 and -2.5 gives -3.
int alsInt(const QVariant &v)
{
    return v.isNull() ? 0 : int(std::llround(v.toDouble()));
}

bool istBezeichner(const QString &name)
{
    // Only unquoted upper-case identifiers pass: a capital letter, then capitals, digits,
    // underscore or dollar. WERT_L passes; wert_l and 1A fail.
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return re.match(name).hasMatch();
}

} // namespace

const QStringList &PruefAbfragen::ergebnisSpalten()
{
    // Built once on first use, in the order of Spalten::ergebnisse, so index s here is the same
    // column as ergebnisFeld(e, s).
    static const QStringList spalten = [] {
        QStringList namen;
        for (const Spalten::ErgebnisSpalte &s : Spalten::ergebnisse())
            namen << QString::fromLatin1(s.name);
        return namen;
    }();
    return spalten;
}

double &PruefAbfragen::ergebnisFeld(typAbschnittErgebnisse &e, int spalte)
{
    // Picks the member pointer of the s-th result and returns a reference into e. An index out of
    // range is clamped to the first or last column, so -1 gives column 0 and 99 gives the last
    // one.
    return e.*Spalten::ergebnisse()[size_t(std::clamp(spalte, 0, int(Spalten::ergebnisse().size()) - 1))].feld;
}

double PruefAbfragen::ergebnisFeld(const typAbschnittErgebnisse &e, int spalte)
{
    // Shares the lookup with the non-const overload; the value is returned by copy, so e is only
    // read.
    return ergebnisFeld(const_cast<typAbschnittErgebnisse &>(e), spalte);
}

PruefAbfragen::PruefAbfragen(TRAVODB_DataModule &dm) : m_db(dm.datenbank()) {}

Ergebnis<std::vector<typGsgkTypKatalog>> PruefAbfragen::kataloge()
{
    return abfangen([&] {
        std::vector<typGsgkTypKatalog> result;
        // One empty catalogue is made per type of AbschnittAuswertung::listenTypen, in that order;
        // rows below whose type is not in that list are ignored.
        for (int typ : AbschnittAuswertung::listenTypen()) {
            typGsgkTypKatalog k;
            k.typ.ID = typ;
            result.push_back(k);
        }
        // Linear search over the catalogues; null for a type not in the list.
        const auto finden = [&](int typ) -> typGsgkTypKatalog * {
            for (auto &k : result)
                if (k.typ.ID == typ)
                    return &k;
            return nullptr;
        };

        SqlQuery typen(m_db, QStringLiteral("SELECT ID, KURZTEXT, ANZ, ART, LMR, MATH, ABW FROM GSKGLOBALID"));
        const DataSet typZeilen = typen.open();
        // Fills the header of each listed type; a type without a GSKGLOBALID row keeps only its ID
        // and the default fields.
        for (const DataSet::Row &r : typZeilen.rows()) {
            if (typGsgkTypKatalog *k = finden(r[0].toInt())) {
                k->typ.KURZTEXT = r[1].toString();
                k->typ.ANZ = alsInt(r[2]);
                k->typ.ART = alsInt(r[3]);
                k->typ.LMR = alsInt(r[4]);
                k->typ.MATH = alsInt(r[5]);
                k->typ.ABW = alsInt(r[6]);
            }
        }
        // Withdrawn options (GESPERRT = 1) are left out. NULL counts as not withdrawn, which
        // GESPERRT <> 1 alone would drop, since a comparison with NULL is not true.
        SqlQuery optionen(m_db, QStringLiteral(
            "SELECT KEINEDATEN, WERT_L, WERT_M, WERT_R, VORGABE, BESCHREIBUNG, UNIQUEID, GESPERRT, ID, TYPID "
            "FROM GSKTEMPLATE WHERE (GESPERRT <> 1) OR (GESPERRT IS NULL) ORDER BY TYPID, ID"));
        const DataSet optionZeilen = optionen.open();
        for (const DataSet::Row &r : optionZeilen.rows()) {
            typGsgkTypKatalog *k = finden(r[9].toInt());
            if (!k)
                continue;
            // Ordered by TYPID, ID, each catalogue gets its option rows in ID order;
            // katalogZeileLesen depends on exactly this column order.
            k->zeilen.push_back(katalogZeileLesen(r));
        }
        return result;
    });
}

Ergebnis<std::vector<PruefAbfragen::Gewaesser>> PruefAbfragen::gewaesser(const QString &gewNr)
{
    return abfangen([&] {
        // :ALLE switches the number condition off for an empty gewNr, so one statement serves a
        // single water body and all of them.
        SqlQuery q(m_db, QStringLiteral("SELECT GEWNR, GEWNAME, VONSTATION, BISSTATION FROM GSKGEWAESSER "
                                        "WHERE (GEWNR = :GEWNR OR :ALLE = 1) ORDER BY GEWNR"));
        q.setParam(QStringLiteral("GEWNR"), gewNr);
        q.setParam(QStringLiteral("ALLE"), gewNr.isEmpty() ? 1 : 0);
        std::vector<Gewaesser> result;
        const DataSet zeilen = q.open();
        for (const DataSet::Row &r : zeilen.rows())
            result.push_back({r[0].toString(), r[1].toString(), optionalInt(r[2]), optionalInt(r[3])});
        return result;
    });
}

Ergebnis<std::vector<PruefAbfragen::Abschnitt>> PruefAbfragen::abschnitte(const QString &gewNr, int histKey)
{
    return abfangen([&] {
        const QStringList &spalten = ergebnisSpalten();
        // The result columns follow the five fixed columns by name from ergebnisSpalten, so result
        // s sits at position 5 + s.
        SqlQuery q(m_db, QStringLiteral("SELECT P.ID, P.GEWNR, P.VONSTATION, P.BISSTATION, P.DATUMERHBG, P.")
                             + spalten.join(QStringLiteral(", P."))
                             + QStringLiteral(" FROM GSKGEWPARTS P WHERE P.GEWNR = :GEWNR AND ")
                             + kArchivFilter + QStringLiteral(" ORDER BY P.VONSTATION, P.BISSTATION, P.ID"));
        q.setParam(QStringLiteral("GEWNR"), gewNr);
        // HISTKEYPARAM is the parameter inside kArchivFilter.
        q.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
        std::vector<Abschnitt> result;
        q.forEachRow([&](const DataSet::Row &r) {
            Abschnitt a;
            a.id = r[0].toInt();
            a.gewNr = r[1].toString();
            a.von = alsInt(r[2]);
            a.bis = alsInt(r[3]);
            // A NULL survey date leaves the optional empty.
            if (!r[4].isNull())
                a.erhebungsdatum = r[4].toDate();
            for (int s = 0; s < spalten.size(); ++s) {
                const QVariant &v = r[size_t(5 + s)];
                // NULL is stored as 0, so a missing result and a stored zero compare alike.
                ergebnisFeld(a.gespeichert, s) = v.isNull() ? 0.0 : v.toDouble();
            }
            result.push_back(std::move(a));
        });
        return result;
    });
}

Ergebnis<std::vector<typGsgkSulgGelesen>> PruefAbfragen::werte(const QString &gewNr, int histKey, size_t platz)
{
    return abfangen([&] {
        // The join applies the same water body and version condition to the sections, so these are
        // the values of the sections abschnitte lists; ordered by section key, the rows of one
        // section lie together.
        SqlQuery q(m_db, QStringLiteral("SELECT S.GEWPARTID, S.TYPID, S.TEMPLATEID, S.WERT_L, S.WERT_M, S.WERT_R, S.KEINEDATEN "
                                        "FROM GSKGEWPARTS P JOIN GSKDATENSULG S ON S.GEWPARTID = P.ID "
                                        "WHERE P.GEWNR = :GEWNR AND ")
                             + kArchivFilter + QStringLiteral(" ORDER BY S.GEWPARTID"));
        q.setParam(QStringLiteral("GEWNR"), gewNr);
        q.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
        std::vector<typGsgkSulgGelesen> result;
        // Only reserves capacity; a wrong estimate costs reallocation or spare memory, never rows.
        result.reserve(platz);
        q.forEachRow([&](const DataSet::Row &r) { result.push_back(sulgZeileLesen(r)); });
        return result;
    });
}

Ergebnis<std::vector<int>> PruefAbfragen::objektStationen(const QString &gewNr)
{
    return abfangen([&] {
        // Objects without a station are skipped, so the list holds only real stations.
        SqlQuery q(m_db, QStringLiteral("SELECT STATION FROM GSKOBJECT WHERE GEWNR = :GEWNR AND STATION IS NOT NULL "
                                        "ORDER BY STATION"));
        q.setParam(QStringLiteral("GEWNR"), gewNr);
        std::vector<int> result;
        q.forEachRow([&](const DataSet::Row &r) { result.push_back(r[0].toInt()); });
        return result;
    });
}

bool PruefAbfragen::archivLesen(int histKey, QString *beschreibung)
{
    // Not wrapped in abfangen: a database failure throws to the caller, which is archivVorhanden
    // or the transaction in szenarioKopieren.
    SqlQuery q(m_db, QStringLiteral("SELECT BESCHREIBUNG FROM GSKHISTORY WHERE HISTKEY = :HISTKEY"));
    q.setParam(QStringLiteral("HISTKEY"), histKey);
    const DataSet r = q.open();
    if (r.isEmpty())
        return false;
    if (beschreibung)
        *beschreibung = r.value(0, 0).toString();
    return true;
}

int PruefAbfragen::anzahlImArchiv(const QString &gewNr, int histKey)
{
    // Compares HISTKEY directly rather than through kArchivFilter; COUNT always returns one row.
    SqlQuery q(m_db, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE GEWNR = :GEWNR AND HISTKEY = :HISTKEY"));
    q.setParam(QStringLiteral("GEWNR"), gewNr);
    q.setParam(QStringLiteral("HISTKEY"), histKey);
    return q.open().value(0, 0).toInt();
}

Ergebnis<bool> PruefAbfragen::archivVorhanden(int histKey, QString *beschreibung)
{
    return abfangen([&] { return archivLesen(histKey, beschreibung); });
}

Ergebnis<int> PruefAbfragen::abschnitteImArchiv(const QString &gewNr, int histKey)
{
    return abfangen([&] { return anzahlImArchiv(gewNr, histKey); });
}

QStringList PruefAbfragen::kopierSpalten(const QString &tabelle, const QStringList &ohne)
{
    // Reads the table's columns from the system catalogue in their defined order, leaving out
    // computed columns (RDB$COMPUTED_BLR set), which cannot take an inserted value.
    SqlQuery q(m_db, QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                    "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                    "WHERE RF.RDB$RELATION_NAME = :TABELLE AND F.RDB$COMPUTED_BLR IS NULL "
                                    "ORDER BY RF.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("TABELLE"), tabelle);
    QStringList spalten;
    const DataSet zeilen = q.open();
    for (const DataSet::Row &r : zeilen.rows()) {
        const QString name = r[0].toString();
        // Names come from the database's own catalogue; anything unusual is
        // refused rather than quoted into a statement.
        if (!istBezeichner(name))
            throw DbError(QStringLiteral("Ungewöhnlicher Spaltenname %1 in %2.").arg(name, tabelle));
        // Names in ohne are compared exactly, so they must be given trimmed and upper case, as the
        // catalogue yields them here.
        if (!ohne.contains(name))
            spalten << name;
    }
    return spalten;
}

Ergebnis<int> PruefAbfragen::szenarioKopieren(const QString &gewNr, int histKey, const QString &beschreibung)
{
    // The lambda returns Ergebnis<int> explicitly so that the refusals and the section count share
    // one return type.
    return abfangen([&]() -> Ergebnis<int> {
        // Every column a section or value row carries is copied, also ones added after this was written.
        const QStringList abschnittSpalten =
            kopierSpalten(QStringLiteral("GSKGEWPARTS"), {QStringLiteral("ID"), QStringLiteral("HISTKEY"), QStringLiteral("ROWVERSION")});
        const QStringList werteSpalten = kopierSpalten(QStringLiteral("GSKDATENSULG"), {QStringLiteral("GEWPARTID")});

        // From here on, a refusal or exception returns before commit, so no part of the copy is
        // kept.
        ScopedTransaction t(m_db);
        // Checked inside the transaction so that the check and the copy see the same data.
        if (anzahlImArchiv(gewNr, histKey) > 0)
            return abgelehnt(QStringLiteral("Das Archiv %1 enthält bereits Abschnitte des Gewässers %2.").arg(histKey).arg(gewNr));
        SqlQuery quellen(m_db, QStringLiteral("SELECT P.ID FROM GSKGEWPARTS P WHERE P.GEWNR = :GEWNR AND ")
                                   + kArchivFilter + QStringLiteral(" ORDER BY P.VONSTATION, P.BISSTATION, P.ID"));
        quellen.setParam(QStringLiteral("GEWNR"), gewNr);
        // -1 selects the current data as source, whatever archive histKey names as target.
        quellen.setParam(QStringLiteral("HISTKEYPARAM"), -1);
        std::vector<int> ids;
        quellen.forEachRow([&](const DataSet::Row &r) { ids.push_back(r[0].toInt()); });
        if (ids.empty())
            return abgelehnt(QStringLiteral("Das Gewässer %1 hat keine Abschnitte in den aktuellen Daten.").arg(gewNr));

        // An existing archive row is reused unchanged; beschreibung is only used when the row is
        // created.
        if (!archivLesen(histKey, nullptr)) {
            SqlQuery archiv(m_db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG) "
                                                 "VALUES (:HISTKEY, :BESCHREIBUNG, :DATUM, :BEMERKUNG)"));
            archiv.setParam(QStringLiteral("HISTKEY"), histKey);
            archiv.setParam(QStringLiteral("BESCHREIBUNG"), beschreibung);
            archiv.setParam(QStringLiteral("DATUM"), QDate::currentDate());
            archiv.setParam(QStringLiteral("BEMERKUNG"),
                            QStringLiteral("Szenario aus den aktuellen Daten des Gewässers %1.").arg(gewNr));
            archiv.execute();
        }

        // The three statements are built once and run per section with new parameters.
        SqlQuery neueId(m_db, QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"));
        const QString spaltenText = abschnittSpalten.join(QStringLiteral(", "));
        SqlQuery abschnittKopie(m_db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, HISTKEY, %1) "
                                                     "SELECT :NEU, :HISTKEY, %1 FROM GSKGEWPARTS WHERE ID = :ALT")
                                          .arg(spaltenText));
        const QString werteText = werteSpalten.join(QStringLiteral(", "));
        SqlQuery werteKopie(m_db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, %1) "
                                                 "SELECT :NEU, %1 FROM GSKDATENSULG WHERE GEWPARTID = :ALT")
                                      .arg(werteText));
        for (int alt : ids) {
            // Each section gets a new key from P_GETGEWPARTGEN and its values are copied under
            // that key: three sections with 40 values in all give three new section rows and 40
            // new value rows.
            const int neu = neueId.executeProcedure().value(0, 0).toInt();
            abschnittKopie.setParam(QStringLiteral("NEU"), neu);
            abschnittKopie.setParam(QStringLiteral("HISTKEY"), histKey);
            abschnittKopie.setParam(QStringLiteral("ALT"), alt);
            abschnittKopie.execute();
            werteKopie.setParam(QStringLiteral("NEU"), neu);
            werteKopie.setParam(QStringLiteral("ALT"), alt);
            werteKopie.execute();
        }
        t.commit();
        // The number of sections copied, not of value rows.
        return int(ids.size());
    });
}
