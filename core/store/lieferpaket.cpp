#include "core/store/lieferpaket.h"

#include "core/db/database.h"
#include "core/db/dberror.h"
#include "core/db/sqlquery.h"
#include "core/platform/anmeldedaten.h"

#include <QCryptographicHash>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace Lieferpaket {

namespace {

const char *const kArchivFilter = "((P.HISTKEY = :HISTKEY) OR (P.HISTKEY IS NULL AND :HISTKEY < 0))";

// Set by the database, not by whoever edits the row.
const QStringList &gewaesserStempel()
{
    static const QStringList s{QStringLiteral("ROWVERSION"), QStringLiteral("ANGELEGT"), QStringLiteral("ANGELEGTAM"),
                               QStringLiteral("BEARBEITET"), QStringLiteral("BEARBEITETAM")};
    return s;
}

QStringList gespeicherteSpalten(Database &db, const QString &tabelle)
{
    SqlQuery q(db, QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                  "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                  "WHERE RF.RDB$RELATION_NAME = :TABELLE AND F.RDB$COMPUTED_BLR IS NULL "
                                  "ORDER BY RF.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("TABELLE"), tabelle);
    static const QRegularExpression bezeichner(QStringLiteral("^[A-Z][A-Z0-9_]{0,62}$"));
    QStringList spalten;
    const DataSet zeilen = q.open();
    for (const DataSet::Row &r : zeilen.rows()) {
        const QString name = r[0].toString();
        // Names come from the database's own catalogue; anything unusual is
        // refused rather than put into a statement.
        if (!bezeichner.match(name).hasMatch())
            throw DbError(QStringLiteral("Ungewöhnlicher Spaltenname %1 in %2.").arg(name, tabelle));
        spalten << name;
    }
    if (spalten.isEmpty())
        throw DbError(QStringLiteral("Die Tabelle %1 fehlt in der Datenbank %2.").arg(tabelle, db.location()));
    return spalten;
}

Felder felderAus(const DataSet &zeilen, int zeile, const QStringList &ohne = {})
{
    Felder f;
    for (int c = 0; c < zeilen.columnCount(); ++c) {
        const QString name = zeilen.columns()[c].toUpper();
        if (!ohne.contains(name))
            f.insert(name, zeilen.value(zeile, c));
    }
    return f;
}

// One value as bytes that tell types apart and survive a round trip
// through the database unchanged.
QByteArray kanonisch(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QByteArrayLiteral("N");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return "I" + QByteArray::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return "D" + QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return "T" + v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return "Z" + v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::QByteArray:
        return "B" + v.toByteArray();
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("W1") : QByteArrayLiteral("W0");
    default:
        return "S" + v.toString().toUtf8();
    }
}

void hinzufuegen(QCryptographicHash &h, const Felder &f)
{
    for (auto it = f.cbegin(); it != f.cend(); ++it) {
        const QByteArray wert = kanonisch(it.value());
        h.addData(it.key().toUtf8());
        h.addData(QByteArrayView("\x1f", 1));
        // Length first, so that no value can run into the next one.
        h.addData(QByteArray::number(wert.size()));
        h.addData(QByteArrayView("\x1f", 1));
        h.addData(wert);
        h.addData(QByteArrayView("\x1e", 1));
    }
}

QString anzeige(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("–");
    switch (v.typeId()) {
    case QMetaType::Double:
        return QLocale(QLocale::German).toString(v.toDouble(), 'g', 10);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QByteArray:
        return QStringLiteral("%1 Bytes").arg(v.toByteArray().size());
    default: {
        const QString t = v.toString().simplified();
        return t.size() > 40 ? t.left(40) + QStringLiteral("…") : t;
    }
    }
}

QString spaltenText(const QStringList &spalten, const QString &vorsatz = QString())
{
    QStringList teile;
    for (const QString &s : spalten)
        teile << vorsatz + s;
    return teile.join(QStringLiteral(", "));
}

void zeilenKopieren(Database &quelle, Database &ziel, const QString &tabelle, const QString &ordnung)
{
    const QStringList spalten = gespeicherteSpalten(ziel, tabelle);
    SqlQuery lesen(quelle, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(spaltenText(spalten), tabelle, ordnung));
    SqlQuery schreiben(ziel, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(tabelle, spaltenText(spalten), spaltenText(spalten, QStringLiteral(":"))));
    lesen.forEachRow([&](const DataSet::Row &r) {
        for (int c = 0; c < spalten.size(); ++c)
            schreiben.setParam(spalten[c], r[size_t(c)]);
        schreiben.execute();
    });
}

qlonglong einWert(Database &db, const QString &sql)
{
    SqlQuery q(db, sql);
    const DataSet r = q.open();
    return r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
}

QChar artZeichen(Art art)
{
    switch (art) {
    case Art::Gewaesser: return QLatin1Char('G');
    case Art::Objekt: return QLatin1Char('O');
    case Art::Abschnitt: break;
    }
    return QLatin1Char('A');
}

} // namespace

