/*
 * Reads and writes river sections in GSKGEWPARTS and their value rows in GSKDATENSULG through
 * member queries. The constructor binds these queries to one Database, and sqlVorbereiten gives
 * them their SQL once. Public methods set parameters on the reused queries and run inside
 * abgefangen, which turns the outcome into an Ergebnis. Writes that must not overwrite another
 * user's work open a ScopedTransaction and call standPruefen to lock the row and compare its
 * ROWVERSION; they commit only at the end. Helpers like sulgErsetzen, ergebnisseSpeichern and
 * kopieAnlegen write inside their caller's transaction.
 */
#include "core/store/abschnittdaten.h"

#include "core/db/database.h"
#include "core/store/spalten.h"
#include "core/store/speicherintern.h"

#include <QRegularExpression>

namespace {

// Parameter names without the leading colon that the SQL text uses; most queries below share them.
const QString kGewNr = QStringLiteral("GEWNR");
const QString kId = QStringLiteral("ID");

// Accepts an ASCII letter followed by letters, digits, "_" or "$". For example "GEWPARTID" passes,
// while "", "1X" or "A B" fail. zeilenKopierenIntern splices every name that passes straight into
// SQL text.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

// A single-value or result write runs inside the caller's transaction: its
// failure is the database's message, and the connection is not rebuilt there.
template <typename Schreiben>
Ergebnis<void> inTransaktionSchreiben(Schreiben schreiben)
{
    try {
        schreiben();
        return {};
    } catch (const DbError &e) {
        // Only DbError becomes a Datenbank error here; any other exception leaves this function
        // and propagates to the caller.
        return Fehler{FehlerArt::Datenbank, e.message()};
    }
}

} // namespace

// Every query is bound to the same Database, held by reference, so the Database must outlive this
// object. The SQL text is set once here, and each later call only sets new parameters.
AbschnittDaten::AbschnittDaten(Database &db)
    : m_db(db), gskSelectGewPartsQuery(db), gskAbschnittZeileSelectQuery(db), QueryUebersicht(db),
      gskUebersichtZeileSelectQuery(db), gskQuerySelectUsedHistKey(db), gskGewAbschnittINSERTQuery(db),
      gskGewAbschnittUPDATEQuery(db), gskGewAbschArchivUpdateQuery(db), gskAbschnittDeleteQuery(db),
      gskArchivAbschnittDeleteQuery(db), gskArchivAbschnittCountQuery(db), gskArchivGewDeleteQuery(db),
      gskAbschnittIdSelectQuery(db), gskAbschnittVersionSelectQuery(db), gskAbschnittVersionLockQuery(db),
      UpdateWerteQuery(db), gskGewAbschDatenSelectQuery(db), gskDeleteSulgByGewPartTypIdQuery(db),
      gskSulgINSERTQuery(db), gskSulgAbschnittDeleteQuery(db), gskSulgAbschnittSelectQuery(db),
      gskSulgGewaesserSelectQuery(db)
{
    sqlVorbereiten();
}

