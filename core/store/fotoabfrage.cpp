/*
 * Keeps the GSKOBJECT statements as prepared queries that live as long as the object: the filtered
 * list, reading one entry's content, inserting an entry and changing one. Deletion and the
 * existence check build short-lived queries on the data module's connection instead. The
 * constructor first assembles the list statement line by line in FotoAbfrageAufbauen, then sets
 * the other statements' text. ObjektAendern uses the row version from the list to notice writes by
 * others, and falls back on ObjektVorhanden to tell a changed entry from a deleted one.
 */
#include "core/store/fotoabfrage.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/store/dbfehler.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/spalten.h"

#include <QBuffer>
#include <QScopeGuard>

struct FotoAbfrage::Anweisungen
{
    // The queries start without text; the FotoAbfrage constructor gives them their SQL.
    explicit Anweisungen(Database &db)
        : FotoSelectQuery(db), m_objektLesen(db), m_objektEinfuegen(db), m_objektAendern(db)
    {
    }

    SqlQuery FotoSelectQuery;
    SqlQuery m_objektLesen;
    SqlQuery m_objektEinfuegen;
    SqlQuery m_objektAendern;
};

FotoAbfrage::~FotoAbfrage() = default;

FotoAbfrage::FotoAbfrage(TRAVODB_DataModule &dm) : m_dm(dm), m_q(std::make_unique<Anweisungen>(dm.datenbank()))
{
    FotoAbfrageAufbauen();
    m_q->m_objektLesen.setSql(QStringLiteral("SELECT OBJECT FROM GSKOBJECT WHERE ID = :ID"));
    m_q->m_objektEinfuegen.setSql(
        QStringLiteral("INSERT INTO GSKOBJECT (ID, GEWNR, STATION, DATEINAME, BEMERKUNG, RICHTUNG, AUFNAHMEDATUM, OBJECT)\n"
                       "VALUES (:ID, :GEWNR, :STATION, :DATEINAME, :BEMERKUNG, :RICHTUNG, :AUFNAHMEDATUM, :OBJECT)"));
    // With :PRUEFEN 0 the version test is skipped. Otherwise the row matches only while its
    // ROWVERSION (NULL counted as 0) still equals the loaded one, so a row changed by someone else
    // matches no row.
    m_q->m_objektAendern.setSql(QStringLiteral("UPDATE GSKOBJECT SET STATION = :STATION, BEMERKUNG = :BEMERKUNG,\n"
                                          "  AUFNAHMEDATUM = :AUFNAHMEDATUM, RICHTUNG = :RICHTUNG\n"
                                          "WHERE ID = :ID AND (:PRUEFEN = 0 OR COALESCE(ROWVERSION, 0) = :VERSION)"));
}

void FotoAbfrage::FotoAbfrageAufbauen()
{
    // Clearing first means a second call rebuilds the text instead of appending the lines twice.
    m_q->FotoSelectQuery.clearSql();
    // The list leaves the file contents out: a water body may hold hundreds of
    // photos, and only the current entry's bytes are needed (ObjektLesen).
    for (const char *zeile : {"SELECT ID, GEWNR, STATION, DATEINAME, BEMERKUNG, RICHTUNG, AUFNAHMEDATUM, ROWVERSION FROM", "GSKOBJECT", "WHERE", "GEWNR=:GEWNR", "AND",
                              "STATION between :gskvonparam and :gskbisparam", "AND",
                              "RICHTUNG between :gskparamx1 and :gskparamx2", "AND",
                              "((AUFNAHMEDATUM IS NULL) OR (AUFNAHMEDATUM between :gskZeitvonparam and :gskZeitBisparam))",
                              "ORDER BY", "STATION DESC,RICHTUNG"})
        m_q->FotoSelectQuery.addLine(QString::fromUtf8(zeile));
}

QDate FotoAbfrage::ohneZeitVon()
{
    return QDate(1, 1, 1);
}

QDate FotoAbfrage::ohneZeitBis()
{
    return QDate(9999, 12, 31);
}

QDate FotoAbfrage::tagNull()
{
    // Day 0 of the date numbers the program passes as "no limit".
    return Spalten::nullDatum();
}

Ergebnis<Tabelle> FotoAbfrage::FotosLesen(const Filter &filter)
{
    return abfangen([&] {
        // BETWEEN includes both ends. With richtungVon 0 and richtungBis 5, directions 0 through 5
        // pass; a lower bound above the upper one matches nothing.
        m_q->FotoSelectQuery.setParam(QStringLiteral("GEWNR"), filter.gewNr);
        m_q->FotoSelectQuery.setParam(QStringLiteral("gskvonparam"), filter.stationVon);
        m_q->FotoSelectQuery.setParam(QStringLiteral("gskbisparam"), filter.stationBis);
        m_q->FotoSelectQuery.setParam(QStringLiteral("gskparamx1"), filter.richtungVon);
        m_q->FotoSelectQuery.setParam(QStringLiteral("gskparamx2"), filter.richtungBis);
        m_q->FotoSelectQuery.setParam(QStringLiteral("gskZeitvonparam"), filter.zeitVon);
        m_q->FotoSelectQuery.setParam(QStringLiteral("gskZeitBisparam"), filter.zeitBis);
        return Tabelle(m_q->FotoSelectQuery.open());
    });
}

Ergebnis<void> FotoAbfrage::ObjektEinfuegen(const QString &gewNr, int station, const QString &dateiname,
                                  const QByteArray &inhalt, int richtung, const QString &bemerkung, const QDate &datum)
{
    // The bytes are wrapped in a read-only buffer so both overloads share one insert path. No
    // progress callback is passed, so nothing can stop the write.
    QBuffer puffer;
    puffer.setData(inhalt);
    puffer.open(QIODevice::ReadOnly);
    return ObjektEinfuegen(gewNr, station, dateiname, puffer, richtung, bemerkung, datum, {});
}