QByteArray pruefsumme(const Gewaesser &g)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    hinzufuegen(h, g.felder);
    return h.result().toHex();
}

QByteArray pruefsumme(const Abschnitt &a)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    hinzufuegen(h, a.felder);
    for (const Felder &w : a.werte) {
        h.addData(QByteArrayView("\x1d", 1));
        hinzufuegen(h, w);
    }
    return h.result().toHex();
}

QByteArray pruefsumme(const Objekt &o)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    hinzufuegen(h, o.felder);
    return h.result().toHex();
}

QStringList unterschiede(const Felder &links, const Felder &rechts)
{
    QStringList namen = links.keys();
    for (const QString &n : rechts.keys())
        if (!links.contains(n))
            namen << n;
    QStringList ergebnis;
    for (const QString &n : std::as_const(namen)) {
        const QVariant l = links.value(n);
        const QVariant r = rechts.value(n);
        if (kanonisch(l) != kanonisch(r))
            ergebnis << QStringLiteral("%1: %2 → %3").arg(n, anzeige(l), anzeige(r));
    }
    return ergebnis;
}

QByteArray katalogFingerabdruck(Database &db)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const auto &[tabelle, ordnung] : {std::pair{QStringLiteral("GSKGLOBALID"), QStringLiteral("ID")},
                                          std::pair{QStringLiteral("GSKTEMPLATE"), QStringLiteral("UNIQUEID")}}) {
        const QStringList spalten = gespeicherteSpalten(db, tabelle);
        h.addData(tabelle.toUtf8());
        SqlQuery q(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(spaltenText(spalten), tabelle, ordnung));
        q.forEachRow([&](const DataSet::Row &r) {
            Felder f;
            for (int c = 0; c < spalten.size(); ++c)
                f.insert(spalten[c], r[size_t(c)]);
            h.addData(QByteArrayView("\x1d", 1));
            hinzufuegen(h, f);
        });
    }
    return h.result().toHex();
}

bool darfEinspielen(Database &db)
{
    return einWert(db, QStringLiteral("SELECT CASE WHEN CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE IN ('RDB$ADMIN', "
                                      "'FLUV_VERWALTEN') THEN 1 ELSE 0 END FROM RDB$DATABASE"))
        == 1;
}

void paketOeffnen(Database &db, const QString &datei)
{
    if (Anmeldedaten::istServerOrt(datei))
        throw DbError(QStringLiteral("Ein Paket ist eine Datei auf diesem Rechner, kein Ort auf einem Server: %1").arg(datei));
    Database::Options optionen;
    optionen.ohneDatenbankTrigger = true;
    // The embedded engine checks no password; its administrator may switch
    // the triggers off.
    db.attach(datei, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), optionen);
    const qlonglong fremd = einWert(
        db, QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
                           "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0) "
                           "+ (SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                           "AND (RDB$MODULE_NAME IS NOT NULL OR RDB$ENGINE_NAME IS NOT NULL)) "
                           "+ (SELECT COUNT(*) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                           "AND RDB$ENGINE_NAME IS NOT NULL) FROM RDB$DATABASE"));
    if (fremd > 0) {
        db.detach();
        throw DbError(QStringLiteral("%1 enthält Sichten oder externe Funktionen, die ein fluv-Paket nicht hat; "
                                     "die Datei wird nicht eingespielt.").arg(datei));
    }
}

