#include "core/store/ravodb_datamodule.h"

#include "core/store/uebernahme.h"
#include "core/store/zugriffsrechte.h"

#include <QRegularExpression>

namespace {

constexpr qint64 kDelphiEpochJulian = 2415019; // 30 December 1899

const QString kKeinSchreibrecht = QStringLiteral("Sie haben kein Recht, Daten dieser Datenbank zu ändern.\r"
                                                 "Die Verwaltung vergibt es mit \"fluvdb grant\".");

// Rounds stored numbers the way an integer parameter would.
int asInt(const QVariant &v)
{
    return v.isNull() ? 0 : static_cast<int>(std::llround(v.toDouble()));
}

bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

std::vector<typGsgkSulgGelesen> sulgRows(const DataSet &rows)
{
    const int cPart = rows.fieldIndex(QStringLiteral("GEWPARTID"));
    const int cTyp = rows.fieldIndex(QStringLiteral("TYPID"));
    const int cTempl = rows.fieldIndex(QStringLiteral("TEMPLATEID"));
    const int cL = rows.fieldIndex(QStringLiteral("WERT_L"));
    const int cM = rows.fieldIndex(QStringLiteral("WERT_M"));
    const int cR = rows.fieldIndex(QStringLiteral("WERT_R"));
    const int cK = rows.fieldIndex(QStringLiteral("KEINEDATEN"));
    std::vector<typGsgkSulgGelesen> result;
    result.reserve(static_cast<size_t>(rows.recordCount()));
    for (const DataSet::Row &r : rows.rows()) {
        typGsgkSulgGelesen z;
        z.GEWPARTID = r[static_cast<size_t>(cPart)].toInt();
        z.TYPID = r[static_cast<size_t>(cTyp)].toInt();
        z.TEMPLATEID = r[static_cast<size_t>(cTempl)].toInt();
        z.WERT_L = optionalInt(r[static_cast<size_t>(cL)]);
        z.WERT_M = optionalInt(r[static_cast<size_t>(cM)]);
        z.WERT_R = optionalInt(r[static_cast<size_t>(cR)]);
        z.KEINEDATEN = optionalInt(r[static_cast<size_t>(cK)]);
        result.push_back(z);
    }
    return result;
}

QString anzahlText(int n, const char *einzahl, const char *mehrzahl)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? einzahl : mehrzahl));
}

// The text a user exception of a trigger carries, without Firebird's frame
// around it ("exception 1", its name, the trigger's line).
QString ausnahmeText(const QString &meldung)
{
    const QStringList zeilen = meldung.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < zeilen.size(); ++i)
        if (zeilen[i].trimmed() == QLatin1String("-GSK_GEWAESSER_BELEGT"))
            return zeilen[i + 1].trimmed().mid(1);
    return meldung;
}

} // namespace

QString gewaesserBelegtText(const QString &gewNr, int aktuelle, int archivierte, int objekte)
{
    const int abschnitte = aktuelle + archivierte;
    if (abschnitte == 0 && objekte == 0)
        return QString();
    QStringList was;
    QStringList zuerst;
    if (abschnitte > 0) {
        was << anzahlText(abschnitte, "Abschnitt", "Abschnitte")
                   + QStringLiteral(" (aktuelle Daten: %1, Archive: %2)").arg(aktuelle).arg(archivierte);
        zuerst << (abschnitte == 1 ? QStringLiteral("den Abschnitt") : QStringLiteral("die Abschnitte"));
    }
    if (objekte > 0) {
        was << anzahlText(objekte, "Objekt", "Objekte");
        zuerst << (objekte == 1 ? QStringLiteral("das Objekt") : QStringLiteral("die Objekte"));
    }
    return QStringLiteral("Das Gewässer ") + gewNr + QStringLiteral(" hat noch ") + was.join(QStringLiteral(" und "))
           + QStringLiteral(" und kann nicht gelöscht werden. Bitte zuerst ") + zuerst.join(QStringLiteral(" und "))
           + QStringLiteral(" löschen.");
}

double datumAlsZahl(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return static_cast<double>(date.toJulianDay() - kDelphiEpochJulian);
}

QDate zahlAlsDatum(double days)
{
    if (days == 0)
        return QDate();
    return QDate::fromJulianDay(kDelphiEpochJulian + static_cast<qint64>(std::floor(days)));
}

QString archivFilter()
{
    return QStringLiteral("((HISTKEY = :HISTKEYPARAM) OR (HISTKEY IS NULL AND :HISTKEYPARAM < 0))");
}

bool gewNrAntwortGueltig(const QString &antwort, const QString &altNr)
{
    // The column holds 50 characters, not 50 UTF-16 units.
    return !antwort.isEmpty() && antwort != altNr && antwort.toUcs4().size() <= 50;
}