void AbschnittDaten::sqlVorbereiten()
{
    // The section list and the overview, each also by a single row: a save
    // refreshes only the row it wrote.
    const QString abschnittSpalten = QStringLiteral("SELECT ") + Spalten::abschnittListeAuswahl();
    // The literal 0 columns hold places in the overview's column order, so dropping one shifts
    // every later column. The single-row overview query uses this same list, so both always change
    // together.
    const QStringList uebersichtSpalten{
        QStringLiteral("SELECT VONSTATION AS von, BISSTATION AS bis, GESAMT, 0, MITTELWERTLINKS AS MwLinks,"),
        QStringLiteral("  MITTELWERTRECHTS AS MwRechts, 0, SOHLEGESAMT AS SOHLE, UFERGESAMT AS UFER,"),
        QStringLiteral("  LANDGESAMT AS LAND, 0, LAUFENTW AS HP1, LAENGSPROFIL AS HP2, SOHLE AS HP4,"),
        QStringLiteral("  QUERPROFIL AS HP3, HP5, HP6, 0, HP5L, HP5R, 0, HP6L, HP6R, ID")};
    const QString von = QStringLiteral("FROM GSKGEWPARTS");
    // The archive filter's parameter is bound by Spalten::archivParameter() in liste and
    // uebersicht. ID as the last sort key gives sections with equal stations a fixed order.
    const QStringList proGewaesser{QStringLiteral("WHERE GEWNR = :GEWNR AND ") + Spalten::archivFilter(),
                                   QStringLiteral("ORDER BY VONSTATION, BISSTATION, ID")};
    const QString proId = QStringLiteral("WHERE ID = :ID");
    sqlSetzen(gskSelectGewPartsQuery, QStringList{abschnittSpalten, von} + proGewaesser);
    sqlSetzen(gskAbschnittZeileSelectQuery, {abschnittSpalten, von, proId});
    sqlSetzen(QueryUebersicht, uebersichtSpalten + QStringList{von} + proGewaesser);
    sqlSetzen(gskUebersichtZeileSelectQuery, uebersichtSpalten + QStringList{von, proId});
    // One row per HISTKEY present in the sections. A NULL or -1 key is labelled 'aktuelle Daten';
    // any other key takes its description from GSKHISTORY.
    sqlSetzen(gskQuerySelectUsedHistKey,
              {QStringLiteral("SELECT P.HISTKEY,"),
               QStringLiteral("  CASE WHEN COALESCE(P.HISTKEY, -1) = -1 THEN 'aktuelle Daten'"),
               QStringLiteral("  ELSE (SELECT H.BESCHREIBUNG FROM GSKHISTORY H WHERE H.HISTKEY = P.HISTKEY) END AS BESCHREIBUNG"),
               QStringLiteral("FROM GSKGEWPARTS P"),
               QStringLiteral("GROUP BY P.HISTKEY"),
               QStringLiteral("ORDER BY P.HISTKEY")});
    // ERGAENZPOT and POTENTIAL start as NULL and are filled later by ergebnisseSpeichern. The ID
    // comes from the record, so the caller supplies it.
    sqlSetzen(gskGewAbschnittINSERTQuery,
              {QStringLiteral("INSERT INTO GSKGEWPARTS (ID, LAGELINKS, LAGERECHTS, NUTZUNG, GROESSENKL, GEWTYP, DATUMERHBG,"),
               QStringLiteral("  TKBLATTNR, RDL, ERGAENZPOT, POTENTIAL, GEWNR, VONSTATION, BISSTATION)"),
               QStringLiteral("VALUES (:ID, :LAGELINKS, :LAGERECHTS, :NUTZUNG, :GROESSENKL, :GEWTYP, :DATUMERHBG,"),
               QStringLiteral("  :TKBLATTNR, :RDL, NULL, NULL, :GEWNR, :VONSTATION, :BISSTATION)")});
    sqlSetzen(gskGewAbschnittUPDATEQuery,
              {QStringLiteral("UPDATE GSKGEWPARTS SET GEWNR = :GEWNR, LAGELINKS = :LAGELINKS, LAGERECHTS = :LAGERECHTS,"),
               QStringLiteral("  NUTZUNG = :NUTZUNG, GROESSENKL = :GROESSENKL, GEWTYP = :GEWTYP, DATUMERHBG = :DATUMERHBG,"),
               QStringLiteral("  TKBLATTNR = :TKBLATTNR, RDL = :RDL, VONSTATION = :VONSTATION, BISSTATION = :BISSTATION"),
               QStringLiteral("WHERE ID = :ID")});
    // Moves one section between current data and an archive by setting its HISTKEY alone;
    // archivSetzen binds NULL here for a negative archive.
    sqlSetzen(gskGewAbschArchivUpdateQuery,
              {QStringLiteral("UPDATE GSKGEWPARTS SET HISTKEY = :HISTKEY"), QStringLiteral("WHERE ID = :ID")});
    sqlSetzen(gskAbschnittDeleteQuery, {QStringLiteral("DELETE FROM GSKGEWPARTS WHERE ID = :ID")});
    // Deletes the row only while ID, archive, river and version all still match what was listed.
    // COALESCE turns a NULL version into 0, the same value versionLesen reports, so both sides
    // compare alike.
    sqlSetzen(gskArchivAbschnittDeleteQuery,
              {QStringLiteral("DELETE FROM GSKGEWPARTS WHERE ID = :ID AND HISTKEY = :HISTKEY"),
               QStringLiteral("  AND GEWNR = :GEWNR AND COALESCE(ROWVERSION, 0) = :VERSION")});
    sqlSetzen(gskArchivAbschnittCountQuery,
              {QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY AND GEWNR = :GEWNR")});
    sqlSetzen(gskArchivGewDeleteQuery, {QStringLiteral("DELETE FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY AND GEWNR = :GEWNR")});
    // The procedure's result field ID is the new section number that neueIdLesen returns.
    sqlSetzen(gskAbschnittIdSelectQuery, {QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN")});
    sqlSetzen(gskAbschnittVersionSelectQuery, {QStringLiteral("SELECT COALESCE(ROWVERSION, 0) FROM GSKGEWPARTS WHERE ID = :ID")});
    // The locking variant serves standPruefen. The plain variant serves reads such as werteLesen
    // and the version read after a save.
    sqlSetzen(gskAbschnittVersionLockQuery,
              {QStringLiteral("SELECT COALESCE(ROWVERSION, 0) FROM GSKGEWPARTS WHERE ID = :ID WITH LOCK")});
    // The assignment list comes from Spalten::ergebnisZuweisungen(), while ergebnisseSpeichern
    // binds parameters by the names in Spalten::ergebnisse(). The two must name the same columns.
    sqlSetzen(UpdateWerteQuery,
              {QStringLiteral("UPDATE GSKGEWPARTS SET ") + Spalten::ergebnisZuweisungen() + QLatin1Char(','),
               QStringLiteral("  ERGAENZPOT = :ERGAENZPOT, POTENTIAL = :POTENTIAL"), QStringLiteral("WHERE ID = :ID")});
    sqlSetzen(gskGewAbschDatenSelectQuery,
              {QStringLiteral("SELECT * FROM GSKDATENSULG"), QStringLiteral("WHERE GEWPARTID=:GEWPARTID AND TYPID=:TYPID")});
    sqlSetzen(gskDeleteSulgByGewPartTypIdQuery,
              {QStringLiteral("DELETE FROM GSKDATENSULG"), QStringLiteral("WHERE GEWPARTID = :GEWPARTID AND TYPID = :TYPID")});
    sqlSetzen(gskSulgINSERTQuery,
              {QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, KEINEDATEN, WERT_R)"),
               QStringLiteral("VALUES (:GEWPARTID, :TYPID, :TEMPLATEID, :WERT_L, :WERT_M, :KEINEDATEN, :WERT_R)")});
    sqlSetzen(gskSulgAbschnittDeleteQuery, {QStringLiteral("DELETE FROM GSKDATENSULG WHERE GEWPARTID = :GEWPARTID")});
    sqlSetzen(gskSulgAbschnittSelectQuery,
              {QStringLiteral("SELECT GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN FROM GSKDATENSULG"),
               QStringLiteral("WHERE GEWPARTID = :GEWPARTID")});
    // Reads all value rows of one river at once, joined to the sections so the archive filter
    // applies through alias P. Rows are ordered by GEWPARTID, so each section's rows come
    // together.
    sqlSetzen(gskSulgGewaesserSelectQuery,
              {QStringLiteral("SELECT S.GEWPARTID, S.TYPID, S.TEMPLATEID, S.WERT_L, S.WERT_M, S.WERT_R, S.KEINEDATEN"),
               QStringLiteral("FROM GSKGEWPARTS P JOIN GSKDATENSULG S ON S.GEWPARTID = P.ID"),
               QStringLiteral("WHERE P.GEWNR = :GEWNR AND ") + Spalten::archivFilter(QStringLiteral("P")),
               QStringLiteral("ORDER BY S.GEWPARTID")});
}

// Binds river and archive and returns the rows as a Tabelle; uebersicht does the same with the
// overview's columns.
Ergebnis<Tabelle> AbschnittDaten::liste(const QString &gewNr, int archiv)
{
    return abgefangen(m_db, [&]() -> Ergebnis<Tabelle> {
        gskSelectGewPartsQuery.setParam(kGewNr, gewNr);
        gskSelectGewPartsQuery.setParam(Spalten::archivParameter(), archiv);
        return Tabelle(gskSelectGewPartsQuery.open());
    });
}

Ergebnis<Tabelle> AbschnittDaten::uebersicht(const QString &gewNr, int archiv)
{
    return abgefangen(m_db, [&]() -> Ergebnis<Tabelle> {
        QueryUebersicht.setParam(kGewNr, gewNr);
        QueryUebersicht.setParam(Spalten::archivParameter(), archiv);
        return Tabelle(QueryUebersicht.open());
    });
}

Ergebnis<Tabelle> AbschnittDaten::archivSchluessel()
{
    return abgefangen(m_db, [&]() -> Ergebnis<Tabelle> { return Tabelle(gskQuerySelectUsedHistKey.open()); });
}

// Fetches the one section in both shapes, list and overview, by its ID; for an ID without a row
// both tables come back empty.
Ergebnis<AbschnittZeilen> AbschnittDaten::zeilen(int abschnittId)
{
    return abgefangen(m_db, [&]() -> Ergebnis<AbschnittZeilen> {
        AbschnittZeilen z;
        gskAbschnittZeileSelectQuery.setParam(kId, abschnittId);
        z.liste = Tabelle(gskAbschnittZeileSelectQuery.open());
        gskUebersichtZeileSelectQuery.setParam(kId, abschnittId);
        z.uebersicht = Tabelle(gskUebersichtZeileSelectQuery.open());
        return z;
    });
}

// Values and version are two separate reads, neither one locked. An ID of 0 or below gets version
// -1 without asking the database.
Ergebnis<AbschnittWerte> AbschnittDaten::werteLesen(int abschnittId)
{
    return abgefangen(m_db, [&]() -> Ergebnis<AbschnittWerte> {
        AbschnittWerte w;
        w.zeilen = sulgZeilenLesen(abschnittId);
        w.version = abschnittId > 0 ? versionLesen(abschnittId, false) : -1;
        return w;
    });
}

// Shared by the INSERT and the UPDATE, which use the same parameter names. The survey date goes
// from number to date to parameter form, and Verrohrt becomes RDL 1 or 0.
void AbschnittDaten::strucSetzen(const typGsgkAbschnittStruc &rec, SqlQuery &query)
{
    query.setParam(kGewNr, rec.GewNr);
    query.setParam(kId, rec.AbschnittId);
    query.setParam(QStringLiteral("VONSTATION"), rec.AbschnittVon);
    query.setParam(QStringLiteral("BISSTATION"), rec.AbschnittBis);
    query.setParam(QStringLiteral("DATUMERHBG"), Spalten::datumParameter(Spalten::zahlAlsDatum(rec.Erhebungsdatum)));
    query.setParam(QStringLiteral("TKBLATTNR"), rec.TkBlatt);
    query.setParam(QStringLiteral("NUTZUNG"), rec.Nutzung);
    query.setParam(QStringLiteral("LAGELINKS"), rec.LageLinks);
    query.setParam(QStringLiteral("LAGERECHTS"), rec.LageRechts);
    query.setParam(QStringLiteral("GROESSENKL"), rec.Groessenklasse);
    query.setParam(QStringLiteral("GEWTYP"), rec.Gewaessertyp);
    query.setParam(QStringLiteral("RDL"), rec.Verrohrt ? 1 : 0);
}

// Runs no version check because the row is new; its ID is whatever rec.AbschnittId holds.
Ergebnis<void> AbschnittDaten::anlegen(const typGsgkAbschnittStruc &rec)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        strucSetzen(rec, gskGewAbschnittINSERTQuery);
        gskGewAbschnittINSERTQuery.execute();
        t.commit();
        return {};
    });
}