void alsEinheit(Database &db, const std::function<bool()> &arbeit)
{
    ScopedTransaction t(db);
    if (arbeit())
        t.commit();
}

bool istPaket(Database &db)
{
    SqlQuery q(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    q.setParam(QStringLiteral("NAME"), QStringLiteral("GSKPAKETSTAND"));
    return q.open().value(0, 0).toInt() > 0;
}

void paketTabellenAnlegen(Database &db)
{
    db.executeImmediate(QStringLiteral(
        "CREATE TABLE GSKPAKET (ID INTEGER NOT NULL, ART VARCHAR(20) NOT NULL, QUELLE VARCHAR(1000), "
        "AMT VARCHAR(1000), ERSTELLT TIMESTAMP, AUSGEGEBEN TIMESTAMP, KATALOG VARCHAR(64), HISTKEY INTEGER, "
        "CONSTRAINT PK_GSKPAKET PRIMARY KEY (ID))"));
    db.executeImmediate(QStringLiteral(
        "CREATE TABLE GSKPAKETSTAND (ART CHAR(1) NOT NULL, SCHLUESSEL VARCHAR(60) NOT NULL, GEWNR VARCHAR(50), "
        "ROWVERSION INTEGER, PRUEFSUMME VARCHAR(64), CONSTRAINT PK_GSKPAKETSTAND PRIMARY KEY (ART, SCHLUESSEL))"));
    db.executeImmediate(QStringLiteral("GRANT SELECT ON GSKPAKET TO PUBLIC"));
    db.executeImmediate(QStringLiteral("GRANT SELECT ON GSKPAKETSTAND TO PUBLIC"));
}

Kopf kopfLesen(Database &db)
{
    SqlQuery q(db, QStringLiteral("SELECT ART, QUELLE, AMT, ERSTELLT, AUSGEGEBEN, KATALOG, HISTKEY FROM GSKPAKET "
                                  "WHERE ID = 1"));
    const DataSet r = q.open();
    if (r.isEmpty())
        throw DbError(QStringLiteral("%1 ist kein Lieferpaket (die Paketangaben fehlen).").arg(db.location()));
    Kopf k;
    k.art = r.value(0, 0).toString();
    k.quelle = r.value(0, 1).toString();
    k.amt = r.value(0, 2).toString();
    k.erstellt = r.value(0, 3).toDateTime();
    k.ausgegeben = r.value(0, 4).toDateTime();
    k.katalog = r.value(0, 5).toString().toLatin1();
    k.histKey = r.value(0, 6).isNull() ? -1 : r.value(0, 6).toInt();
    return k;
}

void kopfSchreiben(Database &db, const Kopf &kopf)
{
    SqlQuery q(db, QStringLiteral("UPDATE OR INSERT INTO GSKPAKET (ID, ART, QUELLE, AMT, ERSTELLT, AUSGEGEBEN, KATALOG, "
                                  "HISTKEY) VALUES (1, :ART, :QUELLE, :AMT, :ERSTELLT, :AUSGEGEBEN, :KATALOG, :HISTKEY) "
                                  "MATCHING (ID)"));
    q.setParam(QStringLiteral("ART"), kopf.art);
    q.setParam(QStringLiteral("QUELLE"), kopf.quelle);
    q.setParam(QStringLiteral("AMT"), kopf.amt.isEmpty() ? QVariant() : QVariant(kopf.amt));
    q.setParam(QStringLiteral("ERSTELLT"), kopf.erstellt);
    q.setParam(QStringLiteral("AUSGEGEBEN"), kopf.ausgegeben.isValid() ? QVariant(kopf.ausgegeben) : QVariant());
    q.setParam(QStringLiteral("KATALOG"), QString::fromLatin1(kopf.katalog));
    q.setParam(QStringLiteral("HISTKEY"), kopf.histKey < 0 ? QVariant() : QVariant(kopf.histKey));
    q.execute();
}

std::vector<Stand> staendeLesen(Database &db)
{
    SqlQuery q(db, QStringLiteral("SELECT ART, SCHLUESSEL, GEWNR, ROWVERSION, PRUEFSUMME FROM GSKPAKETSTAND "
                                  "ORDER BY ART, GEWNR, SCHLUESSEL"));
    std::vector<Stand> ergebnis;
    q.forEachRow([&](const DataSet::Row &r) {
        Stand s;
        const QString art = r[0].toString().trimmed();
        s.art = art == QLatin1String("G") ? Art::Gewaesser : art == QLatin1String("O") ? Art::Objekt : Art::Abschnitt;
        s.schluessel = r[1].toString();
        s.gewNr = r[2].toString();
        s.rowVersion = r[3].toInt();
        s.pruefsumme = r[4].toString().toLatin1();
        ergebnis.push_back(s);
    });
    return ergebnis;
}

void standSchreiben(Database &db, const Stand &stand)
{
    SqlQuery q(db, QStringLiteral("UPDATE OR INSERT INTO GSKPAKETSTAND (ART, SCHLUESSEL, GEWNR, ROWVERSION, PRUEFSUMME) "
                                  "VALUES (:ART, :SCHLUESSEL, :GEWNR, :ROWVERSION, :PRUEFSUMME) MATCHING (ART, SCHLUESSEL)"));
    q.setParam(QStringLiteral("ART"), QString(artZeichen(stand.art)));
    q.setParam(QStringLiteral("SCHLUESSEL"), stand.schluessel);
    q.setParam(QStringLiteral("GEWNR"), stand.gewNr);
    q.setParam(QStringLiteral("ROWVERSION"), stand.rowVersion);
    q.setParam(QStringLiteral("PRUEFSUMME"), QString::fromLatin1(stand.pruefsumme));
    q.execute();
}

void katalogUebernehmen(Database &quelle, Database &ziel)
{
    ScopedTransaction t(ziel);
    zeilenKopieren(quelle, ziel, QStringLiteral("GSKGLOBALID"), QStringLiteral("ID"));
    zeilenKopieren(quelle, ziel, QStringLiteral("GSKTEMPLATE"), QStringLiteral("UNIQUEID"));
    t.commit();
}

void schluesselVorruecken(Database &quelle, Database &ziel)
{
    const qlonglong hoechster = einWert(
        quelle, QStringLiteral("SELECT MAXVALUE(GEN_ID(GEN_GSK_ID, 0), COALESCE((SELECT MAX(ID) FROM GSKGEWPARTS), 0), "
                               "COALESCE((SELECT MAX(ID) FROM GSKOBJECT), 0)) FROM RDB$DATABASE"));
    // The generator is the schema's own: it moves only forward, through the procedure.
    SqlQuery q(ziel, QStringLiteral("EXECUTE PROCEDURE P_SCHLUESSEL_VORRUECKEN(:MINDESTENS)"));
    q.setParam(QStringLiteral("MINDESTENS"), hoechster);
    q.executeProcedure();
}

QStringList Speicher::spalten(const QString &tabelle)
{
    auto it = m_spalten.find(tabelle);
    if (it == m_spalten.end())
        it = m_spalten.insert(tabelle, gespeicherteSpalten(m_db, tabelle));
    return *it;
}

QStringList Speicher::gewaesserNummern()
{
    SqlQuery q(m_db, QStringLiteral("SELECT GEWNR FROM GSKGEWAESSER ORDER BY GEWNR"));
    QStringList nummern;
    q.forEachRow([&](const DataSet::Row &r) { nummern << r[0].toString(); });
    return nummern;
}

std::optional<Gewaesser> Speicher::gewaesser(const QString &gewNr)
{
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKGEWAESSER WHERE GEWNR = :WO_GEWNR")
                         .arg(spaltenText(spalten(QStringLiteral("GSKGEWAESSER")))));
    q.setParam(QStringLiteral("WO_GEWNR"), gewNr);
    const DataSet r = q.open();
    if (r.isEmpty())
        return std::nullopt;
    Gewaesser g;
    g.gewNr = gewNr;
    g.rowVersion = r.value(0, QStringLiteral("ROWVERSION")).toInt();
    g.felder = felderAus(r, 0, gewaesserStempel());
    return g;
}

