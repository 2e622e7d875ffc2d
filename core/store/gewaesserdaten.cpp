/*
 * Holds the prepared statements for GSKGEWAESSER and runs each read and write through abgefangen
 * on the same connection. Every write opens its own ScopedTransaction and commits only after all
 * its steps succeeded. Changes, renames and deletes first call standPruefen. When the caller
 * passes a loaded version, standPruefen locks the row and compares its ROWVERSION with that
 * version, so a stale write is refused before anything is written. Deletion also asks
 * belegungLesen whether sections or objects still refer to the water body, and reduces a trigger's
 * refusal to its plain text.
 */
#include "core/store/gewaesserdaten.h"

#include "core/db/database.h"
#include "core/store/spalten.h"
#include "core/store/speicherintern.h"

namespace {

const QString kGewNr = QStringLiteral("GEWNR");

// The text a user exception of a trigger carries, without Firebird's frame
// around it ("exception 1", its name, the trigger's line).
QString ausnahmeText(const QString &meldung)
{
    // Looks for the line that holds exactly the exception's name and returns the next line without
    // its first character. For example, the lines "-GSK_GEWAESSER_BELEGT" and "-xyz" give "xyz".
    // The bound i + 1 ensures a next line exists; without a match the whole message comes back
    // unchanged.
    const QStringList zeilen = meldung.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < zeilen.size(); ++i)
        if (zeilen[i].trimmed() == QLatin1String("-GSK_GEWAESSER_BELEGT"))
            return zeilen[i + 1].trimmed().mid(1);
    return meldung;
}

} // namespace

GewaesserDaten::GewaesserDaten(Database &db)
    : m_db(db), gskSelectGewQuery(db), gskGewZeileSelectQuery(db), gskGewINSERTQuery(db), gskGewUPDATEQuery(db),
      gskGewTypUPDATEQuery(db), gskGewNrUpdateQuery(db), gskAbschnittGewNrUpdateQuery(db), gskObjektGewNrUpdateQuery(db),
      gskGewDeleteQuery(db), gskGewBelegungSelectQuery(db), gskGewVersionSelectQuery(db), gskGewVersionLockQuery(db)
{
    sqlVorbereiten();
}

void GewaesserDaten::sqlVorbereiten()
{
    sqlSetzen(gskSelectGewQuery, {QStringLiteral("SELECT * FROM GSKGEWAESSER"), QStringLiteral("ORDER BY GEWNR")});
    sqlSetzen(gskGewZeileSelectQuery, {QStringLiteral("SELECT * FROM GSKGEWAESSER"), QStringLiteral("WHERE GEWNR = :GEWNR")});
    sqlSetzen(gskGewINSERTQuery, {QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION)"),
                                  QStringLiteral("VALUES (:GEWNR, :GEWNAME, :VONSTATION, :BISSTATION)")});
    sqlSetzen(gskGewUPDATEQuery,
              {QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = :GEWNAME, VONSTATION = :VONSTATION, BISSTATION = :BISSTATION"),
               QStringLiteral("WHERE GEWNR = :GEWNR")});
    sqlSetzen(gskGewTypUPDATEQuery,
              {QStringLiteral("UPDATE GSKGEWAESSER SET LAGELINKS = :LAGELINKS, LAGERECHTS = :LAGERECHTS, NUTZUNG = :NUTZUNG,"),
               QStringLiteral("  GROESSENKL = :GROESSENKL, GEWTYP = :GEWTYP, DATUMERHBG = :DATUMERHBG, TKBLATTNR = :TKBLATTNR,"),
               QStringLiteral("  RDL = :RDL, ERGAENZALLG = :ERGAENZALLG, ERGAENZPOT = :ERGAENZPOT, POTENTIAL = :POTENTIAL"),
               QStringLiteral("WHERE GEWNR = :GEWNR")});
    // Renaming changes the number in the table and in its sections and objects. umbenennen runs
    // these three statements in one transaction.
    sqlSetzen(gskGewNrUpdateQuery, {QStringLiteral("UPDATE GSKGEWAESSER SET GEWNR = :NEU WHERE GEWNR = :ALT")});
    sqlSetzen(gskAbschnittGewNrUpdateQuery, {QStringLiteral("UPDATE GSKGEWPARTS SET GEWNR = :NEU WHERE GEWNR = :ALT")});
    sqlSetzen(gskObjektGewNrUpdateQuery, {QStringLiteral("UPDATE GSKOBJECT SET GEWNR = :NEU WHERE GEWNR = :ALT")});
    sqlSetzen(gskGewDeleteQuery, {QStringLiteral("DELETE FROM GSKGEWAESSER WHERE GEWNR = :GEWNR")});
    // Current data is stored as an empty key (older rows: a negative one).
    sqlSetzen(gskGewBelegungSelectQuery,
              {QStringLiteral("SELECT"),
               QStringLiteral("  (SELECT COUNT(*) FROM GSKGEWPARTS P WHERE P.GEWNR = :GEWNR AND COALESCE(P.HISTKEY, -1) < 0) AS AKTUELLE,"),
               QStringLiteral("  (SELECT COUNT(*) FROM GSKGEWPARTS P WHERE P.GEWNR = :GEWNR AND P.HISTKEY >= 0) AS ARCHIVIERTE,"),
               QStringLiteral("  (SELECT COUNT(*) FROM GSKOBJECT O WHERE O.GEWNR = :GEWNR) AS OBJEKTE"),
               QStringLiteral("FROM RDB$DATABASE")});
    // COALESCE makes a row without ROWVERSION read as version 0. A missing row gives no result,
    // which versionLesen maps to -1.
    sqlSetzen(gskGewVersionSelectQuery, {QStringLiteral("SELECT COALESCE(ROWVERSION, 0) FROM GSKGEWAESSER WHERE GEWNR = :GEWNR")});
    // WITH LOCK holds the row until the transaction ends, so no other user can change it between
    // the check and the write.
    sqlSetzen(gskGewVersionLockQuery,
              {QStringLiteral("SELECT COALESCE(ROWVERSION, 0) FROM GSKGEWAESSER WHERE GEWNR = :GEWNR WITH LOCK")});
}

