// A lot goes out to a firm, comes back edited and is imported into the
// office's server database: what only the firm changed replaces the
// office's, what both changed is a conflict left alone, new rows are added,
// a broken water body is refused whole, and a second import changes nothing.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/pruefung/lieferung.h"
#include "core/store/demodaten.h"
#include "core/store/lieferpaket.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/schemainstaller.h"
#include "core/store/zugriffsrechte.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/testdatabase.h"
#include "tests/support/toolrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <memory>

#include <sys/stat.h>

namespace {

// Password given to the user LESER in initTestCase and used again in paketAbgelehnt to attach as
// that reader.
const QString kPasswort = QStringLiteral("geheim9");

QVariant wert(Database &db, const QString &sql, const QVariantMap &parameter = {})
{
    SqlQuery q(db, sql);
    for (auto it = parameter.cbegin(); it != parameter.cend(); ++it)
        q.setParam(it.key(), it.value());
    const DataSet r = q.open();
    // Row 0, column 0: callers ask for one scalar, such as a COUNT, a MIN or a single field.
    return r.isEmpty() ? QVariant() : r.value(0, 0);
}

// Same binding as wert but runs the statement without reading rows. It serves UPDATE, INSERT and
// DELETE, and the probe statements in fremderCodeImPaket.
void ausfuehren(Database &db, const QString &sql, const QVariantMap &parameter = {})
{
    SqlQuery q(db, sql);
    for (auto it = parameter.cbegin(); it != parameter.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
}

// Every row of the survey tables and the change log, so that any write shows.
QByteArray inhalt(Database &db)
{
    // One SHA-256 over all listed results. Two calls give equal bytes only if every row, the
    // protocol count and the generator value are the same.
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Each SELECT has a full ORDER BY, so the hash does not depend on storage order. Only the
    // protocol's row count is read. GEN_ID with increment 0 reads the generator without advancing
    // it, so an id drawn by a rolled-back write still changes the hash.
    for (const char *sql : {"SELECT * FROM GSKGEWAESSER ORDER BY GEWNR", "SELECT * FROM GSKGEWPARTS ORDER BY ID",
                            "SELECT * FROM GSKDATENSULG ORDER BY GEWPARTID, TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R",
                            "SELECT * FROM GSKOBJECT ORDER BY ID", "SELECT * FROM GSKHISTORY ORDER BY HISTKEY",
                            "SELECT COUNT(*) FROM GSKPROTOKOLL", "SELECT GEN_ID(GEN_GSK_ID, 0) FROM RDB$DATABASE"}) {
        SqlQuery q(db, QString::fromLatin1(sql));
        q.forEachRow([&](const DataSet::Row &r) {
            // Each value is followed by 0x1F and each row is closed by 0x1E. Rows ("ab","c") and
            // ("a","bc") therefore feed different bytes.
            for (const QVariant &v : r)
                h.addData(v.toString().toUtf8() + '\x1f');
            h.addData(QByteArrayView("\x1e", 1));
        });
    }
    return h.result();
}

// Returns the first report entry for gewNr whose subject starts with the given prefix, or nullptr
// if there is none. The pointer points into b.posten and stays valid only while that report lives;
// callers check it with QVERIFY before use.
const LieferPosten *posten(const LieferBericht &b, const QString &gewNr, const QString &gegenstandBeginn)
{
    for (const LieferPosten &p : b.posten)
        if (p.gewNr == gewNr && p.gegenstand.startsWith(gegenstandBeginn))
            return &p;
    return nullptr;
}

} // namespace

// The cases share one loopback server and the result of one full hand-out and import (m_lauf),
// built in initTestCase. Qt runs the private slots in declaration order.
class TestLieferung : public QObject
{
    Q_OBJECT

private:
    // Started in initTestCase. It holds the template database and every office copy made from it.
    LoopbackServer m_server;
    QString m_vorlage;  // office database with the demo lot, copied per case
    // Raised by each amtKopie and read by paketDatei, so an office copy and the package files made
    // after it share a number. For example, amt3.fdb goes with ausgabe3.fdb.
    int m_fall = 0;

    // Copies the template on the server to amtN.fdb, with N taken from the raised counter, and
    // returns the location of the copy.
    QString amtKopie()
    {
        return m_server.copy(QStringLiteral("vorlage.fdb"), QStringLiteral("amt%1.fdb").arg(++m_fall));
    }

    // Builds a path in the work directory from name and the current counter, and removes any file
    // left there. The ausgeben command refuses to write over an existing package, as befehle
    // checks.
    QString paketDatei(const QString &name)
    {
        const QString datei = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("%1%2.fdb").arg(name).arg(m_fall));
        QFile::remove(datei);
        return datei;
    }

    // A package of the lot written from quelle into a new file.
    void paketErzeugen(TRAVODB_DataModule &quelle, const QString &datei, const PaketOptionen &optionen)
    {
        // A fresh module for the new package file. It is created with the embedded credentials,
        // while office copies are attached through the loopback server.
        TRAVODB_DataModule paket;
        paket.datenbank().create(datei, TestDatabase::user(), TestDatabase::password());
        // The error text is read only when writing failed, because text() is called only in the
        // false branch.
        const Ergebnis<int> geschrieben = paketSchreiben(quelle, paket, optionen);
        QVERIFY2(geschrieben, qPrintable(geschrieben ? QString() : geschrieben.text()));
    }

    // The hand-out of water body 100 from the office database at ort.
    void aabachAusgeben(const QString &ort, const QString &datei)
    {
        // Attaches the given office copy through the server and writes a hand-out package holding
        // water body 100 only. paketAbgelehnt uses it, and so does the link case of
        // keinePaketdatei.
        TRAVODB_DataModule amtModul;
        Database &amt = amtModul.datenbank();
        amt.attach(ort, LoopbackServer::user(), LoopbackServer::password());
        PaketOptionen optionen;
        optionen.gewNrs = {QStringLiteral("100")};
        optionen.ausgabe = true;
        paketErzeugen(amtModul, datei, optionen);
    }

    // Id of the current section of a water body starting at station von. `HISTKEY IS NULL` leaves
    // out archive copies, which carry the same GEWNR and VONSTATION with HISTKEY 77 after an
    // import. The result is 0 if no section matches.
    int abschnittId(Database &db, const QString &gewNr, int von)
    {
        return wert(db, QStringLiteral("SELECT ID FROM GSKGEWPARTS WHERE GEWNR = :G AND VONSTATION = :V AND HISTKEY IS NULL"),
                    {{QStringLiteral("G"), gewNr}, {QStringLiteral("V"), von}})
            .toInt();
    }