// Locks and checks the section through standPruefen before the update. On a mismatch the lambda
// returns before commit, so nothing is written.
Ergebnis<void> AbschnittDaten::aendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        if (auto stand = standPruefen(rec.AbschnittId, geladen); !stand)
            return stand;
        strucSetzen(rec, gskGewAbschnittUPDATEQuery);
        gskGewAbschnittUPDATEQuery.execute();
        t.commit();
        return {};
    });
}

// Deletes the value rows first and then the section row, in one transaction, so a failure leaves
// both in place.
Ergebnis<void> AbschnittDaten::entfernen(int abschnittId, GeladeneVersion geladen)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        if (auto stand = standPruefen(abschnittId, geladen); !stand)
            return stand;
        gskSulgAbschnittDeleteQuery.setParam(QStringLiteral("GEWPARTID"), abschnittId);
        gskSulgAbschnittDeleteQuery.execute();
        gskAbschnittDeleteQuery.setParam(kId, abschnittId);
        gskAbschnittDeleteQuery.execute();
        t.commit();
        return {};
    });
}

// Replaces the target's value rows with copies of the source's, their GEWPARTID set to the target.
// Example: source 7 with 3 rows and target 9 with 5 leaves 9 with those 3 rows. A source without
// rows leaves the target with none. Only the target is version-checked.
Ergebnis<void> AbschnittDaten::werteKopieren(int quelleId, int zielId, GeladeneVersion zielGeladen)
{
    // Copying a section onto itself would delete its values and copy nothing.
    if (quelleId == zielId)
        return {};
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        if (auto stand = standPruefen(zielId, zielGeladen); !stand)
            return stand;
        gskSulgAbschnittDeleteQuery.setParam(QStringLiteral("GEWPARTID"), zielId);
        gskSulgAbschnittDeleteQuery.execute();
        zeilenKopierenIntern(QStringLiteral("GSKDATENSULG"), QStringLiteral("GSKDATENSULG"), QStringLiteral("GEWPARTID"),
                             zielId, QStringLiteral("SELECT * FROM GSKDATENSULG WHERE GEWPARTID = :QUELLE"),
                             {{QStringLiteral("QUELLE"), quelleId}});
        t.commit();
        return {};
    });
}