TRAVODB_DataModule::TRAVODB_DataModule()
    : RAVORechteSelectQuery(RAVODB_Database), RAVORechteInsertQuery(RAVODB_Database),
      gskTemplVorgabeSelecrQuery(RAVODB_Database), gskGewAbschDatenSelectQuery(RAVODB_Database),
      gskSelectGewQuery(RAVODB_Database), gskSelectGewPartsQuery(RAVODB_Database),
      gskSelectTypIDvorgabenQuery(RAVODB_Database), gskGewINSERTQuery(RAVODB_Database),
      gskGewUPDATEQuery(RAVODB_Database), gskGewAbschnittINSERTQuery(RAVODB_Database),
      gskGewAbschnittUPDATEQuery(RAVODB_Database), gskDeleteSulgByGewPartTypIdQuery(RAVODB_Database),
      gskSulgINSERTQuery(RAVODB_Database), gskGewTypUPDATEQuery(RAVODB_Database),
      QueryUebersicht(RAVODB_Database), gskQuerySelectUsedHistKey(RAVODB_Database),
      gskGewAbschArchivUpdateQuery(RAVODB_Database), gskSulgByGewPartSelectQuery(RAVODB_Database),
      gskSulgByGewNrHistSelectQuery(RAVODB_Database), gskGewPartGenQuery(RAVODB_Database),
      UpdateWerteQuery(RAVODB_Database), gskAbschnittVersionQuery(RAVODB_Database),
      gskAbschnittSperrenQuery(RAVODB_Database), gskGewVersionQuery(RAVODB_Database),
      gskGewVersionSperrenQuery(RAVODB_Database), gskGewBelegungQuery(RAVODB_Database),
      gskAbschnittZeileQuery(RAVODB_Database), gskUebersichtZeileQuery(RAVODB_Database),
      gskGewZeileQuery(RAVODB_Database)
{
}

TRAVODB_DataModule::~TRAVODB_DataModule()
{
    Disconnect();
}

void TRAVODB_DataModule::Connect()
{
    // A role counts only when named at attach; the server says which are granted.
    Zugriffsrechte::mitHoechsterRolleVerbinden(RAVODB_Database, DatabaseName, UserName, Password,
                                               Verbindungsoptionen);
    // Texts stored in another character set would be read wrongly and
    // written back in UTF-8 beside them: such a database is taken over first.
    if (const QString hinweis = Uebernahme::zeichensatzHinweis(RAVODB_Database); !hinweis.isEmpty()) {
        RAVODB_Database.detach();
        throw DbError(hinweis);
    }
    // Unknown counts as allowed: the server refuses what it does not grant anyway.
    m_serverSchreibrecht = true;
    try {
        m_serverSchreibrecht = Zugriffsrechte::darfSchreiben(RAVODB_Database);
    } catch (const DbError &) {
    }
    m_schreibrecht = m_serverSchreibrecht;
}

bool TRAVODB_DataModule::schreibenVerweigert()
{
    fehlerZuruecksetzen();
    if (m_schreibrecht)
        return false;
    m_letzterFehler = kKeinSchreibrecht;
    m_fehlerArt = FehlerArt::KeinRecht;
    return true;
}

void TRAVODB_DataModule::fehlerZuruecksetzen()
{
    m_letzterFehler.clear();
    m_fehlerArt = FehlerArt::Datenbank;
}

bool TRAVODB_DataModule::abschnittStandPruefen(int abschnittId, GeladeneVersion geladen)
{
    // Locked even without a check: two writes of one section cannot interleave.
    const int version = AbschnittVersion(abschnittId, true);
    if (!geladen)
        return true;
    if (version < 0) {
        m_fehlerArt = FehlerArt::Geloescht;
        m_letzterFehler = QStringLiteral("Der Abschnitt wurde inzwischen von einem anderen Benutzer gelöscht.");
        return false;
    }
    if (version != *geladen) {
        m_fehlerArt = FehlerArt::Geaendert;
        m_letzterFehler = QStringLiteral("Der Abschnitt wurde nach dem Laden von einem anderen Benutzer geändert.");
        return false;
    }
    return true;
}

bool TRAVODB_DataModule::gewaesserStandPruefen(const QString &gewNr, GeladeneVersion geladen)
{
    if (!geladen)
        return true;
    const int version = GewaesserVersion(gewNr, true);
    if (version < 0) {
        m_fehlerArt = FehlerArt::Geloescht;
        m_letzterFehler = QStringLiteral("Das Gewässer %1 wurde inzwischen von einem anderen Benutzer gelöscht oder umbenannt.").arg(gewNr);
        return false;
    }
    if (version != *geladen) {
        m_fehlerArt = FehlerArt::Geaendert;
        m_letzterFehler = QStringLiteral("Das Gewässer %1 wurde nach dem Laden von einem anderen Benutzer geändert.").arg(gewNr);
        return false;
    }
    return true;
}

int TRAVODB_DataModule::GewaesserVersion(const QString &gewNr, bool sperren)
{
    SqlQuery &q = sperren ? gskGewVersionSperrenQuery : gskGewVersionQuery;
    q.setParam(QStringLiteral("GEWNR"), gewNr);
    const DataSet r = q.open();
    return r.isEmpty() ? -1 : r.value(0, 0).toInt();
}

void TRAVODB_DataModule::Disconnect()
{
    try {
        RAVODB_Database.detach();
    } catch (...) {
    }
}

void TRAVODB_DataModule::SqlSetzen(SqlQuery &query, const QStringList &lines)
{
    query.clearSql();
    for (const QString &line : lines)
        query.addLine(line);
}

void TRAVODB_DataModule::RechteSqlVorbereiten()
{
    SqlSetzen(RAVORechteSelectQuery, {QStringLiteral("SELECT * FROM RECHTE"), QStringLiteral("WHERE NAME = :NAME")});
    SqlSetzen(RAVORechteInsertQuery,
              {QStringLiteral("INSERT INTO RECHTE (NAME, V_KATASTER, V_UNTHLTG, W_KATASTER, W_UNTHLTG, W_GEWRECHTE,"),
               QStringLiteral("  W_GIS1, W_GIS2, W_GIS3, W_SYSDATEN)"),
               QStringLiteral("VALUES (:NAME, :V_KATASTER, :V_UNTHLTG, :W_KATASTER, :W_UNTHLTG, :W_GEWRECHTE,"),
               QStringLiteral("  :W_GIS1, :W_GIS2, :W_GIS3, :W_SYSDATEN)")});
}