std::vector<Abschnitt> Speicher::abschnitteLesen(const QString &bedingung, const QMap<QString, QVariant> &parameter)
{
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKGEWPARTS P WHERE %2 ORDER BY P.VONSTATION, P.BISSTATION, P.ID")
                         .arg(spaltenText(spalten(QStringLiteral("GSKGEWPARTS")), QStringLiteral("P.")), bedingung));
    for (auto it = parameter.cbegin(); it != parameter.cend(); ++it)
        q.setParam(it.key(), it.value());
    const DataSet r = q.open();
    QStringList werteSpalten = spalten(QStringLiteral("GSKDATENSULG"));
    werteSpalten.removeAll(QStringLiteral("GEWPARTID"));
    SqlQuery werte(m_db, QStringLiteral("SELECT %1 FROM GSKDATENSULG WHERE GEWPARTID = :ID "
                                        "ORDER BY TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN")
                             .arg(spaltenText(werteSpalten)));
    std::vector<Abschnitt> ergebnis;
    for (int i = 0; i < r.recordCount(); ++i) {
        Abschnitt a;
        a.id = r.value(i, QStringLiteral("ID")).toInt();
        a.rowVersion = r.value(i, QStringLiteral("ROWVERSION")).toInt();
        a.gewNr = r.value(i, QStringLiteral("GEWNR")).toString();
        a.von = r.value(i, QStringLiteral("VONSTATION")).toInt();
        a.bis = r.value(i, QStringLiteral("BISSTATION")).toInt();
        a.felder = felderAus(r, i, {QStringLiteral("ID"), QStringLiteral("ROWVERSION")});
        werte.setParam(QStringLiteral("ID"), a.id);
        const DataSet w = werte.open();
        for (int j = 0; j < w.recordCount(); ++j)
            a.werte.push_back(felderAus(w, j));
        ergebnis.push_back(std::move(a));
    }
    return ergebnis;
}