// Unlike the other writes, it opens no transaction of its own. An empty source is refused before
// any database work; other invalid names fail inside zeilenKopierenIntern.
Ergebnis<void> AbschnittDaten::zeilenKopieren(const QString &quelle, const QString &ziel, const QString &schluesselSpalte,
                                              const QVariant &neuerSchluessel, const QString &selectText,
                                              const QHash<QString, QVariant> &selectParameter)
{
    if (quelle.isEmpty())
        return Fehler{FehlerArt::Abgelehnt, QStringLiteral("Keine Quelltabelle angegeben.")};
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        zeilenKopierenIntern(quelle, ziel, schluesselSpalte, neuerSchluessel, selectText, selectParameter);
        return {};
    });
}

// Reads all selected rows first, then inserts each one into the target with the same columns and
// the key column replaced. Example: two rows with columns GEWPARTID, TYPID give "INSERT INTO ziel
// (GEWPARTID, TYPID) VALUES (:P0, :P1)", run twice with :P0 set to the new key. Because the read
// comes first, copying within one table never picks up its own inserts. An empty selection returns
// before the key column is checked.
void AbschnittDaten::zeilenKopierenIntern(const QString &quelle, const QString &ziel, const QString &schluesselSpalte,
                                          const QVariant &neuerSchluessel, const QString &selectText,
                                          const QHash<QString, QVariant> &selectParameter)
{
    // Table and column names come from the program, never from data; refuse anything else.
    if (!isIdentifier(quelle) || !isIdentifier(ziel) || !isIdentifier(schluesselSpalte))
        throw DbError(QStringLiteral("Ungültiger Tabellen- oder Spaltenname."));
    // A given selectText replaces the full-table read and must return the key column.
    SqlQuery lesen(m_db, selectText.isEmpty() ? QStringLiteral("SELECT * FROM ") + quelle : selectText);
    for (auto it = selectParameter.constBegin(); it != selectParameter.constEnd(); ++it)
        lesen.setParam(it.key(), it.value());
    const DataSet zeilen = lesen.open();
    if (zeilen.isEmpty())
        return;
    const int schluessel = zeilen.fieldIndex(schluesselSpalte);
    if (schluessel < 0)
        throw DbError(QStringLiteral("Spalte %1 fehlt in der Auswahl.").arg(schluesselSpalte));
    QStringList spalten;
    QStringList parameter;
    // Column names from the result are spliced into the INSERT as well, so they are checked too.
    // Parameters are named by position, not by column, so any valid column name fits.
    for (int c = 0; c < zeilen.columnCount(); ++c) {
        if (!isIdentifier(zeilen.columns()[c]))
            throw DbError(QStringLiteral("Ungültiger Spaltenname in der Auswahl."));
        spalten << zeilen.columns()[c];
        parameter << QStringLiteral(":P%1").arg(c);
    }
    SqlQuery schreiben(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(ziel, spalten.join(QLatin1String(", ")), parameter.join(QLatin1String(", "))));
    for (const DataSet::Row &zeile : zeilen.rows()) {
        for (int c = 0; c < zeilen.columnCount(); ++c)
            schreiben.setParam(QStringLiteral("P%1").arg(c), c == schluessel ? neuerSchluessel : zeile[static_cast<size_t>(c)]);
        schreiben.execute();
    }
}