void TRAVODB_DataModule::SqlVorbereiten()
{
    RechteSqlVorbereiten();
    SqlSetzen(gskTemplVorgabeSelecrQuery,
              {QStringLiteral("SELECT KEINEDATEN, WERT_L, WERT_M, WERT_R, VORGABE, BESCHREIBUNG, UNIQUEID, GESPERRT, ID, TYPID"),
               QStringLiteral("FROM GSKTEMPLATE"),
               QStringLiteral("WHERE TYPID=:TYPID AND ((GESPERRT<>1) or (GESPERRT is null))"),
               QStringLiteral("ORDER BY ID")});
    SqlSetzen(gskGewAbschDatenSelectQuery,
              {QStringLiteral("SELECT * FROM GSKDATENSULG"), QStringLiteral("WHERE GEWPARTID=:GEWPARTID AND TYPID=:TYPID")});
    SqlSetzen(gskSelectGewQuery, {QStringLiteral("SELECT * FROM GSKGEWAESSER"), QStringLiteral("ORDER BY GEWNR")});
    // The section list and the overview, each also by a single row: a save
    // refreshes only the row it wrote.
    const QStringList abschnittSpalten{
        QStringLiteral("SELECT VONSTATION, BISSTATION, GEWNR, GESAMT, MITTELWERTLINKS, MITTELWERTRECHTS,"),
        QStringLiteral("  SOHLEGESAMT, UFERGESAMT, LANDGESAMT, (HP5L+HP6L)/2 AS LU_L, (HP5R+HP6R)/2 AS LU_R,"),
        QStringLiteral("  UFERLINKS, UFERRECHTS, LAUFENTW, LAENGSPROFIL, SOHLE AS SOHLENSTRUKTUR, QUERPROFIL,"),
        QStringLiteral("  HP5, HP5L, HP5R, HP6, HP6L, HP6R, ID, LAGELINKS, LAGERECHTS, NUTZUNG, GROESSENKL,"),
        QStringLiteral("  GEWTYP, DATUMERHBG, TKBLATTNR, RDL, ERGAENZPOT, POTENTIAL, COALESCE(ROWVERSION, 0) AS ROWVERSION"),
        QStringLiteral("FROM GSKGEWPARTS")};
    const QStringList uebersichtSpalten{
        QStringLiteral("SELECT VONSTATION AS von, BISSTATION AS bis, GESAMT, 0, MITTELWERTLINKS AS MwLinks,"),
        QStringLiteral("  MITTELWERTRECHTS AS MwRechts, 0, SOHLEGESAMT AS SOHLE, UFERGESAMT AS UFER,"),
        QStringLiteral("  LANDGESAMT AS LAND, 0, LAUFENTW AS HP1, LAENGSPROFIL AS HP2, SOHLE AS HP4,"),
        QStringLiteral("  QUERPROFIL AS HP3, HP5, HP6, 0, HP5L, HP5R, 0, HP6L, HP6R, ID"),
        QStringLiteral("FROM GSKGEWPARTS")};
    const QStringList proGewaesser{QStringLiteral("WHERE GEWNR = :GEWNR AND ") + archivFilter(),
                                   QStringLiteral("ORDER BY VONSTATION, BISSTATION, ID")};
    const QStringList proId{QStringLiteral("WHERE ID = :ID")};
    SqlSetzen(gskSelectGewPartsQuery, abschnittSpalten + proGewaesser);
    SqlSetzen(gskAbschnittZeileQuery, abschnittSpalten + proId);
    SqlSetzen(QueryUebersicht, uebersichtSpalten + proGewaesser);
    SqlSetzen(gskUebersichtZeileQuery, uebersichtSpalten + proId);
    SqlSetzen(gskGewZeileQuery, {QStringLiteral("SELECT * FROM GSKGEWAESSER"), QStringLiteral("WHERE GEWNR = :GEWNR")});
    SqlSetzen(gskSelectTypIDvorgabenQuery, {QStringLiteral("SELECT * FROM GSKGLOBALID"), QStringLiteral("WHERE ID = :ID")});
    SqlSetzen(gskGewAbschArchivUpdateQuery,
              {QStringLiteral("UPDATE GSKGEWPARTS SET HISTKEY = :HISTKEY"), QStringLiteral("WHERE ID = :ID")});
    SqlSetzen(gskQuerySelectUsedHistKey,
              {QStringLiteral("SELECT P.HISTKEY,"),
               QStringLiteral("  CASE WHEN COALESCE(P.HISTKEY, -1) = -1 THEN 'aktuelle Daten'"),
               QStringLiteral("  ELSE (SELECT H.BESCHREIBUNG FROM GSKHISTORY H WHERE H.HISTKEY = P.HISTKEY) END AS BESCHREIBUNG"),
               QStringLiteral("FROM GSKGEWPARTS P"),
               QStringLiteral("GROUP BY P.HISTKEY"),
               QStringLiteral("ORDER BY P.HISTKEY")});
    SqlSetzen(gskGewINSERTQuery,
              {QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION)"),
               QStringLiteral("VALUES (:GEWNR, :GEWNAME, :VONSTATION, :BISSTATION)")});
    SqlSetzen(gskGewUPDATEQuery,
              {QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = :GEWNAME, VONSTATION = :VONSTATION, BISSTATION = :BISSTATION"),
               QStringLiteral("WHERE GEWNR = :GEWNR")});
    SqlSetzen(gskGewTypUPDATEQuery,
              {QStringLiteral("UPDATE GSKGEWAESSER SET LAGELINKS = :LAGELINKS, LAGERECHTS = :LAGERECHTS, NUTZUNG = :NUTZUNG,"),
               QStringLiteral("  GROESSENKL = :GROESSENKL, GEWTYP = :GEWTYP, DATUMERHBG = :DATUMERHBG, TKBLATTNR = :TKBLATTNR,"),
               QStringLiteral("  RDL = :RDL, ERGAENZALLG = :ERGAENZALLG, ERGAENZPOT = :ERGAENZPOT, POTENTIAL = :POTENTIAL"),
               QStringLiteral("WHERE GEWNR = :GEWNR")});
    SqlSetzen(gskGewAbschnittINSERTQuery,
              {QStringLiteral("INSERT INTO GSKGEWPARTS (ID, LAGELINKS, LAGERECHTS, NUTZUNG, GROESSENKL, GEWTYP, DATUMERHBG,"),
               QStringLiteral("  TKBLATTNR, RDL, ERGAENZPOT, POTENTIAL, GEWNR, VONSTATION, BISSTATION)"),
               QStringLiteral("VALUES (:ID, :LAGELINKS, :LAGERECHTS, :NUTZUNG, :GROESSENKL, :GEWTYP, :DATUMERHBG,"),
               QStringLiteral("  :TKBLATTNR, :RDL, NULL, NULL, :GEWNR, :VONSTATION, :BISSTATION)")});
    SqlSetzen(gskGewAbschnittUPDATEQuery,
              {QStringLiteral("UPDATE GSKGEWPARTS SET GEWNR = :GEWNR, LAGELINKS = :LAGELINKS, LAGERECHTS = :LAGERECHTS,"),
               QStringLiteral("  NUTZUNG = :NUTZUNG, GROESSENKL = :GROESSENKL, GEWTYP = :GEWTYP, DATUMERHBG = :DATUMERHBG,"),
               QStringLiteral("  TKBLATTNR = :TKBLATTNR, RDL = :RDL, VONSTATION = :VONSTATION, BISSTATION = :BISSTATION"),
               QStringLiteral("WHERE ID = :ID")});
    SqlSetzen(gskDeleteSulgByGewPartTypIdQuery,
              {QStringLiteral("DELETE FROM GSKDATENSULG"), QStringLiteral("WHERE GEWPARTID = :GEWPARTID AND TYPID = :TYPID")});
    SqlSetzen(gskSulgINSERTQuery,
              {QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, KEINEDATEN, WERT_R)"),
               QStringLiteral("VALUES (:GEWPARTID, :TYPID, :TEMPLATEID, :WERT_L, :WERT_M, :KEINEDATEN, :WERT_R)")});
    SqlSetzen(gskSulgByGewPartSelectQuery,
              {QStringLiteral("SELECT GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN FROM GSKDATENSULG"),
               QStringLiteral("WHERE GEWPARTID = :GEWPARTID")});
    SqlSetzen(gskSulgByGewNrHistSelectQuery,
              {QStringLiteral("SELECT S.GEWPARTID, S.TYPID, S.TEMPLATEID, S.WERT_L, S.WERT_M, S.WERT_R, S.KEINEDATEN"),
               QStringLiteral("FROM GSKGEWPARTS P JOIN GSKDATENSULG S ON S.GEWPARTID = P.ID"),
               QStringLiteral("WHERE P.GEWNR = :GEWNR AND ((P.HISTKEY = :HISTKEYPARAM) OR (P.HISTKEY IS NULL AND :HISTKEYPARAM < 0))"),
               QStringLiteral("ORDER BY S.GEWPARTID")});
    SqlSetzen(gskGewPartGenQuery, {QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN")});
    SqlSetzen(gskAbschnittVersionQuery, {QStringLiteral("SELECT COALESCE(ROWVERSION, 0) FROM GSKGEWPARTS WHERE ID = :ID")});
    SqlSetzen(gskAbschnittSperrenQuery,
              {QStringLiteral("SELECT COALESCE(ROWVERSION, 0) FROM GSKGEWPARTS WHERE ID = :ID WITH LOCK")});
    SqlSetzen(gskGewVersionQuery, {QStringLiteral("SELECT COALESCE(ROWVERSION, 0) FROM GSKGEWAESSER WHERE GEWNR = :GEWNR")});
    SqlSetzen(gskGewVersionSperrenQuery,
              {QStringLiteral("SELECT COALESCE(ROWVERSION, 0) FROM GSKGEWAESSER WHERE GEWNR = :GEWNR WITH LOCK")});
    // Current data is stored as an empty key (older rows: a negative one).
    SqlSetzen(gskGewBelegungQuery,
              {QStringLiteral("SELECT"),
               QStringLiteral("  (SELECT COUNT(*) FROM GSKGEWPARTS P WHERE P.GEWNR = :GEWNR AND COALESCE(P.HISTKEY, -1) < 0) AS AKTUELLE,"),
               QStringLiteral("  (SELECT COUNT(*) FROM GSKGEWPARTS P WHERE P.GEWNR = :GEWNR AND P.HISTKEY >= 0) AS ARCHIVIERTE,"),
               QStringLiteral("  (SELECT COUNT(*) FROM GSKOBJECT O WHERE O.GEWNR = :GEWNR) AS OBJEKTE"),
               QStringLiteral("FROM RDB$DATABASE")});
    SqlSetzen(UpdateWerteQuery,
              {QStringLiteral("UPDATE GSKGEWPARTS SET HP1 = :HP1, HP2 = :HP2, HP3 = :HP3, HP4 = :HP4,"),
               QStringLiteral("  HP5 = :HP5, HP5L = :HP5L, HP5R = :HP5R, HP6 = :HP6, HP6L = :HP6L, HP6R = :HP6R,"),
               QStringLiteral("  UFERGESAMT = :UFERGESAMT, LANDGESAMT = :LANDGESAMT, GESAMT = :GESAMT,"),
               QStringLiteral("  LAUFENTW = :LAUFENTW, LAENGSPROFIL = :LAENGSPROFIL, QUERPROFIL = :QUERPROFIL, SOHLE = :SOHLE,"),
               QStringLiteral("  SOHLEGESAMT = :SOHLEGESAMT, UFERLINKS = :UFERLINKS, UFERRECHTS = :UFERRECHTS,"),
               QStringLiteral("  UMFELDLINKS = :UMFELDLINKS, UMFELDRECHTS = :UMFELDRECHTS, MITTELWERT = :MITTELWERT,"),
               QStringLiteral("  MITTELWERTLINKS = :MITTELWERTLINKS, MITTELWERTRECHTS = :MITTELWERTRECHTS,"),
               QStringLiteral("  MITTELWERTUFER = :MITTELWERTUFER, MITTELWERTLAND = :MITTELWERTLAND,"),
               QStringLiteral("  ERGAENZPOT = :ERGAENZPOT, POTENTIAL = :POTENTIAL"),
               QStringLiteral("WHERE ID = :ID")});
}

bool TRAVODB_DataModule::ErgebnisseSpeichern(int abschnittId, const typAbschnittErgebnisse &e,
                                             const QString &ergaenzPot, int potential)
{
    if (schreibenVerweigert())
        return false;
    const std::pair<const char *, double> werte[] = {
        {"HP1", e.HP1}, {"HP2", e.HP2}, {"HP3", e.HP3}, {"HP4", e.HP4}, {"HP5", e.HP5}, {"HP5L", e.HP5L},
        {"HP5R", e.HP5R}, {"HP6", e.HP6}, {"HP6L", e.HP6L}, {"HP6R", e.HP6R}, {"UFERGESAMT", e.UFERGESAMT},
        {"LANDGESAMT", e.LANDGESAMT}, {"GESAMT", e.GESAMT}, {"LAUFENTW", e.LAUFENTW},
        {"LAENGSPROFIL", e.LAENGSPROFIL}, {"QUERPROFIL", e.QUERPROFIL}, {"SOHLE", e.SOHLE},
        {"SOHLEGESAMT", e.SOHLEGESAMT}, {"UFERLINKS", e.UFERLINKS}, {"UFERRECHTS", e.UFERRECHTS},
        {"UMFELDLINKS", e.UMFELDLINKS}, {"UMFELDRECHTS", e.UMFELDRECHTS}, {"MITTELWERT", e.MITTELWERT},
        {"MITTELWERTLINKS", e.MITTELWERTLINKS}, {"MITTELWERTRECHTS", e.MITTELWERTRECHTS},
        {"MITTELWERTUFER", e.MITTELWERTUFER}, {"MITTELWERTLAND", e.MITTELWERTLAND}};
    try {
        for (const auto &[name, wert] : werte)
            UpdateWerteQuery.setParam(QString::fromLatin1(name), wert);
        UpdateWerteQuery.setParam(QStringLiteral("ERGAENZPOT"), ergaenzPot);
        UpdateWerteQuery.setParam(QStringLiteral("POTENTIAL"), potential);
        UpdateWerteQuery.setParam(QStringLiteral("ID"), abschnittId);
        UpdateWerteQuery.execute();
        return true;
    } catch (const DbError &e) {
        m_letzterFehler = e.message();
        return false;
    }
}

int TRAVODB_DataModule::AbschnittVersion(int abschnittId, bool sperren)
{
    SqlQuery &q = sperren ? gskAbschnittSperrenQuery : gskAbschnittVersionQuery;
    q.setParam(QStringLiteral("ID"), abschnittId);
    const DataSet r = q.open();
    return r.isEmpty() ? -1 : r.value(0, 0).toInt();
}

std::vector<typGsgkTypKatalog> TRAVODB_DataModule::AlleKatalogeLaden()
{
    std::vector<typGsgkTypKatalog> kataloge;
    for (int typ : AbschnittAuswertung::listenTypen())
        kataloge.push_back(TypKatalogLaden(typ));
    return kataloge;
}

bool TRAVODB_DataModule::AbschnittStrucLesen(int art, typGsgkAbschnittStruc &rec, const DataSet &query) const
{
    rec.GewNr = query.fieldString(QStringLiteral("GEWNR"));
    if (art == 1) {
        rec.GewName = query.fieldString(QStringLiteral("GEWNAME"));
        rec.GewVon = query.fieldInt(QStringLiteral("VONSTATION"));
        rec.GewBis = query.fieldInt(QStringLiteral("BISSTATION"));
    } else if (art == 2) {
        rec.AbschnittId = query.fieldInt(QStringLiteral("ID"));
        rec.AbschnittVon = query.fieldInt(QStringLiteral("VONSTATION"));
        rec.AbschnittBis = query.fieldInt(QStringLiteral("BISSTATION"));
        rec.Erhebungsdatum = datumAlsZahl(query.field(QStringLiteral("DATUMERHBG")).toDate());
        rec.TkBlatt = query.fieldString(QStringLiteral("TKBLATTNR"));
        rec.Nutzung = query.fieldInt(QStringLiteral("NUTZUNG"));
        rec.LageLinks = query.fieldInt(QStringLiteral("LAGELINKS"));
        rec.LageRechts = query.fieldInt(QStringLiteral("LAGERECHTS"));
        rec.Groessenklasse = query.fieldInt(QStringLiteral("GROESSENKL"));
        rec.Gewaessertyp = query.fieldInt(QStringLiteral("GEWTYP"));
        rec.Verrohrt = query.fieldInt(QStringLiteral("RDL")) > 0;
    }
    return true;
}

bool TRAVODB_DataModule::AbschnittStrucSetzen(int art, const typGsgkAbschnittStruc &rec, SqlQuery &query) const
{
    query.setParam(QStringLiteral("GEWNR"), rec.GewNr);
    if (art == 1) {
        query.setParam(QStringLiteral("GEWNAME"), rec.GewName);
        query.setParam(QStringLiteral("VONSTATION"), rec.GewVon);
        query.setParam(QStringLiteral("BISSTATION"), rec.GewBis);
    } else if (art == 2) {
        query.setParam(QStringLiteral("ID"), rec.AbschnittId);
        query.setParam(QStringLiteral("VONSTATION"), rec.AbschnittVon);
        query.setParam(QStringLiteral("BISSTATION"), rec.AbschnittBis);
        const QDate datum = zahlAlsDatum(rec.Erhebungsdatum);
        query.setParam(QStringLiteral("DATUMERHBG"), datum.isValid() ? QVariant(datum) : QVariant());
        query.setParam(QStringLiteral("TKBLATTNR"), rec.TkBlatt);
        query.setParam(QStringLiteral("NUTZUNG"), rec.Nutzung);
        query.setParam(QStringLiteral("LAGELINKS"), rec.LageLinks);
        query.setParam(QStringLiteral("LAGERECHTS"), rec.LageRechts);
        query.setParam(QStringLiteral("GROESSENKL"), rec.Groessenklasse);
        query.setParam(QStringLiteral("GEWTYP"), rec.Gewaessertyp);
        query.setParam(QStringLiteral("RDL"), rec.Verrohrt ? 1 : 0);
    }
    return true;
}

bool TRAVODB_DataModule::SulgLoeschen(int gewPartId, int typId)
{
    try {
        gskDeleteSulgByGewPartTypIdQuery.setParam(QStringLiteral("GEWPARTID"), gewPartId);
        gskDeleteSulgByGewPartTypIdQuery.setParam(QStringLiteral("TYPID"), typId);
        gskDeleteSulgByGewPartTypIdQuery.execute();
        return true;
    } catch (const DbError &e) {
        m_letzterFehler = e.message();
        return false;
    }
}

bool TRAVODB_DataModule::SulgEinfuegen(const typGsgkSulgZeile &z)
{
    try {
        gskSulgINSERTQuery.setParam(QStringLiteral("GEWPARTID"), z.GEWPARTID);
        gskSulgINSERTQuery.setParam(QStringLiteral("TYPID"), z.TYPID);
        gskSulgINSERTQuery.setParam(QStringLiteral("TEMPLATEID"), z.TEMPLATEID);
        gskSulgINSERTQuery.setParam(QStringLiteral("WERT_L"), z.WERT_L);
        gskSulgINSERTQuery.setParam(QStringLiteral("WERT_M"), z.WERT_M);
        gskSulgINSERTQuery.setParam(QStringLiteral("WERT_R"), z.WERT_R);
        gskSulgINSERTQuery.setParam(QStringLiteral("KEINEDATEN"), z.KEINEDATEN);
        gskSulgINSERTQuery.execute();
        return true;
    } catch (const DbError &e) {
        m_letzterFehler = e.message();
        return false;
    }
}

bool TRAVODB_DataModule::sulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen)
{
    if (schreibenVerweigert())
        return false;
    try {
        // Inside the caller's transaction a failure leaves it to be rolled back.
        ScopedTransaction t(RAVODB_Database);
        bool ok = SulgLoeschen(gewPartId, typId);
        for (size_t i = 0; ok && i < zeilen.size(); ++i)
            ok = SulgEinfuegen(zeilen[i]);
        if (!ok) {
            // The single-value write noted the database's message; it runs
            // inside a transaction, so the connection is not rebuilt there.
            m_fehlerArt = FehlerArt::Datenbank;
            return false;
        }
        t.commit();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::AbschnittEntfernen(int abschnittId, GeladeneVersion geladen)
{
    if (schreibenVerweigert())
        return false;
    try {
        ScopedTransaction t(RAVODB_Database);
        if (!abschnittStandPruefen(abschnittId, geladen))
            return false;
        SqlQuery werte(RAVODB_Database, QStringLiteral("DELETE FROM GSKDATENSULG WHERE GEWPARTID = :ID"));
        werte.setParam(QStringLiteral("ID"), abschnittId);
        werte.execute();
        SqlQuery abschnitt(RAVODB_Database, QStringLiteral("DELETE FROM GSKGEWPARTS WHERE ID = :ID"));
        abschnitt.setParam(QStringLiteral("ID"), abschnittId);
        abschnitt.execute();
        t.commit();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

QString TRAVODB_DataModule::gewaesserBelegung(const QString &gewNr)
{
    gskGewBelegungQuery.setParam(QStringLiteral("GEWNR"), gewNr);
    const DataSet r = gskGewBelegungQuery.open();
    return gewaesserBelegtText(gewNr, r.value(0, 0).toInt(), r.value(0, 1).toInt(), r.value(0, 2).toInt());
}

bool TRAVODB_DataModule::GewaesserLoeschbar(const QString &gewNr, QString *grund)
{
    QString text;
    try {
        text = gewaesserBelegung(gewNr);
    } catch (const DbError &e) {
        m_letzterFehler = e.message();
        text = e.message();
    }
    if (grund)
        *grund = text;
    return text.isEmpty();
}

bool TRAVODB_DataModule::GewaesserEntfernen(const QString &gewNr, GeladeneVersion geladen)
{
    if (schreibenVerweigert())
        return false;
    try {
        ScopedTransaction t(RAVODB_Database);
        if (!gewaesserStandPruefen(gewNr, geladen))
            return false;
        const QString belegt = gewaesserBelegung(gewNr);
        if (!belegt.isEmpty()) {
            m_letzterFehler = belegt;
            return false;
        }
        SqlQuery q(RAVODB_Database, QStringLiteral("DELETE FROM GSKGEWAESSER WHERE GEWNR = :GEWNR"));
        q.setParam(QStringLiteral("GEWNR"), gewNr);
        q.execute();
        t.commit();
        return true;
    } catch (const DbError &e) {
        fehlerMerken(e);
        // Another user's section written since the check: the database's own refusal.
        if (m_fehlerArt == FehlerArt::Datenbank)
            m_letzterFehler = ausnahmeText(e.message());
        return false;
    }
}

bool TRAVODB_DataModule::GewaesserUmbenennen(const QString &altNr, const QString &neuNr, GeladeneVersion geladen)
{
    if (schreibenVerweigert())
        return false;
    try {
        ScopedTransaction t(RAVODB_Database);
        if (!gewaesserStandPruefen(altNr, geladen))
            return false;
        for (const char *table : {"GSKGEWAESSER", "GSKGEWPARTS", "GSKOBJECT"}) {
            SqlQuery q(RAVODB_Database,
                       QStringLiteral("UPDATE %1 SET GEWNR = :NEU WHERE GEWNR = :ALT").arg(QLatin1String(table)));
            q.setParam(QStringLiteral("NEU"), neuNr);
            q.setParam(QStringLiteral("ALT"), altNr);
            q.execute();
        }
        t.commit();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::AbschnittWerteKopieren(int quelleId, int zielId, GeladeneVersion zielGeladen)
{
    if (schreibenVerweigert())
        return false;
    // Copying a section onto itself would delete its values and copy nothing.
    if (quelleId == zielId)
        return true;
    try {
        ScopedTransaction t(RAVODB_Database);
        if (!abschnittStandPruefen(zielId, zielGeladen))
            return false;
        SqlQuery loeschen(RAVODB_Database, QStringLiteral("DELETE FROM GSKDATENSULG WHERE GEWPARTID = :ZIEL"));
        loeschen.setParam(QStringLiteral("ZIEL"), zielId);
        loeschen.execute();
        ZeilenKopieren(QStringLiteral("GSKDATENSULG"), QStringLiteral("GSKDATENSULG"), QStringLiteral("GEWPARTID"), zielId,
                       QStringLiteral("SELECT * FROM GSKDATENSULG WHERE GEWPARTID = :QUELLE"),
                       {{QStringLiteral("QUELLE"), quelleId}});
        t.commit();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::ZeilenKopieren(const QString &quelle, const QString &ziel, const QString &schluesselSpalte,
                                        const QVariant &neuerSchluessel, const QString &selectText,
                                        const QHash<QString, QVariant> &selectParameter)
{
    if (quelle.isEmpty())
        return false;
    // Table and column names come from the program, never from data; refuse anything else.
    if (!isIdentifier(quelle) || !isIdentifier(ziel) || !isIdentifier(schluesselSpalte))
        throw DbError(QStringLiteral("Ungültiger Tabellen- oder Spaltenname."));
    SqlQuery lesen(RAVODB_Database, selectText.isEmpty() ? QStringLiteral("SELECT * FROM ") + quelle : selectText);
    for (auto it = selectParameter.constBegin(); it != selectParameter.constEnd(); ++it)
        lesen.setParam(it.key(), it.value());
    const DataSet zeilen = lesen.open();
    if (zeilen.isEmpty())
        return true;
    const int schluessel = zeilen.fieldIndex(schluesselSpalte);
    if (schluessel < 0)
        throw DbError(QStringLiteral("Spalte %1 fehlt in der Auswahl.").arg(schluesselSpalte));
    QStringList spalten;
    QStringList parameter;
    for (int c = 0; c < zeilen.columnCount(); ++c) {
        if (!isIdentifier(zeilen.columns()[c]))
            throw DbError(QStringLiteral("Ungültiger Spaltenname in der Auswahl."));
        spalten << zeilen.columns()[c];
        parameter << QStringLiteral(":P%1").arg(c);
    }
    SqlQuery schreiben(RAVODB_Database, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(ziel, spalten.join(QLatin1String(", ")), parameter.join(QLatin1String(", "))));
    for (const DataSet::Row &zeile : zeilen.rows()) {
        for (int c = 0; c < zeilen.columnCount(); ++c)
            schreiben.setParam(QStringLiteral("P%1").arg(c), c == schluessel ? neuerSchluessel : zeile[static_cast<size_t>(c)]);
        schreiben.execute();
    }
    return true;
}

bool TRAVODB_DataModule::AbschnittArchivSetzen(int abschnittId, int archiv, GeladeneVersion geladen)
{
    if (schreibenVerweigert())
        return false;
    try {
        ScopedTransaction t(RAVODB_Database);
        if (!abschnittStandPruefen(abschnittId, geladen))
            return false;
        gskGewAbschArchivUpdateQuery.setParam(QStringLiteral("HISTKEY"), archiv < 0 ? QVariant() : QVariant(archiv));
        gskGewAbschArchivUpdateQuery.setParam(QStringLiteral("ID"), abschnittId);
        gskGewAbschArchivUpdateQuery.execute();
        t.commit();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

bool TRAVODB_DataModule::ArchivGewaesserLoeschen(const QString &gewNr, int archiv,
                                                 const std::optional<QHash<int, int>> &geladen)
{
    if (schreibenVerweigert())
        return false;
    try {
        ScopedTransaction t(RAVODB_Database);
        if (geladen) {
            // Only what was listed, each as it was listed; what is left is
            // somebody else's since.
            SqlQuery einer(RAVODB_Database, QStringLiteral("DELETE FROM GSKGEWPARTS WHERE ID = :ID AND HISTKEY = :HISTKEY "
                                                           "AND GEWNR = :GEWNR AND COALESCE(ROWVERSION, 0) = :VERSION"));
            bool unveraendert = true;
            for (auto it = geladen->cbegin(); unveraendert && it != geladen->cend(); ++it) {
                einer.setParam(QStringLiteral("ID"), it.key());
                einer.setParam(QStringLiteral("HISTKEY"), archiv);
                einer.setParam(QStringLiteral("GEWNR"), gewNr);
                einer.setParam(QStringLiteral("VERSION"), it.value());
                unveraendert = einer.execute() == 1;
            }
            SqlQuery rest(RAVODB_Database,
                          QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY AND GEWNR = :GEWNR"));
            rest.setParam(QStringLiteral("HISTKEY"), archiv);
            rest.setParam(QStringLiteral("GEWNR"), gewNr);
            // Leaving the scope rolls back what was deleted.
            if (!unveraendert || rest.open().value(0, 0).toInt() > 0) {
                m_fehlerArt = FehlerArt::Geaendert;
                m_letzterFehler = QStringLiteral("Die Abschnitte des Gewässers %1 im Archiv %2 wurden nach dem Laden von "
                                                 "einem anderen Benutzer geändert, verschoben oder gelöscht.")
                                      .arg(gewNr)
                                      .arg(archiv);
                return false;
            }
        } else {
            SqlQuery q(RAVODB_Database, QStringLiteral("DELETE FROM GSKGEWPARTS WHERE HISTKEY = :HISTKEY AND GEWNR = :GEWNR"));
            q.setParam(QStringLiteral("HISTKEY"), archiv);
            q.setParam(QStringLiteral("GEWNR"), gewNr);
            q.execute();
        }
        t.commit();
        return true;
    } catch (const DbError &e) {
        return fehlerMerken(e);
    }
}

typGsgkTypKatalog TRAVODB_DataModule::TypKatalogLaden(int typId)
{
    typGsgkTypKatalog katalog;
    gskSelectTypIDvorgabenQuery.setParam(QStringLiteral("ID"), typId);
    const DataSet typ = gskSelectTypIDvorgabenQuery.open();
    katalog.typ.ID = typId;
    if (!typ.isEmpty()) {
        katalog.typ.KURZTEXT = typ.fieldString(QStringLiteral("KURZTEXT"));
        katalog.typ.ANZ = typ.fieldInt(QStringLiteral("ANZ"));
        katalog.typ.ART = typ.fieldInt(QStringLiteral("ART"));
        katalog.typ.LMR = typ.fieldInt(QStringLiteral("LMR"));
        katalog.typ.MATH = typ.fieldInt(QStringLiteral("MATH"));
        katalog.typ.ABW = typ.fieldInt(QStringLiteral("ABW"));
    }
    gskTemplVorgabeSelecrQuery.setParam(QStringLiteral("TYPID"), typId);
    const DataSet zeilen = gskTemplVorgabeSelecrQuery.open();
    for (const DataSet::Row &r : zeilen.rows()) {
        katalog.zeilen.push_back(katalogZeileLesen(r));
    }
    return katalog;
}

std::vector<typGsgkSulgGelesen> TRAVODB_DataModule::SulgZeilenLaden(int gewPartId)
{
    gskSulgByGewPartSelectQuery.setParam(QStringLiteral("GEWPARTID"), gewPartId);
    return sulgRows(gskSulgByGewPartSelectQuery.open());
}

std::vector<typGsgkSulgGelesen> TRAVODB_DataModule::SulgZeilenFuerGewaesser(const QString &gewNr, int histKey)
{
    gskSulgByGewNrHistSelectQuery.setParam(QStringLiteral("GEWNR"), gewNr);
    gskSulgByGewNrHistSelectQuery.setParam(QStringLiteral("HISTKEYPARAM"), histKey);
    // A big river has hundreds of thousands of rows: convert while fetching.
    std::vector<typGsgkSulgGelesen> result;
    gskSulgByGewNrHistSelectQuery.forEachRow([&](const DataSet::Row &r) { result.push_back(sulgZeileLesen(r)); });
    return result;
}

int TRAVODB_DataModule::NeueAbschnittId()
{
    return gskGewPartGenQuery.executeProcedure().value(0, QStringLiteral("ID")).toInt();
}

std::optional<int> optionalInt(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

typGsgkSulgGelesen sulgZeileLesen(const DataSet::Row &r)
{
    typGsgkSulgGelesen z;
    z.GEWPARTID = r[0].toInt();
    z.TYPID = r[1].toInt();
    z.TEMPLATEID = r[2].toInt();
    z.WERT_L = optionalInt(r[3]);
    z.WERT_M = optionalInt(r[4]);
    z.WERT_R = optionalInt(r[5]);
    z.KEINEDATEN = optionalInt(r[6]);
    return z;
}

typGsgkKatalogZeile katalogZeileLesen(const DataSet::Row &r)
{
    typGsgkKatalogZeile z;
    z.KEINEDATEN = optionalInt(r[0]);
    z.WERT_L = optionalInt(r[1]);
    z.WERT_M = optionalInt(r[2]);
    z.WERT_R = optionalInt(r[3]);
    z.VORGABE = asInt(r[4]);
    z.BESCHREIBUNG = r[5].toString();
    z.UNIQUEID = r[6].toInt();
    z.GESPERRT = optionalInt(r[7]);
    z.ID = r[8].toInt();
    z.TYPID = r[9].toInt();
    return z;
}