std::vector<Abschnitt> Speicher::abschnitte(const QString &gewNr, int histKey)
{
    return abschnitteLesen(QStringLiteral("P.GEWNR = :GEWNR AND ") + QLatin1String(kArchivFilter),
                           {{QStringLiteral("GEWNR"), gewNr}, {QStringLiteral("HISTKEY"), histKey}});
}

std::optional<Abschnitt> Speicher::abschnitt(int id)
{
    std::vector<Abschnitt> a = abschnitteLesen(QStringLiteral("P.ID = :ID"), {{QStringLiteral("ID"), id}});
    if (a.empty())
        return std::nullopt;
    return std::move(a.front());
}

std::vector<Abschnitt> Speicher::abschnitteAn(const QString &gewNr, int histKey, int von, int bis)
{
    return abschnitteLesen(QStringLiteral("P.GEWNR = :GEWNR AND P.VONSTATION = :VON AND P.BISSTATION = :BIS AND ")
                               + QLatin1String(kArchivFilter),
                           {{QStringLiteral("GEWNR"), gewNr},
                            {QStringLiteral("HISTKEY"), histKey},
                            {QStringLiteral("VON"), von},
                            {QStringLiteral("BIS"), bis}});
}

std::vector<Objekt> Speicher::objekteLesen(const QString &bedingung, const QMap<QString, QVariant> &parameter)
{
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKOBJECT O WHERE %2 ORDER BY O.STATION, O.ID")
                         .arg(spaltenText(spalten(QStringLiteral("GSKOBJECT")), QStringLiteral("O.")), bedingung));
    for (auto it = parameter.cbegin(); it != parameter.cend(); ++it)
        q.setParam(it.key(), it.value());
    const DataSet r = q.open();
    std::vector<Objekt> ergebnis;
    for (int i = 0; i < r.recordCount(); ++i) {
        Objekt o;
        o.id = r.value(i, QStringLiteral("ID")).toInt();
        o.gewNr = r.value(i, QStringLiteral("GEWNR")).toString();
        o.felder = felderAus(r, i, {QStringLiteral("ID")});
        ergebnis.push_back(std::move(o));
    }
    return ergebnis;
}