    // GESAMT of one section row. A missing row reads as 0.0.
    double gesamt(Database &db, int id)
    {
        return wert(db, QStringLiteral("SELECT GESAMT FROM GSKGEWPARTS WHERE ID = :ID"), {{QStringLiteral("ID"), id}})
            .toDouble();
    }

    // Writes GESAMT of a section by id. The same helper edits the office, the firm's copy and a
    // package.
    void gesamtSetzen(Database &db, int id, double v)
    {
        ausfuehren(db, QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = :V WHERE ID = :ID"),
                   {{QStringLiteral("V"), v}, {QStringLiteral("ID"), id}});
    }

    // The whole road once: hand-out, firm edits its copy, office edits
    // meanwhile, delivery, import. Kept for the cases that look at it.
    struct Durchlauf
    {
        // Server location of the office copy the whole road runs on. Later cases attach it again
        // to inspect the result.
        QString amt;
        // Report of the first import. einspielen, abgelehntesGewaesser and zweitesEinspielen read
        // it.
        LieferBericht bericht;
        // Section ids of water body 100 at stations 0, 100, 200 and 300, and of water body 300 at
        // station 0. Each one is given a different kind of edit.
        int ersetzt = 0, konflikt = 0, nurAmt = 0, unberuehrt = 0, kaputt = 0;
        // ROWVERSION of the untouched section before the import. An equal value afterwards shows
        // the row was not written.
        int unberuehrtVersion = 0;
        int werteVorher = 0, werteImPaket = 0;  // single values of the replaced section
        int typ = 0, eintragVorher = 0, eintragNachher = 0;  // the single value moved in the conflict
        // The firm's delivery package. zweitesEinspielen and the tool cases import it again.
        QString lieferung;
    };
    // Filled once in initTestCase. The later cases only read it.
    Durchlauf m_lauf;

private Q_SLOTS:
    void initTestCase()
    {
        // Every case attaches through this server, so the run stops here if it fails to start.
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        m_vorlage = m_server.location(QStringLiteral("vorlage.fdb"));
        {
            // Scoped so that this connection is closed before TestDatabase::connected opens the
            // template again.
            Database db;
            TestDatabase::createWithCatalogue(db, m_vorlage, LoopbackServer::user(), LoopbackServer::password());
            // Creates the user LESER with kPasswort. paketAbgelehnt attaches as that user.
            LoopbackServer::benutzerSetzen(db, {QStringLiteral("LESER")}, kPasswort);
        }
        auto dm = TestDatabase::connected(m_vorlage, LoopbackServer::user(), LoopbackServer::password());
        // Demo lot on the template. The road below expects sections of water body 100 at stations
        // 0 to 300 and one of water body 300 at station 0, and QVERIFY checks that all five are
        // found.
        DemoDaten::gewaesserErzeugen(*dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 5, 100}, 3);
        DemoDaten::gewaesserErzeugen(*dm, {QStringLiteral("300"), QStringLiteral("Dreibach"), 3, 100}, 5);
        QString fehler;
        // Gives the role Leser read level only. The import as LESER must then be refused with a
        // message about Verwaltungsrechte.
        QVERIFY2(Zugriffsrechte::stufeSetzen(dm->datenbank(), QStringLiteral("Leser"), RechteStufe::Lesen, fehler),
                 qPrintable(fehler));
        // The template connection is closed before amtKopie copies the file.
        dm->Disconnect();
        dm.reset();

        // The road, once.
        Durchlauf &l = m_lauf;
        l.amt = amtKopie();
        TRAVODB_DataModule amtModul;
        Database &amt = amtModul.datenbank();
        amt.attach(l.amt, LoopbackServer::user(), LoopbackServer::password());
        const QString ausgabe = paketDatei(QStringLiteral("ausgabe"));
        PaketOptionen aus;
        // Both water bodies go out as a hand-out (ausgabe = true). The delivery written later uses
        // default options instead.
        aus.gewNrs = {QStringLiteral("100"), QStringLiteral("300")};
        aus.ausgabe = true;
        paketErzeugen(amtModul, ausgabe, aus);

        // Ids are read in the office after the hand-out. The firm updates the same ids in its
        // file, so the package keeps the section ids.
        l.ersetzt = abschnittId(amt, QStringLiteral("100"), 0);
        l.konflikt = abschnittId(amt, QStringLiteral("100"), 100);
        l.nurAmt = abschnittId(amt, QStringLiteral("100"), 200);
        l.unberuehrt = abschnittId(amt, QStringLiteral("100"), 300);
        l.kaputt = abschnittId(amt, QStringLiteral("300"), 0);
        QVERIFY(l.ersetzt > 0 && l.konflikt > 0 && l.nurAmt > 0 && l.unberuehrt > 0 && l.kaputt > 0);
        // ROWVERSION is read before any edit, so a later write by the import shows as a different
        // value.
        l.unberuehrtVersion = wert(amt, QStringLiteral("SELECT ROWVERSION FROM GSKGEWPARTS WHERE ID = :ID"),
                                   {{QStringLiteral("ID"), l.unberuehrt}})
                                  .toInt();