// A negative archive writes NULL, which the archive key list labels 'aktuelle Daten'. The check
// before the update works as in aendern.
Ergebnis<void> AbschnittDaten::archivSetzen(int abschnittId, int archiv, GeladeneVersion geladen)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        if (auto stand = standPruefen(abschnittId, geladen); !stand)
            return stand;
        gskGewAbschArchivUpdateQuery.setParam(QStringLiteral("HISTKEY"), archiv < 0 ? QVariant() : QVariant(archiv));
        gskGewAbschArchivUpdateQuery.setParam(kId, abschnittId);
        gskGewAbschArchivUpdateQuery.execute();
        t.commit();
        return {};
    });
}

// With a map from section ID to listed version, each listed section is deleted only if unchanged,
// stopping at the first miss. Any section still left in that river and archive then fails the
// whole delete. Example: map {4: 2} with row 4 now at version 3 matches nothing, so the error
// returns before commit. Without a map, every section of the river in that archive is deleted
// unchecked.
Ergebnis<void> AbschnittDaten::archivGewaesserLoeschen(const QString &gewNr, int archiv,
                                                       const std::optional<QHash<int, int>> &geladen)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        if (geladen) {
            // Only what was listed, each as it was listed; what is left is
            // somebody else's since.
            SqlQuery &einer = gskArchivAbschnittDeleteQuery;
            bool unveraendert = true;
            for (auto it = geladen->cbegin(); unveraendert && it != geladen->cend(); ++it) {
                einer.setParam(kId, it.key());
                einer.setParam(QStringLiteral("HISTKEY"), archiv);
                einer.setParam(kGewNr, gewNr);
                einer.setParam(QStringLiteral("VERSION"), it.value());
                // execute() gives the affected row count; anything but 1 means the row was
                // changed, moved or deleted.
                unveraendert = einer.execute() == 1;
            }
            SqlQuery &rest = gskArchivAbschnittCountQuery;
            rest.setParam(QStringLiteral("HISTKEY"), archiv);
            rest.setParam(kGewNr, gewNr);
            // Leaving the scope rolls back what was deleted.
            if (!unveraendert || rest.open().value(0, 0).toInt() > 0)
                return Fehler{FehlerArt::Geaendert,
                              QStringLiteral("Die Abschnitte des Gewässers %1 im Archiv %2 wurden nach dem Laden von "
                                             "einem anderen Benutzer geändert, verschoben oder gelöscht.")
                                  .arg(gewNr)
                                  .arg(archiv)};
        } else {
            gskArchivGewDeleteQuery.setParam(QStringLiteral("HISTKEY"), archiv);
            gskArchivGewDeleteQuery.setParam(kGewNr, gewNr);
            gskArchivGewDeleteQuery.execute();
        }
        t.commit();
        return {};
    });
}