std::vector<Objekt> Speicher::objekte(const QString &gewNr)
{
    return objekteLesen(QStringLiteral("O.GEWNR = :GEWNR"), {{QStringLiteral("GEWNR"), gewNr}});
}

std::optional<Objekt> Speicher::objekt(int id)
{
    std::vector<Objekt> o = objekteLesen(QStringLiteral("O.ID = :ID"), {{QStringLiteral("ID"), id}});
    if (o.empty())
        return std::nullopt;
    return std::move(o.front());
}

std::vector<Objekt> Speicher::objekteAn(const QString &gewNr, const QVariant &station, const QVariant &dateiname)
{
    return objekteLesen(QStringLiteral("O.GEWNR = :GEWNR AND O.STATION IS NOT DISTINCT FROM :STATION "
                                       "AND O.DATEINAME IS NOT DISTINCT FROM :DATEINAME"),
                        {{QStringLiteral("GEWNR"), gewNr},
                         {QStringLiteral("STATION"), station},
                         {QStringLiteral("DATEINAME"), dateiname}});
}

std::optional<Felder> Speicher::archiv(int histKey)
{
    SqlQuery q(m_db, QStringLiteral("SELECT %1 FROM GSKHISTORY WHERE HISTKEY = :WO_HISTKEY")
                         .arg(spaltenText(spalten(QStringLiteral("GSKHISTORY")))));
    q.setParam(QStringLiteral("WO_HISTKEY"), histKey);
    const DataSet r = q.open();
    if (r.isEmpty())
        return std::nullopt;
    return felderAus(r, 0);
}

std::vector<std::pair<int, int>> Speicher::werteAusserhalbKatalog(const QString &gewNr, int histKey)
{
    SqlQuery q(m_db, QStringLiteral("SELECT DISTINCT S.GEWPARTID, S.TYPID FROM GSKDATENSULG S "
                                    "JOIN GSKGEWPARTS P ON P.ID = S.GEWPARTID "
                                    "WHERE P.GEWNR = :GEWNR AND ")
                         + QLatin1String(kArchivFilter)
                         + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM GSKTEMPLATE T "
                                          "WHERE T.UNIQUEID = S.TEMPLATEID AND T.TYPID = S.TYPID) "
                                          "ORDER BY 1, 2"));
    q.setParam(QStringLiteral("GEWNR"), gewNr);
    q.setParam(QStringLiteral("HISTKEY"), histKey);
    std::vector<std::pair<int, int>> ergebnis;
    q.forEachRow([&](const DataSet::Row &r) { ergebnis.emplace_back(r[0].toInt(), r[1].toInt()); });
    return ergebnis;
}

void Speicher::archivAnlegen(int histKey, const Felder &felder)
{
    if (archiv(histKey))
        return;
    QStringList namen;
    for (const QString &s : spalten(QStringLiteral("GSKHISTORY")))
        if (s != QLatin1String("HISTKEY") && felder.contains(s))
            namen << s;
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY%1) VALUES (:HISTKEY%2)")
                         .arg(namen.isEmpty() ? QString() : QStringLiteral(", ") + spaltenText(namen),
                              namen.isEmpty() ? QString() : QStringLiteral(", ") + spaltenText(namen, QStringLiteral(":"))));
    q.setParam(QStringLiteral("HISTKEY"), histKey);
    for (const QString &n : std::as_const(namen))
        q.setParam(n, felder.value(n));
    q.execute();
}