        {
            // The firm works in the handed-out file with the embedded engine.
            TRAVODB_DataModule firmaModul;
            Database &firma = firmaModul.datenbank();
            // The firm opens the handed-out file with the embedded credentials, not through the
            // server.
            firma.attach(ausgabe, TestDatabase::user(), TestDatabase::password());
            // Only the firm changes this section, so the import must replace the office row:
            // GESAMT becomes 4.5 and the ERGAENZPOT text arrives.
            gesamtSetzen(firma, l.ersetzt, 4.5);
            ausfuehren(firma, QStringLiteral("UPDATE GSKGEWPARTS SET ERGAENZPOT = :T WHERE ID = :ID"),
                       {{QStringLiteral("T"), QStringLiteral("Ufer neu kartiert, Böschung abgeflacht")},
                        {QStringLiteral("ID"), l.ersetzt}});
            const QVariantMap ersetzt{{QStringLiteral("ID"), l.ersetzt}};
            const QString werte = QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG WHERE GEWPARTID = :ID");
            l.werteVorher = wert(firma, werte, ersetzt).toInt();
            // Removes every single value of the section's highest TYPID. A replacement must then
            // also drop values: the office ends with werteImPaket rows and the archive copy keeps
            // werteVorher.
            ausfuehren(firma, QStringLiteral("DELETE FROM GSKDATENSULG WHERE GEWPARTID = :ID AND TYPID = "
                                             "(SELECT MAX(TYPID) FROM GSKDATENSULG WHERE GEWPARTID = :ID)"),
                       ersetzt);
            l.werteImPaket = wert(firma, werte, ersetzt).toInt();
            // Makes sure the DELETE removed something. Without it, the counts checked in the
            // archive case could be equal and prove nothing.
            QVERIFY(l.werteImPaket < l.werteVorher);
            // A value as the evaluation leaves it, and one single value
            // moved to another entry of its list.
            gesamtSetzen(firma, l.konflikt, 3.751388889);
            const QVariantMap konflikt{{QStringLiteral("ID"), l.konflikt}};
            // The smallest TYPID among the section's values, with its smallest TEMPLATEID as the
            // entry to move.
            l.typ = wert(firma, QStringLiteral("SELECT MIN(TYPID) FROM GSKDATENSULG WHERE GEWPARTID = :ID"), konflikt).toInt();
            const QVariantMap typ{{QStringLiteral("ID"), l.konflikt}, {QStringLiteral("TYP"), l.typ}};
            l.eintragVorher = wert(firma, QStringLiteral("SELECT MIN(TEMPLATEID) FROM GSKDATENSULG WHERE GEWPARTID = :ID "
                                                         "AND TYPID = :TYP"), typ).toInt();
            // The smallest catalogue entry of that TYPID that this section does not use yet.
            // Moving to it cannot collide with an existing value.
            l.eintragNachher = wert(firma, QStringLiteral("SELECT MIN(UNIQUEID) FROM GSKTEMPLATE WHERE TYPID = :TYP AND "
                                                          "UNIQUEID NOT IN (SELECT TEMPLATEID FROM GSKDATENSULG "
                                                          "WHERE GEWPARTID = :ID AND TYPID = :TYP)"), typ).toInt();
            QVERIFY(l.eintragVorher > 0 && l.eintragNachher > 0);
            // Moves the value from eintragVorher to eintragNachher. The report must show the old
            // entry going to "nicht gesetzt" and the new one coming from it.
            ausfuehren(firma, QStringLiteral("UPDATE GSKDATENSULG SET TEMPLATEID = :NEU WHERE GEWPARTID = :ID AND TYPID = :TYP "
                                             "AND TEMPLATEID = :ALT"),
                       {{QStringLiteral("ID"), l.konflikt}, {QStringLiteral("TYP"), l.typ},
                        {QStringLiteral("ALT"), l.eintragVorher}, {QStringLiteral("NEU"), l.eintragNachher}});
            // A new water body with one section, made in the field.
            ausfuehren(firma, QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                             "VALUES ('700', 'Siebenbach', 0, 100)"));
            Lieferpaket::Speicher speicher(firma);
            // Copies all fields of the untouched section into a new record. Only GEWNR and the
            // stations are then set, to place it on water body 700; the untouched row itself is
            // not changed.
            Lieferpaket::Abschnitt neu = *speicher.abschnitt(l.unberuehrt);
            neu.felder[QStringLiteral("GEWNR")] = QStringLiteral("700");
            neu.felder[QStringLiteral("VONSTATION")] = 0;
            neu.felder[QStringLiteral("BISSTATION")] = 100;
            speicher.abschnittEinfuegen(neu, false);
            // The bytes are compared unchanged in
            // ersetzterAbschnittVollstaendigUndBisherigerImArchiv, so the BLOB must travel without
            // conversion.
            ausfuehren(firma, QStringLiteral("INSERT INTO GSKOBJECT (GEWNR, STATION, DATEINAME, RICHTUNG, OBJECT) "
                                             "VALUES ('700', 50, 'wehr.jpg', 1, :BILD)"),
                       {{QStringLiteral("BILD"), QByteArray("\xff\xd8\xff\xe0 kein echtes Bild", 22)}});
            // Water body 300: a good change next to a value the catalogue does not know.
            gesamtSetzen(firma, l.kaputt, 1.25);
            // Gives the smallest type of this section a TEMPLATEID the catalogue does not have.
            // Water body 300 must then be refused whole, including the GESAMT of 1.25 set just
            // before.
            ausfuehren(firma, QStringLiteral("UPDATE GSKDATENSULG SET TEMPLATEID = 999999 WHERE GEWPARTID = :ID "
                                             "AND TYPID = (SELECT MIN(TYPID) FROM GSKDATENSULG WHERE GEWPARTID = :ID)"),
                       {{QStringLiteral("ID"), l.kaputt}});

            // Meanwhile in the office.
            gesamtSetzen(amt, l.konflikt, 1.5);
            // Only the office changes this section, so it keeps 2.25 after the import
            // (Unveraendert).
            gesamtSetzen(amt, l.nurAmt, 2.25);