// Copies the section row under the new ID, then its value rows under that same ID, inside the
// caller's transaction. SELECT * carries every other column over unchanged, HISTKEY included.
void AbschnittDaten::kopieAnlegen(int quelleId, int neuId)
{
    zeilenKopierenIntern(QStringLiteral("GSKGEWPARTS"), QStringLiteral("GSKGEWPARTS"), kId, neuId,
                         QStringLiteral("SELECT * FROM GSKGEWPARTS WHERE ID = :ID"), {{kId, quelleId}});
    zeilenKopierenIntern(QStringLiteral("GSKDATENSULG"), QStringLiteral("GSKDATENSULG"), QStringLiteral("GEWPARTID"), neuId,
                         QStringLiteral("SELECT * FROM GSKDATENSULG WHERE GEWPARTID = :QUELLE"),
                         {{QStringLiteral("QUELLE"), quelleId}});
}

// The new ID is read before the transaction opens. A source that does not exist copies nothing,
// yet the new ID is still returned.
Ergebnis<int> AbschnittDaten::klonen(int quelleId)
{
    return abgefangen(m_db, [&]() -> Ergebnis<int> {
        const int neu = neueIdLesen();
        ScopedTransaction t(m_db);
        kopieAnlegen(quelleId, neu);
        t.commit();
        return neu;
    });
}

// For each section, a copy under a new ID keeps the original's columns, while the original row
// moves into the archive through its HISTKEY. Sections missing from geladen are only locked, not
// compared. Returns the last copy's ID, or -1 for an empty list.
Ergebnis<int> AbschnittDaten::inArchivKopieren(const QList<int> &ids, int archiv, const QHash<int, int> &geladen)
{
    return abgefangen(m_db, [&]() -> Ergebnis<int> {
        ScopedTransaction t(m_db);
        // Every section checked (and locked) before anything is written.
        for (int id : ids) {
            const auto version = geladen.constFind(id);
            if (auto stand = standPruefen(id, version == geladen.constEnd() ? GeladeneVersion() : GeladeneVersion(*version));
                !stand)
                return stand.fehler();
        }
        int kopie = -1;
        for (int id : ids) {
            kopie = neueIdLesen();
            kopieAnlegen(id, kopie);
            gskGewAbschArchivUpdateQuery.setParam(QStringLiteral("HISTKEY"), archiv);
            gskGewAbschArchivUpdateQuery.setParam(kId, id);
            gskGewAbschArchivUpdateQuery.execute();
        }
        t.commit();
        return kopie;
    });
}