void Speicher::gewaesserEinfuegen(const Gewaesser &g)
{
    QStringList namen;
    for (const QString &s : spalten(QStringLiteral("GSKGEWAESSER")))
        if (!gewaesserStempel().contains(s) && g.felder.contains(s))
            namen << s;
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKGEWAESSER (%1) VALUES (%2)")
                         .arg(spaltenText(namen), spaltenText(namen, QStringLiteral(":"))));
    for (const QString &n : std::as_const(namen))
        q.setParam(n, g.felder.value(n));
    q.execute();
}

bool Speicher::gewaesserErsetzen(const Gewaesser &g, int alteVersion)
{
    QStringList zuweisungen;
    QStringList namen;
    for (const QString &s : spalten(QStringLiteral("GSKGEWAESSER")))
        if (s != QLatin1String("GEWNR") && !gewaesserStempel().contains(s) && g.felder.contains(s)) {
            namen << s;
            zuweisungen << QStringLiteral("%1 = :%1").arg(s);
        }
    SqlQuery q(m_db, QStringLiteral("UPDATE GSKGEWAESSER SET %1 WHERE GEWNR = :WO_GEWNR "
                                    "AND COALESCE(ROWVERSION, 0) = :WO_VERSION")
                         .arg(zuweisungen.join(QStringLiteral(", "))));
    for (const QString &n : std::as_const(namen))
        q.setParam(n, g.felder.value(n));
    q.setParam(QStringLiteral("WO_GEWNR"), g.gewNr);
    q.setParam(QStringLiteral("WO_VERSION"), alteVersion);
    return q.execute() == 1;
}

int Speicher::neueId()
{
    SqlQuery q(m_db, QStringLiteral("EXECUTE PROCEDURE P_GETGEWPARTGEN"));
    return q.executeProcedure().value(0, 0).toInt();
}

void Speicher::werteSchreiben(int id, const std::vector<Felder> &werte)
{
    SqlQuery loeschen(m_db, QStringLiteral("DELETE FROM GSKDATENSULG WHERE GEWPARTID = :ID"));
    loeschen.setParam(QStringLiteral("ID"), id);
    loeschen.execute();
    if (werte.empty())
        return;
    QStringList namen;
    for (const QString &s : spalten(QStringLiteral("GSKDATENSULG")))
        if (s != QLatin1String("GEWPARTID") && werte.front().contains(s))
            namen << s;
    SqlQuery einfuegen(m_db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, %1) VALUES (:GEWPARTID, %2)")
                                 .arg(spaltenText(namen), spaltenText(namen, QStringLiteral(":"))));
    for (const Felder &w : werte) {
        einfuegen.setParam(QStringLiteral("GEWPARTID"), id);
        for (const QString &n : std::as_const(namen))
            einfuegen.setParam(n, w.value(n));
        einfuegen.execute();
    }
}

int Speicher::abschnittEinfuegen(const Abschnitt &a, bool idBehalten)
{
    const int id = idBehalten ? a.id : neueId();
    QStringList namen;
    for (const QString &s : spalten(QStringLiteral("GSKGEWPARTS")))
        if (s != QLatin1String("ID") && s != QLatin1String("ROWVERSION") && a.felder.contains(s))
            namen << s;
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, %1) VALUES (:ID, %2)")
                         .arg(spaltenText(namen), spaltenText(namen, QStringLiteral(":"))));
    q.setParam(QStringLiteral("ID"), id);
    for (const QString &n : std::as_const(namen))
        q.setParam(n, a.felder.value(n));
    q.execute();
    werteSchreiben(id, a.werte);
    return id;
}