Ergebnis<void> FotoAbfrage::ObjektEinfuegen(const QString &gewNr, int station, const QString &dateiname, QIODevice &inhalt,
                                  int richtung, const QString &bemerkung, const QDate &datum,
                                  const std::function<bool(qint64, qint64)> &fortschritt)
{
    return abfangen([&] {
        SqlQuery &q = m_q->m_objektEinfuegen;
        q.setParam(QStringLiteral("ID"), -1);
        q.setParam(QStringLiteral("GEWNR"), gewNr);
        q.setParam(QStringLiteral("STATION"), station);
        q.setParam(QStringLiteral("DATEINAME"), dateiname);
        // Always a binary blob, so that an empty file is stored as an empty
        // object and never as a text.
        q.setParam(QStringLiteral("OBJECT"), QVariant::fromValue(BlobStrom{&inhalt, inhalt.size(), fortschritt}));
        q.setParam(QStringLiteral("RICHTUNG"), richtung);
        q.setParam(QStringLiteral("BEMERKUNG"), bemerkung);
        // An invalid date is stored as NULL, which the list's date condition always lets through.
        q.setParam(QStringLiteral("AUFNAHMEDATUM"), datum.isValid() ? QVariant(datum) : QVariant());
        // The guard clears OBJECT when the lambda ends, also when execute throws, so the prepared
        // query does not keep referring to the caller's device after this call.
        const auto loesen = qScopeGuard([&q] { q.setParam(QStringLiteral("OBJECT"), QVariant()); });
        q.execute();
    });
}

Ergebnis<FotoAbfrage::Stand> FotoAbfrage::ObjektAendern(int id, int station, const QString &bemerkung, const QDate &datum,
                                              int richtung, std::optional<int> geladen)
{
    return abfangen([&] {
        SqlQuery &q = m_q->m_objektAendern;
        q.setParam(QStringLiteral("ID"), id);
        q.setParam(QStringLiteral("STATION"), station);
        q.setParam(QStringLiteral("BEMERKUNG"), bemerkung);
        q.setParam(QStringLiteral("AUFNAHMEDATUM"), datum.isValid() ? QVariant(datum) : QVariant());
        q.setParam(QStringLiteral("RICHTUNG"), richtung);
        // Without a loaded version, PRUEFEN is 0 and VERSION is a placeholder 0, so the update
        // matches by ID alone.
        q.setParam(QStringLiteral("PRUEFEN"), geladen ? 1 : 0);
        q.setParam(QStringLiteral("VERSION"), geladen.value_or(0));
        // One affected row means the change was written. Zero rows means either the version no
        // longer matched or the entry is gone, and a second query decides which.
        if (q.execute() == 1)
            return Stand::Geschrieben;
        // The entry's key stays the same: still there means changed.
        return ObjektVorhanden(id) ? Stand::Geaendert : Stand::Geloescht;
    });
}

bool FotoAbfrage::ObjektVorhanden(int id)
{
    // Built for each call rather than prepared; only whether a row exists matters.
    SqlQuery q(m_dm.datenbank(), QStringLiteral("SELECT 1 FROM GSKOBJECT WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), id);
    return !q.open().isEmpty();
}

QString FotoAbfrage::standText(Stand stand, int id)
{
    switch (stand) {
    case Stand::Geaendert:
        return QStringLiteral("Der Eintrag %1 wurde nach dem Laden von einem anderen Benutzer geändert.").arg(id);
    case Stand::Geloescht:
        return QStringLiteral("Der Eintrag %1 wurde inzwischen von einem anderen Benutzer gelöscht.").arg(id);
    // A written entry has no refusal, so the result is an empty string.
    case Stand::Geschrieben:
        break;
    }
    return QString();
}

Ergebnis<void> FotoAbfrage::ObjektLoeschen(int id)
{
    Database &db = m_dm.datenbank();
    SqlQuery loeschen(db);
    for (const char *zeile : {"DELETE FROM", "GSKOBJECT", "WHERE", "ID=:ID"})
        loeschen.addLine(QString::fromUtf8(zeile));
    return abfangen([&] {
        // The result of execute is not checked, so deleting an ID that does not exist affects no
        // row and still succeeds.
        ScopedTransaction tr(db);
        loeschen.setParam(QStringLiteral("ID"), id);
        loeschen.execute();
        tr.commit();
    });
}

Ergebnis<QByteArray> FotoAbfrage::ObjektLesen(int id)
{
    return abfangen([&] {
        m_q->m_objektLesen.setParam(QStringLiteral("ID"), id);
        const DataSet ds = m_q->m_objektLesen.open();
        // A missing entry and an entry with empty content both yield an empty array.
        if (ds.isEmpty())
            return QByteArray();
        // Reads the whole OBJECT value into memory; ObjektSchreiben is the segmented path.
        return ds.value(0, 0).toByteArray();
    });
}

Ergebnis<void> FotoAbfrage::ObjektSchreiben(int id, QIODevice &ziel)
{
    return abfangen([&] {
        m_q->m_objektLesen.setParam(QStringLiteral("ID"), id);
        // Reuses the statement and ID parameter of ObjektLesen. A short write (write returning
        // less than laenge, or -1) makes the callback return false.
        m_q->m_objektLesen.blobStroemen([&ziel](const char *daten, qint64 laenge) { return ziel.write(daten, laenge) == laenge; });
    });
}