Ergebnis<Tabelle> GewaesserDaten::liste()
{
    return abgefangen(m_db, [&]() -> Ergebnis<Tabelle> { return Tabelle(gskSelectGewQuery.open()); });
}

Ergebnis<Tabelle> GewaesserDaten::zeile(const QString &gewNr)
{
    return abgefangen(m_db, [&]() -> Ergebnis<Tabelle> {
        gskGewZeileSelectQuery.setParam(kGewNr, gewNr);
        return Tabelle(gskGewZeileSelectQuery.open());
    });
}

// Binds only the four columns that the insert and the plain update share; aendern leaves all other
// columns as they are.
void GewaesserDaten::strucSetzen(const typGsgkAbschnittStruc &rec, SqlQuery &query)
{
    query.setParam(kGewNr, rec.GewNr);
    query.setParam(QStringLiteral("GEWNAME"), rec.GewName);
    query.setParam(QStringLiteral("VONSTATION"), rec.GewVon);
    query.setParam(QStringLiteral("BISSTATION"), rec.GewBis);
}

Ergebnis<void> GewaesserDaten::anlegen(const typGsgkAbschnittStruc &rec)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        strucSetzen(rec, gskGewINSERTQuery);
        gskGewINSERTQuery.execute();
        t.commit();
        return {};
    });
}

Ergebnis<void> GewaesserDaten::aendern(const typGsgkAbschnittStruc &rec, GeladeneVersion geladen)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        // The check runs inside the transaction so its lock lasts until commit. On a refusal, t is
        // left uncommitted.
        if (auto stand = standPruefen(rec.GewNr, geladen); !stand)
            return stand;
        strucSetzen(rec, gskGewUPDATEQuery);
        gskGewUPDATEQuery.execute();
        t.commit();
        return {};
    });
}

Ergebnis<int> GewaesserDaten::hauptDatenSchreiben(const QString &gewNr, const typGewaesserHauptDaten &d,
                                                  GeladeneVersion geladen)
{
    return abgefangen(m_db, [&]() -> Ergebnis<int> {
        ScopedTransaction t(m_db);
        if (auto stand = standPruefen(gewNr, geladen); !stand)
            return stand.fehler();
        SqlQuery &q = gskGewTypUPDATEQuery;
        q.setParam(QStringLiteral("LAGELINKS"), d.LageLinks);
        q.setParam(QStringLiteral("LAGERECHTS"), d.LageRechts);
        q.setParam(QStringLiteral("NUTZUNG"), d.Nutzung);
        q.setParam(QStringLiteral("GROESSENKL"), d.Groessenklasse);
        q.setParam(QStringLiteral("GEWTYP"), d.Gewaessertyp);
        q.setParam(QStringLiteral("DATUMERHBG"), Spalten::datumParameter(d.Erhebungsdatum));
        q.setParam(QStringLiteral("TKBLATTNR"), d.TkBlatt);
        q.setParam(QStringLiteral("RDL"), d.Verrohrt ? 1 : 0);
        q.setParam(QStringLiteral("ERGAENZALLG"), d.ErgaenzAllg);
        q.setParam(QStringLiteral("ERGAENZPOT"), d.ErgaenzPot);
        q.setParam(QStringLiteral("POTENTIAL"), d.Potential);
        q.setParam(kGewNr, gewNr);
        q.execute();
        t.commit();
        // Read after commit and without a lock, so the caller can keep it as the loaded version
        // for its next write. The value is -1 if the row vanished in the meantime.
        return versionLesen(gewNr, false);
    });
}