bool Speicher::abschnittErsetzen(int id, int alteVersion, const Abschnitt &a)
{
    QStringList namen;
    QStringList zuweisungen;
    for (const QString &s : spalten(QStringLiteral("GSKGEWPARTS")))
        if (s != QLatin1String("ID") && s != QLatin1String("ROWVERSION") && a.felder.contains(s)) {
            namen << s;
            zuweisungen << QStringLiteral("%1 = :%1").arg(s);
        }
    SqlQuery q(m_db, QStringLiteral("UPDATE GSKGEWPARTS SET %1 WHERE ID = :WO_ID AND COALESCE(ROWVERSION, 0) = :WO_VERSION")
                         .arg(zuweisungen.join(QStringLiteral(", "))));
    for (const QString &n : std::as_const(namen))
        q.setParam(n, a.felder.value(n));
    q.setParam(QStringLiteral("WO_ID"), id);
    q.setParam(QStringLiteral("WO_VERSION"), alteVersion);
    if (q.execute() != 1)
        return false;
    werteSchreiben(id, a.werte);
    return true;
}

int Speicher::abschnittArchivieren(int id, int histKey)
{
    QStringList abschnittSpalten = spalten(QStringLiteral("GSKGEWPARTS"));
    for (const char *ohne : {"ID", "HISTKEY", "ROWVERSION"})
        abschnittSpalten.removeAll(QString::fromLatin1(ohne));
    QStringList werteSpalten = spalten(QStringLiteral("GSKDATENSULG"));
    werteSpalten.removeAll(QStringLiteral("GEWPARTID"));
    const int neu = neueId();
    SqlQuery abschnitt(m_db, QStringLiteral("INSERT INTO GSKGEWPARTS (ID, HISTKEY, %1) "
                                            "SELECT :NEU, :HISTKEY, %1 FROM GSKGEWPARTS WHERE ID = :ALT")
                                 .arg(spaltenText(abschnittSpalten)));
    abschnitt.setParam(QStringLiteral("NEU"), neu);
    abschnitt.setParam(QStringLiteral("HISTKEY"), histKey);
    abschnitt.setParam(QStringLiteral("ALT"), id);
    abschnitt.execute();
    SqlQuery werte(m_db, QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, %1) "
                                        "SELECT :NEU, %1 FROM GSKDATENSULG WHERE GEWPARTID = :ALT")
                             .arg(spaltenText(werteSpalten)));
    werte.setParam(QStringLiteral("NEU"), neu);
    werte.setParam(QStringLiteral("ALT"), id);
    werte.execute();
    return neu;
}

int Speicher::objektEinfuegen(const Objekt &o, bool idBehalten)
{
    const int id = idBehalten ? o.id : neueId();
    QStringList namen;
    for (const QString &s : spalten(QStringLiteral("GSKOBJECT")))
        if (s != QLatin1String("ID") && o.felder.contains(s))
            namen << s;
    SqlQuery q(m_db, QStringLiteral("INSERT INTO GSKOBJECT (ID, %1) VALUES (:ID, %2)")
                         .arg(spaltenText(namen), spaltenText(namen, QStringLiteral(":"))));
    q.setParam(QStringLiteral("ID"), id);
    for (const QString &n : std::as_const(namen))
        q.setParam(n, o.felder.value(n));
    q.execute();
    return id;
}

void Speicher::objektErsetzen(int id, const Objekt &o)
{
    QStringList namen;
    QStringList zuweisungen;
    for (const QString &s : spalten(QStringLiteral("GSKOBJECT")))
        if (s != QLatin1String("ID") && o.felder.contains(s)) {
            namen << s;
            zuweisungen << QStringLiteral("%1 = :%1").arg(s);
        }
    SqlQuery q(m_db, QStringLiteral("UPDATE GSKOBJECT SET %1 WHERE ID = :WO_ID").arg(zuweisungen.join(QStringLiteral(", "))));
    for (const QString &n : std::as_const(namen))
        q.setParam(n, o.felder.value(n));
    q.setParam(QStringLiteral("WO_ID"), id);
    q.execute();
}

} // namespace Lieferpaket