            l.lieferung = paketDatei(QStringLiteral("lieferung"));
            // Written while the firm is still attached, with default options, which makes it a
            // delivery rather than a hand-out.
            paketErzeugen(firmaModul, l.lieferung, PaketOptionen{});
        }
        TRAVODB_DataModule paketModul;
        Database &paket = paketModul.datenbank();
        paket.attach(l.lieferung, TestDatabase::user(), TestDatabase::password());
        EinspielOptionen optionen;
        // Key under which the import archives the rows it replaces. The archive case finds them by
        // HISTKEY = 77.
        optionen.archivSichern = 77;
        l.bericht = Einspielung(amtModul, paketModul).einspielen(optionen).wert();
        // abgelehnt refers to the package as a whole. The refused water body 300 shows up as a
        // report entry instead, so this text must stay empty.
        QVERIFY2(l.bericht.abgelehnt.isEmpty(), qPrintable(l.bericht.abgelehnt));
        QVERIFY(l.bericht.ausgefuehrt);
    }

    // Pure decision from the three states; the cases the import meets.
    void einordnen_data()
    {
        // Each row gives the package content, whether and with what content the row was handed
        // out, and the office's content and version. The hand-out version is fixed at 3 in
        // einordnen.
        QTest::addColumn<QByteArray>("paket");
        QTest::addColumn<bool>("ausgegeben");
        QTest::addColumn<QByteArray>("ausgabe");
        QTest::addColumn<bool>("imAmt");
        QTest::addColumn<QByteArray>("amt");
        QTest::addColumn<int>("amtVersion");
        QTest::addColumn<int>("erwartet");
        // Hand-out at version 3 with content "a".
        QTest::newRow("nur Paket geändert") << QByteArray("b") << true << QByteArray("a") << true << QByteArray("a") << 3
                                            << int(LieferAktion::Ersetzt);
        // Office content c differs from the hand-out a, and so does the package's b: Konflikt.
        QTest::newRow("beide geändert") << QByteArray("b") << true << QByteArray("a") << true << QByteArray("c") << 4
                                        << int(LieferAktion::Konflikt);
        // Office version 4 with content still a is taken as unchanged. The decision rests on
        // content, not on the version number alone, so the package replaces the row.
        QTest::newRow("Amt ohne Änderung gespeichert") << QByteArray("b") << true << QByteArray("a") << true
                                                       << QByteArray("a") << 4 << int(LieferAktion::Ersetzt);
        // Package equals the hand-out, so the office's own change c stands.
        QTest::newRow("nur Amt geändert") << QByteArray("a") << true << QByteArray("a") << true << QByteArray("c") << 4
                                          << int(LieferAktion::Unveraendert);
        // Both reached b, so there is nothing to write.
        QTest::newRow("beide gleich geändert") << QByteArray("b") << true << QByteArray("a") << true << QByteArray("b")
                                               << 4 << int(LieferAktion::Unveraendert);
        // Not handed out and not in the office: a row made in the field is added.
        QTest::newRow("im Feld neu") << QByteArray("b") << false << QByteArray() << false << QByteArray() << 0
                                     << int(LieferAktion::Neu);
        // New in the field, but the office has different content at that place, so it is left as a
        // conflict.
        QTest::newRow("im Feld neu, Amt hat anderen an der Stelle")
            << QByteArray("b") << false << QByteArray() << true << QByteArray("c") << 0 << int(LieferAktion::Konflikt);
        // New in the field and already in the office with the same content. This is what makes a
        // repeated import add nothing.
        QTest::newRow("im Feld neu, schon eingespielt")
            << QByteArray("b") << false << QByteArray() << true << QByteArray("b") << 0 << int(LieferAktion::Unveraendert);
        // Deleted in the office while the package changed it: Konflikt, no silent resurrection.
        QTest::newRow("im Amt gelöscht, Paket geändert")
            << QByteArray("b") << true << QByteArray("a") << false << QByteArray() << 0 << int(LieferAktion::Konflikt);
        // Deleted in the office and unchanged in the package: the deletion stays.
        QTest::newRow("im Amt gelöscht, Paket unverändert")
            << QByteArray("a") << true << QByteArray("a") << false << QByteArray() << 0 << int(LieferAktion::Unveraendert);
    }

    void einordnen()
    {
        QFETCH(QByteArray, paket);
        QFETCH(bool, ausgegeben);
        QFETCH(QByteArray, ausgabe);
        QFETCH(bool, imAmt);
        QFETCH(QByteArray, amt);
        QFETCH(int, amtVersion);
        QFETCH(int, erwartet);
        LieferVergleich v;
        v.paket = paket;
        v.ausgegeben = ausgegeben;
        v.ausgabe = ausgabe;
        // Matches the version 3 assumed by every row of einordnen_data.
        v.ausgabeVersion = 3;
        v.imAmt = imAmt;
        v.amt = amt;
        v.amtVersion = amtVersion;
        QString grund;
        QCOMPARE(int(lieferEinordnen(v, &grund)), erwartet);
        // Every decision, not only conflicts, must give a reason text.
        QVERIFY(!grund.isEmpty());
    }

    // What the report says for each row of the road, and what the office holds now.
    void einspielen_data()
    {
        QTest::addColumn<QString>("gewNr");
        QTest::addColumn<QString>("gegenstand");
        QTest::addColumn<int>("aktion");
        QTest::addColumn<QString>("fall");
        QTest::addColumn<double>("gesamtImAmt");
        // gegenstand is either a key into the section ids of einspielen or a literal subject
        // prefix. gesamtImAmt -1 skips the GESAMT check, and fall names the section whose GESAMT
        // is checked.
        QTest::newRow("nur im Paket geändert: ersetzt") << "100" << "ersetzt" << int(LieferAktion::Ersetzt) << "ersetzt" << 4.5;
        QTest::newRow("beide geändert: Konflikt, Amt bleibt")
            << "100" << "konflikt" << int(LieferAktion::Konflikt) << "konflikt" << 1.5;
        QTest::newRow("nur im Amt geändert: Amt bleibt")
            << "100" << "nurAmt" << int(LieferAktion::Unveraendert) << "nurAmt" << 2.25;
        // No GESAMT check here; abgelehntesGewaesserBleibtGanzUnveraendert checks that 1.25 did
        // not arrive.
        QTest::newRow("kaputter Wert: Gewässer ganz abgelehnt")
            << "300" << "Gewässer" << int(LieferAktion::Abgelehnt) << "kaputt" << -1.0;
        QTest::newRow("Gewässer aus dem Feld: neu") << "700" << "Gewässer" << int(LieferAktion::Neu) << "" << -1.0;
        QTest::newRow("Abschnitt aus dem Feld: neu") << "700" << "Abschnitt" << int(LieferAktion::Neu) << "" << -1.0;
        QTest::newRow("Objekt aus dem Feld: neu") << "700" << "Objekt" << int(LieferAktion::Neu) << "" << -1.0;
    }

    void einspielen()
    {
        QFETCH(QString, gewNr);
        QFETCH(QString, gegenstand);
        QFETCH(int, aktion);
        QFETCH(QString, fall);
        QFETCH(double, gesamtImAmt);
        const Durchlauf &l = m_lauf;
        const QMap<QString, int> ids{{QStringLiteral("ersetzt"), l.ersetzt},
                                     {QStringLiteral("konflikt"), l.konflikt},
                                     {QStringLiteral("nurAmt"), l.nurAmt},
                                     {QStringLiteral("kaputt"), l.kaputt}};
        // For a key, the prefix is "Abschnitt <id> " with a trailing space, so section 12 cannot
        // match the entry of section 123. Other subjects are used as given.
        const QString beginn = ids.contains(gegenstand) ? QStringLiteral("Abschnitt %1 ").arg(ids[gegenstand]) : gegenstand;
        const LieferPosten *p = posten(l.bericht, gewNr, beginn);
        // On failure, prints every report line to show what the report does contain.
        QVERIFY2(p, qPrintable(l.bericht.zeilen().join(QLatin1Char('\n'))));
        // Compares the action texts rather than the ints, so a failure prints readable names.
        QCOMPARE(lieferAktionText(p->aktion), lieferAktionText(LieferAktion(aktion)));
        TRAVODB_DataModule amtModul;
        Database &amt = amtModul.datenbank();
        amt.attach(l.amt, LoopbackServer::user(), LoopbackServer::password());
        // Rows with -1 skip this check. QCOMPARE on doubles compares fuzzily, so 4.5 and 2.25 read
        // back from the database match.
        if (gesamtImAmt >= 0)
            QCOMPARE(gesamt(amt, ids[fall]), gesamtImAmt);
        if (LieferAktion(aktion) == LieferAktion::Konflikt) {
            // Each difference named so that it can be resolved from the report:
            // numbers as the grids show them, single values by list and entry.
            const QString u = p->unterschiede.join(QLatin1Char('\n'));
            QVERIFY2(p->unterschiede.contains(QStringLiteral("GESAMT: 1,500 → 3,751")), qPrintable(u));
            // List name of the moved value's type, as it appears in the report's parameter label.
            const QString liste = wert(amt, QStringLiteral("SELECT KURZTEXT FROM GSKGLOBALID WHERE ID = :T"),
                                       {{QStringLiteral("T"), l.typ}}).toString();
            const auto eintrag = [&](int id) {
                return wert(amt, QStringLiteral("SELECT BESCHREIBUNG FROM GSKTEMPLATE WHERE UNIQUEID = :U"),
                            {{QStringLiteral("U"), id}}).toString();
            };
            // The label splits TYPID into hundreds and a two-digit remainder. TYPID 110 gives
            // "1,10 <list>" and TYPID 205 gives "2,05 <list>".
            const QString parameter = QStringLiteral("%1,%2 %3").arg(l.typ / 100).arg(l.typ % 100, 2, 10, QLatin1Char('0')).arg(liste);
            bool weg = false, dazu = false;
            // One line must show the old entry going to "nicht gesetzt" and another the new entry
            // coming from it. The lines may appear in any order.
            for (const QString &z : p->unterschiede) {
                weg = weg || (z.startsWith(QStringLiteral("%1 „%2“: ").arg(parameter, eintrag(l.eintragVorher)))
                              && z.endsWith(QStringLiteral(" → nicht gesetzt")));
                dazu = dazu || z.startsWith(QStringLiteral("%1 „%2“: nicht gesetzt → ").arg(parameter, eintrag(l.eintragNachher)));
            }
            QVERIFY2(weg && dazu, qPrintable(u));
        }
    }

    void ersetzterAbschnittVollstaendigUndBisherigerImArchiv()
    {
        const Durchlauf &l = m_lauf;
        TRAVODB_DataModule amtModul;
        Database &amt = amtModul.datenbank();
        amt.attach(l.amt, LoopbackServer::user(), LoopbackServer::password());
        // The firm's text field arrived with the replaced section, not only GESAMT.
        QCOMPARE(wert(amt, QStringLiteral("SELECT ERGAENZPOT FROM GSKGEWPARTS WHERE ID = :ID"), {{QStringLiteral("ID"), l.ersetzt}})
                     .toString(),
                 QStringLiteral("Ufer neu kartiert, Böschung abgeflacht"));
        // The archive copy holds the state before the import, with its single values.
        const int kopie = wert(amt, QStringLiteral("SELECT ID FROM GSKGEWPARTS WHERE HISTKEY = 77 AND GEWNR = '100' "
                                                   "AND VONSTATION = 0"))
                              .toInt();
        QVERIFY(kopie > 0);
        // The archived GESAMT is the office value from before the import, not the firm's 4.5.
        QVERIFY(qAbs(gesamt(amt, kopie) - 4.5) > 1e-9);
        const QVariantMap beide{{QStringLiteral("A"), l.ersetzt}, {QStringLiteral("K"), kopie}};
        // Current section: the firm's reduced value count. Archive copy: the count before the
        // deletion, so single values are archived with their section.
        QCOMPARE(wert(amt, QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG WHERE GEWPARTID = :A"), beide).toInt(),
                 l.werteImPaket);
        QCOMPARE(wert(amt, QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG WHERE GEWPARTID = :K"), beide).toInt(),
                 l.werteVorher);
        // Exactly one archived section. Conflict, office-only and untouched sections are not
        // archived.
        QCOMPARE(wert(amt, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY = 77"), beide).toInt(), 1);
        // The import also writes a GSKHISTORY entry with a description under the same key.
        QVERIFY(!wert(amt, QStringLiteral("SELECT BESCHREIBUNG FROM GSKHISTORY WHERE HISTKEY = 77")).isNull());
        // Untouched on both sides: not written at all.
        QCOMPARE(wert(amt, QStringLiteral("SELECT ROWVERSION FROM GSKGEWPARTS WHERE ID = :ID"), {{QStringLiteral("ID"), l.unberuehrt}})
                     .toInt(),
                 l.unberuehrtVersion);
        // The field's photo arrived byte for byte.
        QCOMPARE(wert(amt, QStringLiteral("SELECT OBJECT FROM GSKOBJECT WHERE GEWNR = '700'")).toByteArray(),
                 QByteArray("\xff\xd8\xff\xe0 kein echtes Bild", 22));
    }

    void abgelehntesGewaesserBleibtGanzUnveraendert()
    {
        const Durchlauf &l = m_lauf;
        const LieferPosten *p = posten(l.bericht, QStringLiteral("300"), QStringLiteral("Gewässer"));
        QVERIFY(p);
        QVERIFY2(p->grund.contains(QStringLiteral("außerhalb des Katalogs")), qPrintable(p->grund));
        TRAVODB_DataModule amtModul;
        Database &amt = amtModul.datenbank();
        amt.attach(l.amt, LoopbackServer::user(), LoopbackServer::password());
        // The good change next to the broken value did not come in either.
        QVERIFY(qAbs(gesamt(amt, l.kaputt) - 1.25) > 1e-9);
        // No row anywhere with the unknown entry, so none of water body 300's single values came
        // in either.
        QCOMPARE(wert(amt, QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG WHERE TEMPLATEID = 999999")).toInt(), 0);
    }

    void zweitesEinspielenAendertNichts()
    {
        const Durchlauf &l = m_lauf;
        TRAVODB_DataModule amtModul;
        Database &amt = amtModul.datenbank();
        amt.attach(l.amt, LoopbackServer::user(), LoopbackServer::password());
        TRAVODB_DataModule paketModul;
        Database &paket = paketModul.datenbank();
        paket.attach(l.lieferung, TestDatabase::user(), TestDatabase::password());
        // Hash of the office state after the first import, including the protocol count and the
        // generator.
        const QByteArray vorher = inhalt(amt);
        EinspielOptionen optionen;
        optionen.archivSichern = 77;
        const LieferBericht zweiter = Einspielung(amtModul, paketModul).einspielen(optionen).wert();
        QVERIFY2(zweiter.abgelehnt.isEmpty(), qPrintable(zweiter.abgelehnt));
        // New and replaced rows of the first import now equal the office, so they fall under
        // "schon eingespielt" and "beide gleich geändert" in einordnen.
        QCOMPARE(zweiter.anzahl(LieferAktion::Neu), 0);
        QCOMPARE(zweiter.anzahl(LieferAktion::Ersetzt), 0);
        // The conflict is reported again, because the office still holds 1.5 against the package's
        // value.
        QCOMPARE(zweiter.anzahl(LieferAktion::Konflikt), l.bericht.anzahl(LieferAktion::Konflikt));
        // An equal hash means nothing was written: no row, no archive copy, no protocol entry and
        // no drawn id.
        QCOMPARE(inhalt(amt), vorher);
    }

    // The command's report names the conflict and the changes, not every
    // row left unchanged; --alle lists those too.
    void berichtNurKonflikteUndAenderungen_data()
    {
        QTest::addColumn<bool>("alle");
        QTest::newRow("Vorgabe") << false;
        QTest::newRow("--alle") << true;
    }

    void berichtNurKonflikteUndAenderungen()
    {
        QFETCH(bool, alle);
        const Durchlauf &l = m_lauf;
        // Runs the import command against the office copy of the road, which already holds the
        // first import.
        QStringList args{QStringLiteral("einspielen"), l.amt, l.lieferung};
        if (alle)
            args << QStringLiteral("--alle");
        const ToolRun::Result r =
            ToolRun::fluvdb(args, ToolRun::anmeldung(LoopbackServer::user(), LoopbackServer::password()), 120000);
        // Exit code 1 goes with this run, where a conflict remains. befehle expects 0 for an
        // import without conflicts, and fremderCodeImPaket expects 2 for a refused package.
        QVERIFY2(r.exitCode == 1, qPrintable(ToolRun::beschreiben(r)));
        // The output names the conflict section by id and shows the difference as in the report.
        QVERIFY2(r.ausgabe.contains(QStringLiteral("Abschnitt %1 (").arg(l.konflikt)) && r.ausgabe.contains(QStringLiteral("GESAMT: 1,500 → 3,751")),
                 qPrintable(r.ausgabe));
        QVERIFY2(r.ausgabe.contains(QStringLiteral(", 1 Konflikt, ")), qPrintable(r.ausgabe));
        // Lines for unchanged rows appear only with --alle. Otherwise a note says they were left
        // out.
        QCOMPARE(r.ausgabe.contains(QStringLiteral(": unverändert – ")), alle);
        QCOMPARE(r.ausgabe.contains(QStringLiteral("unveränderte Einträge nicht aufgeführt")), !alle);
    }

    // Refusals of the whole package: nothing in the office changes.
    void paketAbgelehnt_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("anderer Katalog") << "katalog" << "anderen Parameterkatalog";
        QTest::newRow("Leser darf nicht einspielen") << "leser" << "Verwaltungsrechte";
    }

    void paketAbgelehnt()
    {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        // Each row gets its own office copy, so the refusal is checked against an untouched
        // database.
        const QString ort = amtKopie();
        QVERIFY(!ort.isEmpty());
        const QString datei = paketDatei(QStringLiteral("abgelehnt"));
        aabachAusgeben(ort, datei);
        TRAVODB_DataModule paketModul;
        Database &paket = paketModul.datenbank();
        paket.attach(datei, TestDatabase::user(), TestDatabase::password());
        // A change the firm made, so that an accepted package would write.
        gesamtSetzen(paket, wert(paket, QStringLiteral("SELECT MIN(ID) FROM GSKGEWPARTS")).toInt(), 4.75);
        // Adds text to the description of the first catalogue entry in the package, so its
        // catalogue differs from the office's.
        if (fall == QLatin1String("katalog"))
            ausfuehren(paket, QStringLiteral("UPDATE GSKTEMPLATE SET BESCHREIBUNG = BESCHREIBUNG || ' (Land)' "
                                             "WHERE UNIQUEID = (SELECT MIN(UNIQUEID) FROM GSKTEMPLATE)"));
        TRAVODB_DataModule amtModul;
        Database &amt = amtModul.datenbank();
        Database::Options optionen;
        if (fall == QLatin1String("leser")) {
            optionen.rolle = Zugriffsrechte::rolle(RechteStufe::Lesen);
            // Attaches as LESER with the read-level role granted in initTestCase. The import must
            // refuse for lack of administration rights.
            amt.attach(ort, QStringLiteral("LESER"), kPasswort, optionen);
        } else {
            amt.attach(ort, LoopbackServer::user(), LoopbackServer::password());
        }
        // Read as the administrator: a reader may not even look at the key generator.
        Database verwalter;
        verwalter.attach(ort, LoopbackServer::user(), LoopbackServer::password());
        const QByteArray vorher = inhalt(verwalter);
        // Default options, with no archive key.
        const LieferBericht bericht = Einspielung(amtModul, paketModul).einspielen({}).wert();
        QVERIFY2(bericht.abgelehnt.contains(meldung), qPrintable(bericht.abgelehnt));
        // The package is refused before any row is compared, so the report has no entries.
        QVERIFY(bericht.posten.empty());
        QCOMPARE(inhalt(verwalter), vorher);
    }

    // A package is a file from outside: code planted in it, of whatever kind,
    // never runs when the office opens it, and such a package is refused
    // unread. The planted code writes into the office database through the
    // embedded engine, as a crafted package would; the office is an
    // embedded file here so that one process reaches both.
    void fremderCodeImPaket_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("probe");  // runs the code on an ordinary connection (empty: connect and transactions do)
        QTest::addColumn<bool>("lebendig");  // the probe shows the code writing into the office
        QTest::addColumn<QString>("meldung");
        // The planted statement sets the name of water body 100 in the office to 'fremd' through a
        // separate connection. Doubled quotes escape the inner SQL string. Its %1 survives the
        // first arg calls, because arg does not rescan inserted text, and is filled with the
        // office path when the code is planted.
        const QString es = QStringLiteral("EXECUTE STATEMENT 'UPDATE GSKGEWAESSER SET GEWNAME = ''fremd'' "
                                          "WHERE GEWNR = ''100''' WITH AUTONOMOUS TRANSACTION "
                                          "ON EXTERNAL '%1' AS USER 'SYSDBA' PASSWORD 'x';");
        // Five database-level triggers. They need no probe statement, because the probe's attach,
        // commit, rollback and detach fire them.
        for (const char *art : {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT", "TRANSACTION ROLLBACK"})
            QTest::newRow(art) << QStringLiteral("CREATE TRIGGER T_FREMD ON %1 AS BEGIN %2 END").arg(QLatin1String(art), es)
                               << QString() << true << "Datenbank-Trigger T_FREMD";
        // Fires on any DDL statement, so the probe creates a sequence.
        QTest::newRow("DDL-Trigger") << QStringLiteral("CREATE TRIGGER T_FREMD BEFORE ANY DDL STATEMENT AS BEGIN %1 END").arg(es)
                                     << QStringLiteral("CREATE SEQUENCE S_PROBE") << true << "Datenbank-Trigger T_FREMD";
        // Replaces the existing ROWVERSION trigger but keeps its increment, so the table still
        // works as usual. The report must name it as changed, not as extra.
        QTest::newRow("Tabellentrigger verändert")
            << QStringLiteral("CREATE OR ALTER TRIGGER GSKGEWPARTS_BU FOR GSKGEWPARTS ACTIVE BEFORE UPDATE POSITION 0 AS "
                              "BEGIN %1 NEW.ROWVERSION = COALESCE(OLD.ROWVERSION, 0) + 1; END").arg(es)
            << QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = GESAMT") << true << "Trigger GSKGEWPARTS_BU (verändert)";
        // An extra trigger on an existing table, set off by the probe's insert.
        QTest::newRow("zusätzlicher Tabellentrigger")
            << QStringLiteral("CREATE TRIGGER T_FREMD FOR GSKDATENSULG ACTIVE BEFORE INSERT POSITION 5 AS BEGIN %1 END").arg(es)
            << QStringLiteral("INSERT INTO GSKDATENSULG (GEWPARTID, TYPID) SELECT MIN(ID), 110 FROM GSKGEWPARTS") << true
            << "Trigger T_FREMD";
        QTest::newRow("Prozedur") << QStringLiteral("CREATE PROCEDURE P_FREMD AS BEGIN %1 END").arg(es)
                                  << QStringLiteral("EXECUTE PROCEDURE P_FREMD") << true << "Prozedur P_FREMD";
        QTest::newRow("Funktion") << QStringLiteral("CREATE FUNCTION F_FREMD RETURNS INTEGER AS BEGIN %1 RETURN 1; END").arg(es)
                                  << QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN I = F_FREMD(); END") << true << "Funktion F_FREMD";
        // Declares an external function that writes nothing (lebendig false). The package must be
        // refused for it all the same.
        QTest::newRow("externe Funktion")
            << QStringLiteral("DECLARE EXTERNAL FUNCTION F_EXTERN DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
                              "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'")
            << QString() << false << "externe Funktion F_EXTERN";
        // A plain read-only view is refused too. Refusal goes by the kind of object, not by what
        // it does.
        QTest::newRow("Sicht") << QStringLiteral("CREATE VIEW V_FREMD AS SELECT GEWNR FROM GSKGEWAESSER") << QString() << false
                               << "Sicht V_FREMD";
    }

    void fremderCodeImPaket()
    {
        QFETCH(QString, code);
        QFETCH(QString, probe);
        QFETCH(bool, lebendig);
        QFETCH(QString, meldung);
        // The office is an embedded copy here, so the planted code and the test reach it from one
        // process.
        const QString amtOrt = TestDatabase::freshCopy();
        {
            auto dm = TestDatabase::connected(amtOrt);
            DemoDaten::gewaesserErzeugen(*dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 3, 100}, 3);
        }
        // Raised by hand, since no amtKopie is made, so the package name does not collide with an
        // earlier case.
        ++m_fall;
        const QString datei = paketDatei(QStringLiteral("fremd"));
        {
            TRAVODB_DataModule amtModul;
            Database &amt = amtModul.datenbank();
            amt.attach(amtOrt, TestDatabase::user(), TestDatabase::password());
            PaketOptionen optionen;
            // A hand-out without gewNrs, taken from this embedded office.
            optionen.ausgabe = true;
            paketErzeugen(amtModul, datei, optionen);
        }
        {
            TRAVODB_DataModule paketModul;
            Database &paket = paketModul.datenbank();
            paket.attach(datei, TestDatabase::user(), TestDatabase::password());
            // Plants the row's code in the package, with the office path filled into the EXECUTE
            // STATEMENT.
            paket.executeImmediate(code.arg(amtOrt));
        }
        // Opens a new connection on each call, so it reads what is committed in the office at that
        // moment.
        const auto gewName = [&] {
            TRAVODB_DataModule amtModul;
            Database &amt = amtModul.datenbank();
            amt.attach(amtOrt, TestDatabase::user(), TestDatabase::password());
            return wert(amt, QStringLiteral("SELECT GEWNAME FROM GSKGEWAESSER WHERE GEWNR = '100'")).toString();
        };
        // The planted code is live: an ordinary connection runs it.
        {
            Database roh;
            try {
                // Attach, the two transactions and detach set off each kind of database trigger.
                // The probe covers the others.
                roh.attach(datei, TestDatabase::user(), TestDatabase::password());
                roh.startTransaction();
                if (!probe.isEmpty())
                    ausfuehren(roh, probe);
                roh.commit();
                roh.startTransaction();
                roh.rollback();
                roh.detach();
            } catch (const DbError &e) {
                // Whatever the code does to the package's own work, the office shows it.
                qWarning("%s", qPrintable(e.message()));
            }
        }
        // The live rows must have renamed the water body through the planted code. External
        // function and view must not have.
        QCOMPARE(gewName() == QLatin1String("fremd"), lebendig);
        QByteArray vorher;
        {
            TRAVODB_DataModule amtModul;
            Database &amt = amtModul.datenbank();
            amt.attach(amtOrt, TestDatabase::user(), TestDatabase::password());
            // Resets the name so that the hash before the import reflects a clean state.
            ausfuehren(amt, QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = 'Aabach' WHERE GEWNR = '100'"));
            vorher = inhalt(amt);
        }

        // The office imports the package: refused unread, nothing ran.
        const ToolRun::Result r = ToolRun::fluvdb({QStringLiteral("einspielen"), amtOrt, datei}, {}, 120000);
        // Exit code 2 together with "nicht eingespielt" means the package was refused without
        // being imported.
        QVERIFY2(r.exitCode == 2, qPrintable(ToolRun::beschreiben(r)));
        QVERIFY2(r.fehler.contains(meldung) && r.fehler.contains(QStringLiteral("nicht eingespielt")),
                 qPrintable(ToolRun::beschreiben(r)));
        {
            TRAVODB_DataModule amtModul;
            Database &amt = amtModul.datenbank();
            amt.attach(amtOrt, TestDatabase::user(), TestDatabase::password());
            // Nothing changed, which rules out a connect or transaction trigger firing while the
            // tool opened the package.
            QCOMPARE(inhalt(amt), vorher);
        }
        QCOMPARE(gewName(), QStringLiteral("Aabach"));

        // The same through the call every import makes; its own reading of
        // the metadata runs no transaction trigger either.
        TRAVODB_DataModule paketModul;
        Database &paket = paketModul.datenbank();
        try {
            // Must throw a DbError naming the object. Reaching the next line fails the case.
            Lieferpaket::paketOeffnen(paket, datei);
            QFAIL("a package with foreign code was opened");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(meldung), qPrintable(e.message()));
        }
        // The refusal must not leave the package attached.
        QVERIFY(!paket.isConnected());
        QCOMPARE(gewName(), QStringLiteral("Aabach"));
    }

    // What is no package file is refused with a German reason before the
    // engine sees it, or with one around the engine's text.
    void keinePaketdatei_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("leere Datei") << "leer" << "ist leer";
        QTest::newRow("symbolischer Link auf ein Paket") << "link" << "symbolischer Link";
        QTest::newRow("FIFO") << "fifo" << "keine gewöhnliche Datei";
        QTest::newRow("Verzeichnis") << "verzeichnis" << "keine gewöhnliche Datei";
        QTest::newRow("keine Datenbank") << "text" << "lässt sich nicht als fluv-Paket öffnen";
        QTest::newRow("Server") << "server" << "kein Ort auf einem Server";
    }

    void keinePaketdatei()
    {
        QFETCH(QString, art);
        QFETCH(QString, meldung);
        const QDir dir(TestDatabase::workDirectory());
        // One path per kind. A file or directory left from an earlier run is removed first, so the
        // kind is created fresh.
        QString datei = dir.filePath(QStringLiteral("keinpaket-%1").arg(art));
        QFile::remove(datei);
        QDir(datei).removeRecursively();
        if (art == QLatin1String("leer")) {
            // Opening for writing creates a file of zero bytes.
            QFile f(datei);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (art == QLatin1String("link")) {
            // The link points to a real hand-out package, so the refusal is for the link itself
            // and not for the content.
            const QString ziel = paketDatei(QStringLiteral("linkziel"));
            aabachAusgeben(amtKopie(), ziel);
            QVERIFY(QFile::link(ziel, datei));
        } else if (art == QLatin1String("fifo")) {
            // Opening a FIFO for reading waits for a writer, so the refusal has to come from the
            // file type.
            QVERIFY(::mkfifo(QFile::encodeName(datei).constData(), 0600) == 0);
        } else if (art == QLatin1String("verzeichnis")) {
            QVERIFY(dir.mkdir(QFileInfo(datei).fileName()));
        } else if (art == QLatin1String("text")) {
            QFile f(datei);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 20000 bytes that are no database. The message wraps the engine's own text.
            f.write(QByteArray(20000, 'x'));
        } else {
            // A host-prefixed location, which names a file on a server instead of a local file.
            datei = QStringLiteral("localhost:/tmp/paket.fdb");
        }
        TRAVODB_DataModule paketModul;
        Database &paket = paketModul.datenbank();
        try {
            Lieferpaket::paketOeffnen(paket, datei);
            QFAIL("not a package, but opened");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(meldung), qPrintable(e.message()));
        }
        QVERIFY(!paket.isConnected());
    }

    // The commands end to end: hand-out from the server, import of the
    // unchanged lot with a workbook report.
    void befehle()
    {
        // Path of the command-line tool. The case fails without it.
        const QString tool = qEnvironmentVariable("FLUVDB_TOOL");
        QVERIFY(!tool.isEmpty());
        const QString ort = amtKopie();
        const QString datei = paketDatei(QStringLiteral("befehl"));
        const QString bericht = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("bericht.xlsx"));
        QFile::remove(bericht);
        // Runs the tool with the server login and returns its exit code. It optionally collects
        // standard output and error together for messages.
        const auto fluvdb = [&](const QStringList &args, QString *ausgabe = nullptr) {
            const ToolRun::Result r =
                ToolRun::run(tool, args, ToolRun::anmeldung(LoopbackServer::user(), LoopbackServer::password()), 120000);
            if (ausgabe)
                *ausgabe = r.ausgabe + r.fehler;
            return r.exitCode;
        };
        QString text;
        // Exit code 2 with no --gewnr.
        QCOMPARE(fluvdb({QStringLiteral("ausgeben"), ort, datei}, &text), 2);  // --gewnr is required
        QCOMPARE(fluvdb({QStringLiteral("ausgeben"), ort, datei, QStringLiteral("--gewnr"), QStringLiteral("100")}, &text), 0);
        QVERIFY2(QFile::exists(datei), qPrintable(text));
        // A package is never overwritten.
        QCOMPARE(fluvdb({QStringLiteral("ausgeben"), ort, datei, QStringLiteral("--gewnr"), QStringLiteral("300")}, &text), 2);
        QVERIFY2(text.contains(QLatin1String("gibt es bereits")), qPrintable(text));
        // Imports the lot unchanged into the office it came from. The summary must count nothing
        // new and nothing replaced, and exit code 0 follows.
        QCOMPARE(fluvdb({QStringLiteral("einspielen"), ort, datei, QStringLiteral("--bericht"), bericht}, &text), 0);
        QVERIFY2(text.contains(QLatin1String("0 neu, 0 ersetzt")), qPrintable(text));
        QFile mappe(bericht);
        QVERIFY(mappe.open(QIODevice::ReadOnly));
        // An xlsx workbook is a zip archive, and zip files begin with "PK".
        QVERIFY(mappe.read(2) == "PK");
    }
};

// Builds the application object and runs every private slot in declaration order, initTestCase
// first.
QTEST_MAIN(TestLieferung)
#include "tst_lieferung.moc"