Ergebnis<void> GewaesserDaten::umbenennen(const QString &altNr, const QString &neuNr, GeladeneVersion geladen)
{
    return abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        if (auto stand = standPruefen(altNr, geladen); !stand)
            return stand;
        // The water body row goes first, then its sections and objects. All three changes commit
        // together or not at all.
        for (SqlQuery *q : {&gskGewNrUpdateQuery, &gskAbschnittGewNrUpdateQuery, &gskObjektGewNrUpdateQuery}) {
            q->setParam(QStringLiteral("NEU"), neuNr);
            q->setParam(QStringLiteral("ALT"), altNr);
            q->execute();
        }
        t.commit();
        return {};
    });
}

Ergebnis<void> GewaesserDaten::entfernen(const QString &gewNr, GeladeneVersion geladen)
{
    // The dependency check runs under standPruefen's row lock only when a loaded version is given;
    // without one, no lock is taken before the counts.
    Ergebnis<void> ergebnis = abgefangen(m_db, [&]() -> Ergebnis<void> {
        ScopedTransaction t(m_db);
        if (auto stand = standPruefen(gewNr, geladen); !stand)
            return stand;
        // Any non-empty text counts as a refusal, and the delete is never executed.
        if (const QString belegt = belegungLesen(gewNr); !belegt.isEmpty())
            return Fehler{FehlerArt::Abgelehnt, belegt};
        gskGewDeleteQuery.setParam(kGewNr, gewNr);
        gskGewDeleteQuery.execute();
        t.commit();
        return {};
    });
    // Another user's section written since the check: the database's own refusal.
    if (!ergebnis && ergebnis.art() == FehlerArt::Datenbank)
        return Fehler{FehlerArt::Datenbank, ausnahmeText(ergebnis.text())};
    return ergebnis;
}

QString GewaesserDaten::belegungLesen(const QString &gewNr)
{
    gskGewBelegungSelectQuery.setParam(kGewNr, gewNr);
    const DataSet r = gskGewBelegungSelectQuery.open();
    // Columns by position, in the statement's order: current sections, archived sections, objects.
    return gewaesserBelegtText(gewNr, r.value(0, 0).toInt(), r.value(0, 1).toInt(), r.value(0, 2).toInt());
}

Ergebnis<QString> GewaesserDaten::belegung(const QString &gewNr)
{
    return abgefangen(m_db, [&]() -> Ergebnis<QString> { return belegungLesen(gewNr); });
}

int GewaesserDaten::versionLesen(const QString &gewNr, bool sperren)
{
    SqlQuery &q = sperren ? gskGewVersionLockQuery : gskGewVersionSelectQuery;
    q.setParam(kGewNr, gewNr);
    const DataSet r = q.open();
    // -1 marks a missing row, which standPruefen reports as deleted or renamed.
    return r.isEmpty() ? -1 : r.value(0, 0).toInt();
}

Ergebnis<int> GewaesserDaten::version(const QString &gewNr, bool sperren)
{
    return abgefangen(m_db, [&]() -> Ergebnis<int> { return versionLesen(gewNr, sperren); });
}

Ergebnis<void> GewaesserDaten::standPruefen(const QString &gewNr, GeladeneVersion geladen)
{
    // Without a loaded version there is no check and no lock, and the write goes ahead whatever
    // other users did.
    if (!geladen)
        return {};
    const int version = versionLesen(gewNr, true);
    if (version < 0)
        return Fehler{FehlerArt::Geloescht,
                      QStringLiteral("Das Gewässer %1 wurde inzwischen von einem anderen Benutzer gelöscht oder umbenannt.").arg(gewNr)};
    // For example, loaded 3 and stored 4 means another user wrote since loading, so the result is
    // Geaendert. The row stays locked until the caller's transaction ends.
    if (version != *geladen)
        return Fehler{FehlerArt::Geaendert,
                      QStringLiteral("Das Gewässer %1 wurde nach dem Laden von einem anderen Benutzer geändert.").arg(gewNr)};
    return {};
}