// Everything happens in one locked transaction: check the version, write the changed value lists
// through werteErsetzen, evaluate the totals, write the results, then commit. A refusal throws
// DbError, so none of it is kept. After a success, the new version is read without a lock.
Ergebnis<int> AbschnittDaten::speichern(int abschnittId, GeladeneVersion geladen, AbschnittAuswertung &auswertung,
                                        const QString &ergaenzPot, int potential, const WerteErsetzen &werteErsetzen)
{
    // The first refused list's reason; the evaluation only learns "failed".
    class Schreiber : public SulgSchreiber
    {
    public:
        explicit Schreiber(const WerteErsetzen &ersetzen) : m_ersetzen(ersetzen) {}
        // Keeps only the first failure's error, so later refusals cannot replace the reason that
        // gets reported.
        bool sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen) override
        {
            Ergebnis<void> r = m_ersetzen(gewPartId, typId, zeilen);
            if (!r && !fehler)
                fehler = r.fehler();
            return r.ok();
        }
        std::optional<Fehler> fehler;

    private:
        const WerteErsetzen &m_ersetzen;
    };

    // Collected before writing, because after a failed write these are the lists that get marked
    // changed again.
    std::vector<clAbschnWertFooList *> geaendert;
    for (clAbschnWertFooList *liste : auswertung.listen())
        if (liste->isModified())
            geaendert.push_back(liste);
    Ergebnis<void> geschrieben = abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        // Checked under the row lock, which holds until the commit: nobody
        // saves the section between the check and the write.
        if (auto stand = standPruefen(abschnittId, geladen); !stand)
            return stand;
        Schreiber schreiber(werteErsetzen);
        // Throwing ends the transaction uncommitted; if no reason was recorded, the DbError text
        // is empty.
        if (!auswertung.WerteSpeichern(schreiber))
            throw DbError(schreiber.fehler ? schreiber.fehler->text : QString());
        auswertung.GesamtAuswerten();
        if (auto e = ergebnisseSpeichern(abschnittId, auswertung.AbschnittErgebnisse(), ergaenzPot, potential); !e)
            throw DbError(e.text());
        t.commit();
        return {};
    });
    // A version conflict leaves the flags as the failed attempt left them; any other failure marks
    // the collected lists changed again.
    if (!geschrieben) {
        // Nothing was written: the lists keep their entries and stay changed.
        if (geschrieben.art() != FehlerArt::Geaendert && geschrieben.art() != FehlerArt::Geloescht)
            for (clAbschnWertFooList *liste : geaendert)
                liste->setModified(true);
        return geschrieben.fehler();
    }
    // By now the save is committed, so if reading the new version fails, -1 is returned as the
    // version instead of an error.
    try {
        return versionLesen(abschnittId, false);
    } catch (const DbError &) {
        return -1;
    }
}

// Runs inside the caller's transaction; a failure comes back as a Datenbank error.
Ergebnis<void> AbschnittDaten::sulgLoeschen(int gewPartId, int typId)
{
    return inTransaktionSchreiben([&] {
        gskDeleteSulgByGewPartTypIdQuery.setParam(QStringLiteral("GEWPARTID"), gewPartId);
        gskDeleteSulgByGewPartTypIdQuery.setParam(QStringLiteral("TYPID"), typId);
        gskDeleteSulgByGewPartTypIdQuery.execute();
    });
}

// Binds every column of one value row; the INSERT names no others.
Ergebnis<void> AbschnittDaten::sulgEinfuegen(const typGsgkSulgZeile &z)
{
    return inTransaktionSchreiben([&] {
        gskSulgINSERTQuery.setParam(QStringLiteral("GEWPARTID"), z.GEWPARTID);
        gskSulgINSERTQuery.setParam(QStringLiteral("TYPID"), z.TYPID);
        gskSulgINSERTQuery.setParam(QStringLiteral("TEMPLATEID"), z.TEMPLATEID);
        gskSulgINSERTQuery.setParam(QStringLiteral("WERT_L"), z.WERT_L);
        gskSulgINSERTQuery.setParam(QStringLiteral("WERT_M"), z.WERT_M);
        gskSulgINSERTQuery.setParam(QStringLiteral("WERT_R"), z.WERT_R);
        gskSulgINSERTQuery.setParam(QStringLiteral("KEINEDATEN"), z.KEINEDATEN);
        gskSulgINSERTQuery.execute();
    });
}

// Deletes all rows of the section and type, then inserts the new rows and stops at the first
// failure; an empty list only deletes.
Ergebnis<void> AbschnittDaten::sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        // Inside the caller's transaction a failure leaves it to be rolled back.
        ScopedTransaction t(m_db);
        Ergebnis<void> ok = sulgLoeschen(gewPartId, typId);
        for (size_t i = 0; ok && i < zeilen.size(); ++i)
            ok = sulgEinfuegen(zeilen[i]);
        if (!ok)
            return ok;
        t.commit();
        return {};
    });
}

// Binds each result column from its field through the pointer to member in Spalten::ergebnisse(),
// then ERGAENZPOT, POTENTIAL and the ID.
Ergebnis<void> AbschnittDaten::ergebnisseSpeichern(int abschnittId, const typAbschnittErgebnisse &e,
                                                   const QString &ergaenzPot, int potential)
{
    return inTransaktionSchreiben([&] {
        for (const Spalten::ErgebnisSpalte &s : Spalten::ergebnisse())
            UpdateWerteQuery.setParam(QString::fromLatin1(s.name), e.*s.feld);
        UpdateWerteQuery.setParam(QStringLiteral("ERGAENZPOT"), ergaenzPot);
        UpdateWerteQuery.setParam(QStringLiteral("POTENTIAL"), potential);
        UpdateWerteQuery.setParam(kId, abschnittId);
        UpdateWerteQuery.execute();
    });
}

// Throws database errors instead of returning them; sulgZeilen and werteLesen wrap it in
// abgefangen.
std::vector<typGsgkSulgGelesen> AbschnittDaten::sulgZeilenLesen(int gewPartId)
{
    gskSulgAbschnittSelectQuery.setParam(QStringLiteral("GEWPARTID"), gewPartId);
    std::vector<typGsgkSulgGelesen> result;
    gskSulgAbschnittSelectQuery.forEachRow([&](const DataSet::Row &r) { result.push_back(sulgZeileLesen(r)); });
    return result;
}

Ergebnis<std::vector<typGsgkSulgGelesen>> AbschnittDaten::sulgZeilen(int gewPartId)
{
    return abgefangen(m_db, [&]() -> Ergebnis<std::vector<typGsgkSulgGelesen>> { return sulgZeilenLesen(gewPartId); });
}

Ergebnis<std::vector<typGsgkSulgGelesen>> AbschnittDaten::sulgZeilenFuerGewaesser(const QString &gewNr, int histKey)
{
    return abgefangen(m_db, [&]() -> Ergebnis<std::vector<typGsgkSulgGelesen>> {
        gskSulgGewaesserSelectQuery.setParam(kGewNr, gewNr);
        gskSulgGewaesserSelectQuery.setParam(Spalten::archivParameter(), histKey);
        // A big river has hundreds of thousands of rows: convert while fetching.
        std::vector<typGsgkSulgGelesen> result;
        gskSulgGewaesserSelectQuery.forEachRow([&](const DataSet::Row &r) { result.push_back(sulgZeileLesen(r)); });
        return result;
    });
}

int AbschnittDaten::neueIdLesen()
{
    return gskAbschnittIdSelectQuery.executeProcedure().value(0, QStringLiteral("ID")).toInt();
}

Ergebnis<int> AbschnittDaten::neueId()
{
    return abgefangen(m_db, [&]() -> Ergebnis<int> { return neueIdLesen(); });
}

// -1 means no row with that ID, and a NULL ROWVERSION reads as 0. With sperren, the row stays
// locked until the current transaction ends.
int AbschnittDaten::versionLesen(int abschnittId, bool sperren)
{
    SqlQuery &q = sperren ? gskAbschnittVersionLockQuery : gskAbschnittVersionSelectQuery;
    q.setParam(kId, abschnittId);
    const DataSet r = q.open();
    return r.isEmpty() ? -1 : r.value(0, 0).toInt();
}

Ergebnis<int> AbschnittDaten::version(int abschnittId, bool sperren)
{
    return abgefangen(m_db, [&]() -> Ergebnis<int> { return versionLesen(abschnittId, sperren); });
}

// Always locks the row first, even with no loaded version, so the caller's following write is
// covered. After that, no loaded version passes, a missing row gives Geloescht, and otherwise the
// two versions must be equal. Example: loaded 4 against stored 5 gives Geaendert.
Ergebnis<void> AbschnittDaten::standPruefen(int abschnittId, GeladeneVersion geladen)
{
    const int version = versionLesen(abschnittId, true);
    if (!geladen)
        return {};
    if (version < 0)
        return Fehler{FehlerArt::Geloescht, QStringLiteral("Der Abschnitt wurde inzwischen von einem anderen Benutzer gelöscht.")};
    if (version != *geladen)
        return Fehler{FehlerArt::Geaendert,
                      QStringLiteral("Der Abschnitt wurde nach dem Laden von einem anderen Benutzer geändert.")};
    return {};
}
