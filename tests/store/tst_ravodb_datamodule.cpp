/*
 * Exercises the data module's writes and reads against a fresh copy of the test database for each
 * case. The cases cover renumbering and deleting water bodies, copying and replacing single
 * values, archive keys, the section header round trip, the column order of the section lists,
 * stored demo results, and a list save that fails half-way. The Fixture builds water bodies,
 * sections, values and objects through the module itself. fehlerBei plants a trigger that makes
 * the database refuse chosen writes, so failure paths can be checked for rollback. Counts are read
 * with bound parameters, so numbers with quotes, semicolons or umlauts are compared exactly as
 * stored. Most cases end by checking that no transaction was left open.
 */
#include "core/assessment/abschnittauswertung.h"
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/messageservice.h"
#include "core/store/demodaten.h"
#include "core/store/fotoabfrage.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QtTest>
#include <memory>

namespace {

// A data module on a fresh database, with the few writes the cases need.
// One of the two lists of a version's sections, named as the test rows name them.
Ergebnis<Tabelle> liste(TRAVODB_DataModule &dm, const QString &welche, const QString &gewNr, int archiv)
{
    // "Uebersicht" selects the overview. Any other name, such as the rows' "Abschnittsliste",
    // reads the section list.
    return welche == QLatin1String("Uebersicht") ? dm.UebersichtLesen(gewNr, archiv) : dm.AbschnittListeLesen(gewNr, archiv);
}

// Each instance connects its own data module to a fresh database copy, so every case starts
// without water bodies of its own.
class Fixture
{
public:
    Fixture()
    {
        TestDatabase::connect(dm, TestDatabase::freshCopy());
    }

    Database &db() { return dm.datenbank(); }

    // Creates the water body with name "Bach <nr>" and end station 1000. A refusal is recorded by
    // QVERIFY2, which returns only from this helper, so the calling test goes on.
    void gewaesser(const QString &nr)
    {
        typGsgkAbschnittStruc rec;
        rec.GewNr = nr;
        rec.GewName = QStringLiteral("Bach ") + nr;
        rec.GewBis = 1000;
        const Ergebnis<void> angelegt = dm.GewaesserAnlegen(rec);
        QVERIFY2(angelegt, qPrintable(angelegt.text()));
    }

    // histKey < 0: current data.
    int abschnitt(const QString &nr, int von, int histKey = -1)
    {
        typGsgkAbschnittStruc rec;
        rec.GewNr = nr;
        // A failed id request gives -1, and the creation below then reports the error.
        rec.AbschnittId = dm.NeueAbschnittId().wertOder(-1);
        rec.AbschnittVon = von;
        rec.AbschnittBis = von + 100;
        // A value-returning helper cannot use QVERIFY, so a failed creation throws DbError
        // instead.
        if (const Ergebnis<void> angelegt = dm.AbschnittAnlegen(rec); !angelegt)
            throw DbError(angelegt.text());
        if (histKey >= 0)
            exec(QStringLiteral("UPDATE GSKGEWPARTS SET HISTKEY = %1 WHERE ID = %2").arg(histKey).arg(rec.AbschnittId));
        return rec.AbschnittId;
    }

    void wert(int id, int typ, int templ, int l, int m, int r)
    {
        // Fields follow werte's column order: section, type, template, left, middle, right, and a
        // final 0.
        QVERIFY(dm.SulgEinfuegen({id, typ, templ, l, m, r, 0}));
    }

    void objekt(const QString &nr, int station)
    {
        // Stores a photo object at the given station, with a few placeholder bytes as the image.
        QVERIFY(FotoAbfrage(dm).ObjektEinfuegen(nr, station, QStringLiteral("foto.png"), QByteArray("bild"), 0, QString(), QDate()));
    }

    // Statement text is passed through as written. The callers only build it from numbers and
    // fixed text.
    void exec(const QString &sql) { SqlQuery(db(), sql).execute(); }

    int anzahl(const QString &table, const QString &where, const QVariant &param)
    {
        // Table and condition are spliced into the text, while the value is bound as :P. This
        // keeps quotes in water body numbers out of the SQL.
        SqlQuery q(db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
        q.setParam(QStringLiteral("P"), param);
        return q.open().value(0, 0).toInt();
    }

    // The stored single values of a section, "TYPID/TEMPLATEID/L/M/R/KEINEDATEN", sorted.
    QStringList werte(int id, int typ = 0)
    {
        // A :TYP of 0 matches every type.
        SqlQuery q(db(), QStringLiteral("SELECT TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R, KEINEDATEN FROM GSKDATENSULG "
                                        "WHERE GEWPARTID = :ID AND (:TYP = 0 OR TYPID = :TYP)"));
        q.setParam(QStringLiteral("ID"), id);
        q.setParam(QStringLiteral("TYP"), typ);
        const DataSet rows = q.open();
        QStringList result;
        for (const DataSet::Row &r : rows.rows()) {
            QStringList felder;
            for (const QVariant &v : r)
                felder << (v.isNull() ? QStringLiteral("-") : v.toString());
            result << felder.join(QLatin1Char('/'));
        }
        // Sorting makes comparisons independent of the order in which the database returns rows.
        result.sort();
        return result;
    }

    // Makes the database refuse a write of table for rows matching condition
    // (over NEW or OLD), the way a constraint or a lost connection would.
    void fehlerBei(const QString &table, const QString &when, const QString &condition)
    {
        // The counter gives each call its own exception and trigger name, so one fixture can plant
        // several refusals.
        static int n = 0;
        ++n;
        exec(QStringLiteral("CREATE EXCEPTION E_TEST%1 'Schreibfehler im Test'").arg(n));
        // A BEFORE trigger raises the exception whenever the condition over NEW or OLD holds. The
        // statement fails without writing that row.
        exec(QStringLiteral("CREATE TRIGGER T_TEST%1 FOR %2 ACTIVE BEFORE %3 POSITION 20 AS "
                            "BEGIN IF (%4) THEN EXCEPTION E_TEST%1; END")
                 .arg(n)
                 .arg(table, when, condition));
    }

    TRAVODB_DataModule dm;
};

// Builds a string of n copies of c, used for the 50-character numbers.
QString zeichen(QChar c, int n) { return QString(n, c); }

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedMessageService> m_messages;
    // Keeps the scripted service installed for the current test. It points at m_messages, so
    // cleanup drops it first.
    std::unique_ptr<ScopedMessageService> m_installed;

private Q_SLOTS:
    // Runs before each test function, so every test gets a fresh scripted message service.
    void init()
    {
        m_messages = std::make_unique<ScriptedMessageService>();
        m_installed = std::make_unique<ScopedMessageService>(m_messages.get());
    }
    // Uninstalls before destroying the service it refers to.
    void cleanup()
    {
        m_installed.reset();
        m_messages.reset();
    }

    // Renumbering moves the water body, its sections (current and archived)
    // and its objects; the numbers reach the database as they are. What the
    // question accepts is tst_bearbeitung's renumberingQuestion.
    void gewaesserNummerAendern_data()
    {
        // Old water body number.
        QTest::addColumn<QString>("alt");
        // New water body number.
        QTest::addColumn<QString>("neu");
        QTest::newRow("apostrophes") << "2734'1" << "2734'2";
        // The new number contains a complete SQL statement. If it were spliced into a query,
        // GSKOBJECT would lose rows, and the object count below would fail.
        QTest::newRow("quotes and semicolons") << "A\"1;2" << "B'; DELETE FROM GSKOBJECT; --";
        QTest::newRow("umlauts") << "Mühlbach-ä" << "Öße'1";
        // The leading blank is kept, so " 12" and "12" are different numbers.
        QTest::newRow("old number with leading blank") << " 12" << "12";
        // Only the case differs, so the rename must not treat the two as the same number.
        QTest::newRow("comparison is case-sensitive") << "a7" << "A7";
        QTest::newRow("50 characters") << "4711" << zeichen(u'x', 50);
        QTest::newRow("50 umlauts") << "4711" << zeichen(u'ä', 50);
    }
    void gewaesserNummerAendern()
    {
        QFETCH(QString, alt);
        QFETCH(QString, neu);
        Fixture f;
        // One current section, one section archived under 2006, and one object, which together
        // cover all three tables the rename must move.
        f.gewaesser(alt);
        f.abschnitt(alt, 0);
        f.abschnitt(alt, 100, 2006);
        f.objekt(alt, 50);
        // The neighbour 2734 is a prefix of the first row's numbers. Its section must stay where
        // it is.
        f.gewaesser(QStringLiteral("2734"));
        f.abschnitt(QStringLiteral("2734"), 0);

        QVERIFY(f.dm.GewaesserUmbenennen(alt, neu));

        const QString cond = QStringLiteral("GEWNR = :P");
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWAESSER"), cond, neu), 1);
        // Both the current and the archived section moved.
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), cond, neu), 2);
        QCOMPARE(f.anzahl(QStringLiteral("GSKOBJECT"), cond, neu), 1);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWAESSER"), cond, alt), 0);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), cond, alt), 0);
        QCOMPARE(f.anzahl(QStringLiteral("GSKOBJECT"), cond, alt), 0);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), cond, QStringLiteral("2734")), 1);
        QVERIFY(!f.db().inTransaction());
    }

    // A renumbering that fails in its last table leaves all three as they were.
    void gewaesserNummerAendernAtomar_data()
    {
        QTest::addColumn<QString>("neu");
        QTest::addColumn<bool>("objekteScheitern");
        // Objects are updated last in the rename. The planted trigger refuses every object update,
        // so the earlier tables must be rolled back.
        QTest::newRow("objects refuse the change") << "neu'1" << true;
        // "andere" already exists, so renaming onto it must fail without touching anything.
        QTest::newRow("number already taken") << "andere" << false;
    }
    void gewaesserNummerAendernAtomar()
    {
        QFETCH(QString, neu);
        QFETCH(bool, objekteScheitern);
        Fixture f;
        const QString alt = QStringLiteral("alt'1");
        f.gewaesser(alt);
        f.gewaesser(QStringLiteral("andere"));
        f.abschnitt(alt, 0);
        f.objekt(alt, 10);
        if (objekteScheitern)
            f.fehlerBei(QStringLiteral("GSKOBJECT"), QStringLiteral("UPDATE"), QStringLiteral("1 = 1"));

        // Both rows fail the rename, and afterwards every table still holds the old number.
        QVERIFY(!f.dm.GewaesserUmbenennen(alt, neu));

        const QString cond = QStringLiteral("GEWNR = :P");
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWAESSER"), cond, alt), 1);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), cond, alt), 1);
        QCOMPARE(f.anzahl(QStringLiteral("GSKOBJECT"), cond, alt), 1);
        QVERIFY(!f.db().inTransaction());
    }

    // A water body without sections and objects goes; a neighbour with a
    // similar number keeps its row, sections and objects, and does not block.
    void gewaesserEntfernen_data()
    {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("nachbar");
        // Each neighbour number is close to the deleted one (a prefix, an unescaped variant or a
        // trimmed variant). A careless comparison would delete or count it.
        QTest::newRow("apostrophe") << "2734'1" << "2734";
        QTest::newRow("doubled apostrophe") << "a''b" << "a'b";
        QTest::newRow("quote and semicolon") << "x\";y" << "x";
        QTest::newRow("leading blank") << " 12" << "12";
        QTest::newRow("umlauts") << "Ä'ö" << "Ä";
    }
    void gewaesserEntfernen()
    {
        QFETCH(QString, nummer);
        QFETCH(QString, nachbar);
        Fixture f;
        // The neighbour gets a current and an archived section and an object. Any of these on the
        // wrong water body would block the delete.
        f.gewaesser(nummer);
        f.gewaesser(nachbar);
        f.abschnitt(nachbar, 0);
        f.abschnitt(nachbar, 100, 2006);
        f.objekt(nachbar, 10);

        // The check must pass before the delete is tried, and its text is printed if it does not.
        const Ergebnis<void> loeschbar = f.dm.GewaesserLoeschbar(nummer);
        QVERIFY2(loeschbar, qPrintable(loeschbar.text()));
        QVERIFY(f.dm.GewaesserEntfernen(nummer));

        const QString cond = QStringLiteral("GEWNR = :P");
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWAESSER"), cond, nummer), 0);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWAESSER"), cond, nachbar), 1);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), cond, nachbar), 2);
        QCOMPARE(f.anzahl(QStringLiteral("GSKOBJECT"), cond, nachbar), 1);
        // The neighbour itself can still not be deleted, because of its own sections and object.
        QVERIFY(!f.dm.GewaesserLoeschbar(nachbar));
        QVERIFY(!f.db().inTransaction());
    }

    // Whatever still refers to a water body (sections of the current data or
    // of any archive, photos and other objects) keeps it, whichever version
    // the window shows.
    void gewaesserEntfernenVerweigert_data()
    {
        QTest::addColumn<QString>("nummer");
        // "-" leaves the section as current data; any other entry is written as its HISTKEY.
        QTest::addColumn<QStringList>("schluessel"); // one section per entry: "-" = no key, else HISTKEY
        QTest::addColumn<int>("objekte");
        QTest::addColumn<QString>("meldung");
        // The current data is empty, yet 35 archived sections still hold the water body. The
        // message splits the count into current and archived sections.
        QTest::newRow("35 archived sections, empty current data")
            << "4711" << (QStringList(20, QStringLiteral("2006")) + QStringList(15, QStringLiteral("2007"))) << 0
            << "Das Gewässer 4711 hat noch 35 Abschnitte (aktuelle Daten: 0, Archive: 35) und kann nicht gelöscht "
               "werden. Bitte zuerst die Abschnitte löschen.";
        QTest::newRow("one current section")
            << "4711" << QStringList{"-"} << 0
            << "Das Gewässer 4711 hat noch 1 Abschnitt (aktuelle Daten: 1, Archive: 0) und kann nicht gelöscht "
               "werden. Bitte zuerst den Abschnitt löschen.";
        // Sections stored with key -1 are counted as current data.
        QTest::newRow("current data stored with key -1")
            << "4711" << QStringList{"-1", "-1"} << 0
            << "Das Gewässer 4711 hat noch 2 Abschnitte (aktuelle Daten: 2, Archive: 0) und kann nicht gelöscht "
               "werden. Bitte zuerst die Abschnitte löschen.";
        // Key 0 counts as an archive, not as current data.
        QTest::newRow("archive key 0")
            << "4711" << QStringList{"0"} << 0
            << "Das Gewässer 4711 hat noch 1 Abschnitt (aktuelle Daten: 0, Archive: 1) und kann nicht gelöscht "
               "werden. Bitte zuerst den Abschnitt löschen.";
        // With objects only, the message names just the objects. The singular form in the next row
        // changes both the noun and the article.
        QTest::newRow("objects only")
            << "4711" << QStringList{} << 2
            << "Das Gewässer 4711 hat noch 2 Objekte und kann nicht gelöscht werden. Bitte zuerst die Objekte löschen.";
        QTest::newRow("one object")
            << "4711" << QStringList{} << 1
            << "Das Gewässer 4711 hat noch 1 Objekt und kann nicht gelöscht werden. Bitte zuerst das Objekt löschen.";
        QTest::newRow("sections of both kinds and objects")
            << "Mühl'bach" << QStringList{"-", "2006", "2007"} << 2
            << "Das Gewässer Mühl'bach hat noch 3 Abschnitte (aktuelle Daten: 1, Archive: 2) und 2 Objekte und kann "
               "nicht gelöscht werden. Bitte zuerst die Abschnitte und die Objekte löschen.";
    }
    void gewaesserEntfernenVerweigert()
    {
        QFETCH(QString, nummer);
        QFETCH(QStringList, schluessel);
        QFETCH(int, objekte);
        QFETCH(QString, meldung);
        Fixture f;
        f.gewaesser(nummer);
        f.gewaesser(QStringLiteral("leer"));
        int von = 0;
        for (const QString &k : schluessel) {
            // Sections start at station 100 and go up in steps of 100. Each one gets one value, so
            // the value count below equals the section count.
            const int id = f.abschnitt(nummer, von += 100);
            f.wert(id, 110, 11002, 0, 2, 0);
            if (k != QLatin1String("-"))
                f.exec(QStringLiteral("UPDATE GSKGEWPARTS SET HISTKEY = %1 WHERE ID = %2").arg(k.toInt()).arg(id));
        }
        for (int i = 0; i < objekte; ++i)
            f.objekt(nummer, 10 * i);

        // The check and the delete refuse with the same kind and the same text.
        const Ergebnis<void> loeschbar = f.dm.GewaesserLoeschbar(nummer);
        QVERIFY(!loeschbar);
        QCOMPARE(loeschbar.art(), FehlerArt::Abgelehnt);
        QCOMPARE(loeschbar.text(), meldung);
        const Ergebnis<void> entfernt = f.dm.GewaesserEntfernen(nummer);
        QVERIFY(!entfernt);
        QCOMPARE(entfernt.art(), FehlerArt::Abgelehnt);
        QCOMPARE(entfernt.text(), meldung);

        const QString cond = QStringLiteral("GEWNR = :P");
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWAESSER"), cond, nummer), 1);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), cond, nummer), int(schluessel.size()));
        // The values of the refused water body's sections are all still present.
        QCOMPARE(f.anzahl(QStringLiteral("GSKDATENSULG"), QStringLiteral("GEWPARTID IN (SELECT ID FROM GSKGEWPARTS "
                                                                         "WHERE GEWNR = :P)"),
                          nummer),
                 int(schluessel.size()));
        QCOMPARE(f.anzahl(QStringLiteral("GSKOBJECT"), cond, nummer), objekte);
        QVERIFY(!f.db().inTransaction());
        // The water body next to it is not held up.
        QVERIFY(f.dm.GewaesserLoeschbar(QStringLiteral("leer")));
        QVERIFY(f.dm.GewaesserEntfernen(QStringLiteral("leer")));
    }

    // Any client, not only the program: a plain DELETE is refused by the
    // database itself while sections or objects refer to the water body.
    void gewaesserLoeschenDurchDatenbank_data()
    {
        // One section per entry, with "-" for current data and anything else written as HISTKEY.
        QTest::addColumn<QStringList>("schluessel"); // as above
        QTest::addColumn<int>("objekte");
        QTest::addColumn<bool>("geloescht");
        QTest::newRow("archived sections") << QStringList{"2006", "2006"} << 0 << false;
        QTest::newRow("current section") << QStringList{"-"} << 0 << false;
        QTest::newRow("objects") << QStringList{} << 3 << false;
        QTest::newRow("nothing refers to it") << QStringList{} << 0 << true;
    }
    void gewaesserLoeschenDurchDatenbank()
    {
        QFETCH(QStringList, schluessel);
        QFETCH(int, objekte);
        QFETCH(bool, geloescht);
        Fixture f;
        const QString nr = QStringLiteral("27'1");
        f.gewaesser(nr);
        int von = 0;
        for (const QString &k : schluessel) {
            const int id = f.abschnitt(nr, von += 100);
            f.wert(id, 110, 11002, 0, 2, 0);
            if (k != QLatin1String("-"))
                f.exec(QStringLiteral("UPDATE GSKGEWPARTS SET HISTKEY = %1 WHERE ID = %2").arg(k.toInt()).arg(id));
        }
        for (int i = 0; i < objekte; ++i)
            f.objekt(nr, i);

        // A second connection through the plain database layer, bypassing the data module's own
        // checks.
        Database andererClient;
        andererClient.attach(f.dm.DatabaseName, TestDatabase::user(), TestDatabase::password());
        SqlQuery loeschen(andererClient, QStringLiteral("DELETE FROM GSKGEWAESSER WHERE GEWNR = :GEWNR"));
        loeschen.setParam(QStringLiteral("GEWNR"), nr);
        if (geloescht) {
            // With nothing referring to the water body, the plain DELETE removes exactly one row.
            QCOMPARE(loeschen.execute(), 1);
        } else {
            try {
                loeschen.execute();
                QFAIL("the database deleted a water body that sections or objects refer to");
            } catch (const DbError &e) {
                // The database's refusal names the section count (current and archived together)
                // and the object count.
                QVERIFY2(e.message().contains(QStringLiteral("Das Gewässer 27'1 kann nicht gelöscht werden, solange "
                                                             "Abschnitte (%1, aktuelle Daten und Archive) oder Objekte "
                                                             "(%2) darauf verweisen.")
                                                  .arg(schluessel.size())
                                                  .arg(objekte)),
                         qPrintable(e.message()));
            }
        }

        // Whatever the outcome, sections, values and objects are never removed by this DELETE.
        const QString cond = QStringLiteral("GEWNR = :P");
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWAESSER"), cond, nr), geloescht ? 0 : 1);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), cond, nr), int(schluessel.size()));
        QCOMPARE(f.anzahl(QStringLiteral("GSKDATENSULG"), QStringLiteral("GEWPARTID IN (SELECT ID FROM GSKGEWPARTS "
                                                                         "WHERE GEWNR = :P)"),
                          nr),
                 int(schluessel.size()));
        QCOMPARE(f.anzahl(QStringLiteral("GSKOBJECT"), cond, nr), objekte);
    }

    // A section that turns up between the program's check and its delete (an
    // other user's, committed in between) is caught by the database; the
    // program passes on the database's own sentence.
    void gewaesserEntfernenNachPruefungBelegt()
    {
        Fixture f;
        const QString nr = QStringLiteral("4711");
        f.gewaesser(nr);
        // Runs before the guard (same position, earlier name).
        f.exec(QStringLiteral("CREATE TRIGGER A_TEST_NEUER_ABSCHNITT FOR GSKGEWAESSER ACTIVE BEFORE DELETE POSITION 0 AS "
                              "BEGIN INSERT INTO GSKGEWPARTS (ID, GEWNR, VONSTATION, BISSTATION) "
                              "VALUES (0, OLD.GEWNR, 0, 100); END"));

        QVERIFY(f.dm.GewaesserLoeschbar(nr));
        // The check passed, but the delete still fails with the database's own sentence.
        const Ergebnis<void> entfernt = f.dm.GewaesserEntfernen(nr);
        QVERIFY(!entfernt);

        QCOMPARE(entfernt.text(), QStringLiteral("Das Gewässer 4711 kann nicht gelöscht werden, solange Abschnitte "
                                                      "(1, aktuelle Daten und Archive) oder Objekte (0) darauf verweisen."));
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWAESSER"), QStringLiteral("GEWNR = :P"), nr), 1);
        // The inserted section disappeared with the failed delete, so nothing of it remains.
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), QStringLiteral("GEWNR = :P"), nr), 0);
        QVERIFY(!f.db().inTransaction());
    }

    // Renumbering by any client in any order keeps sections, their values and
    // objects with their water body.
    void gewaesserNummerDurchDatenbank_data()
    {
        // Tables are updated in this order, and all in one transaction.
        QTest::addColumn<QStringList>("tabellen"); // updated in this order, in one transaction
        QTest::newRow("water body first, as the program does")
            << QStringList{"GSKGEWAESSER", "GSKGEWPARTS", "GSKOBJECT"};
        QTest::newRow("sections and objects first") << QStringList{"GSKGEWPARTS", "GSKOBJECT", "GSKGEWAESSER"};
        // Only the water body row is updated. Sections and objects must follow it anyway.
        QTest::newRow("the water body only") << QStringList{"GSKGEWAESSER"};
    }
    void gewaesserNummerDurchDatenbank()
    {
        QFETCH(QStringList, tabellen);
        Fixture f;
        const QString alt = QStringLiteral("alt'1");
        const QString neu = QStringLiteral("neu'1");
        f.gewaesser(alt);
        f.gewaesser(QStringLiteral("andere"));
        const int aktuell = f.abschnitt(alt, 0);
        const int archiviert = f.abschnitt(alt, 100, 2006);
        f.wert(aktuell, 110, 11002, 0, 2, 0);
        f.wert(archiviert, 110, 11004, 0, 4, 0);
        f.objekt(alt, 10);
        f.abschnitt(QStringLiteral("andere"), 0);

        Database andererClient;
        andererClient.attach(f.dm.DatabaseName, TestDatabase::user(), TestDatabase::password());
        {
            // Every update runs inside one transaction, committed explicitly before the checks.
            ScopedTransaction t(andererClient);
            for (const QString &tabelle : tabellen) {
                SqlQuery q(andererClient, QStringLiteral("UPDATE %1 SET GEWNR = :NEU WHERE GEWNR = :ALT").arg(tabelle));
                q.setParam(QStringLiteral("NEU"), neu);
                q.setParam(QStringLiteral("ALT"), alt);
                q.execute();
            }
            t.commit();
        }

        const QString cond = QStringLiteral("GEWNR = :P");
        for (const char *tabelle : {"GSKGEWAESSER", "GSKGEWPARTS", "GSKOBJECT"})
            QCOMPARE(f.anzahl(QString::fromLatin1(tabelle), cond, alt), 0);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWAESSER"), cond, neu), 1);
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), cond, neu), 2);
        QCOMPARE(f.anzahl(QStringLiteral("GSKOBJECT"), cond, neu), 1);
        // The values still belong to their sections, both the current and the archived one.
        QCOMPARE(f.werte(aktuell), QStringList{QStringLiteral("110/11002/0/2/0/0")});
        QCOMPARE(f.werte(archiviert), QStringList{QStringLiteral("110/11004/0/4/0/0")});
        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), cond, QStringLiteral("andere")), 1);
        // The renamed water body still holds its sections, so it cannot be deleted.
        QVERIFY(!f.dm.GewaesserLoeschbar(neu));
    }

    void abschnittWerteKopieren_data()
    {
        QTest::addColumn<bool>("quelleHatWerte");
        QTest::addColumn<bool>("zielHatWerte");
        // When set, a trigger refuses the target's type-120 row, which is the second row copied.
        QTest::addColumn<bool>("scheitert"); // the database refuses the second copied row
        QTest::newRow("onto a section with values") << true << true << false;
        QTest::newRow("onto an empty section") << true << false << false;
        QTest::newRow("from an empty section empties the target") << false << true << false;
        QTest::newRow("failure leaves the target as it was") << true << true << true;
    }
    void abschnittWerteKopieren()
    {
        QFETCH(bool, quelleHatWerte);
        QFETCH(bool, zielHatWerte);
        QFETCH(bool, scheitert);
        Fixture f;
        f.gewaesser(QStringLiteral("1"));
        const int quelle = f.abschnitt(QStringLiteral("1"), 0);
        const int ziel = f.abschnitt(QStringLiteral("1"), 100);
        // A third section with its own value must come through every case unchanged.
        const int dritter = f.abschnitt(QStringLiteral("1"), 200);
        if (quelleHatWerte) {
            f.wert(quelle, 110, 11003, 0, 3, 0);
            f.wert(quelle, 120, 12001, 0, 1, 0);
            f.wert(quelle, 510, 51001, 60, 0, 100);
        }
        if (zielHatWerte) {
            f.wert(ziel, 110, 11007, 0, 7, 0);
            f.wert(ziel, 630, 63002, 5, 0, 5);
        }
        f.wert(dritter, 110, 11001, 0, 1, 0);
        const QStringList quelleVorher = f.werte(quelle);
        const QStringList zielVorher = f.werte(ziel);
        const QStringList dritterVorher = f.werte(dritter);
        // Only inserts into the target with type 120 are refused, so the first copied row gets
        // written before the failure.
        if (scheitert)
            f.fehlerBei(QStringLiteral("GSKDATENSULG"), QStringLiteral("INSERT"),
                        QStringLiteral("NEW.GEWPARTID = %1 AND NEW.TYPID = 120").arg(ziel));

        // ok() must be false exactly when a row was refused.
        QCOMPARE(f.dm.AbschnittWerteKopieren(quelle, ziel).ok(), !scheitert);

        // On success the target holds exactly the source's rows, and its old rows are gone. On
        // failure it keeps its old rows.
        QCOMPARE(f.werte(ziel), scheitert ? zielVorher : quelleVorher);
        QCOMPARE(f.werte(quelle), quelleVorher);
        QCOMPARE(f.werte(dritter), dritterVorher);
        QVERIFY(!f.db().inTransaction());
    }

    void abschnittArchivSetzen_data()
    {
        // Archive key the section starts in, with -1 meaning current data.
        QTest::addColumn<int>("vorher"); // -1: current data
        // Key passed to AbschnittArchivSetzen.
        QTest::addColumn<int>("archiv");
        // HISTKEY expected afterwards, with an invalid QVariant meaning NULL (current data).
        QTest::addColumn<QVariant>("histKey");
        QTest::newRow("-1 makes a section current") << 2006 << -1 << QVariant();
        // Every negative key makes the section current and leaves HISTKEY NULL.
        QTest::newRow("any negative key makes it current") << 2006 << -7 << QVariant();
        QTest::newRow("-1 on a current section") << -1 << -1 << QVariant();
        QTest::newRow("2006 moves it into archive 2006") << -1 << 2006 << QVariant(2006);
        QTest::newRow("from one archive into another") << 2006 << 2007 << QVariant(2007);
        // Key 0 is stored as 0, not as NULL.
        QTest::newRow("0 is a key, not current data") << -1 << 0 << QVariant(0);
    }
    void abschnittArchivSetzen()
    {
        QFETCH(int, vorher);
        QFETCH(int, archiv);
        QFETCH(QVariant, histKey);
        Fixture f;
        f.gewaesser(QStringLiteral("1"));
        const int id = f.abschnitt(QStringLiteral("1"), 0, vorher);
        // A second section in archive 1999 must keep its key.
        const int anderer = f.abschnitt(QStringLiteral("1"), 100, 1999);

        QVERIFY(f.dm.AbschnittArchivSetzen(id, archiv));

        SqlQuery q(f.db(), QStringLiteral("SELECT ID, HISTKEY FROM GSKGEWPARTS ORDER BY ID"));
        const DataSet rows = q.open();
        QCOMPARE(rows.recordCount(), 2);
        QCOMPARE(rows.value(0, 0).toInt(), id);
        // A NULL HISTKEY is expected exactly when the row wants current data.
        QCOMPARE(rows.value(0, 1).isNull(), !histKey.isValid());
        if (histKey.isValid())
            QCOMPARE(rows.value(0, 1).toInt(), histKey.toInt());
        QCOMPARE(rows.value(1, 0).toInt(), anderer);
        QCOMPARE(rows.value(1, 1).toInt(), 1999);
    }

    // The editing dialog's round trip of a section header.
    void abschnittStrucVerrohrt_data()
    {
        QTest::addColumn<QVariant>("rdl");
        QTest::addColumn<bool>("verrohrt");
        QTest::addColumn<int>("geschrieben");
        // Any positive RDL reads as piped, and a piped section is written back as 1.
        QTest::newRow("2 reads as piped, written as 1") << QVariant(2) << true << 1;
        QTest::newRow("1") << QVariant(1) << true << 1;
        QTest::newRow("0") << QVariant(0) << false << 0;
        // Zero, negative and NULL values all read as not piped and are written back as 0.
        QTest::newRow("negative") << QVariant(-3) << false << 0;
        QTest::newRow("empty") << QVariant() << false << 0;
    }
    void abschnittStrucVerrohrt()
    {
        QFETCH(QVariant, rdl);
        QFETCH(bool, verrohrt);
        QFETCH(int, geschrieben);
        Fixture f;
        // The number contains an apostrophe, a semicolon and double quotes. It must survive the
        // read and the write unchanged.
        const QString nr = QStringLiteral("27'1;\"x\"");
        f.gewaesser(nr);
        const int id = f.abschnitt(nr, 300);
        // Fills every header column with a distinct value. TKBLATTNR holds an escaped apostrophe
        // and reads back as "TK'25".
        SqlQuery setzen(f.db(), QStringLiteral("UPDATE GSKGEWPARTS SET RDL = :RDL, DATUMERHBG = '2006-09-14', "
                                               "TKBLATTNR = 'TK''25', NUTZUNG = 24, LAGELINKS = 5, LAGERECHTS = 3, "
                                               "GROESSENKL = 2, GEWTYP = 9, ERGAENZPOT = 'Notiz', POTENTIAL = 4 WHERE ID = :ID"));
        setzen.setParam(QStringLiteral("RDL"), rdl);
        setzen.setParam(QStringLiteral("ID"), id);
        setzen.execute();

        const Ergebnis<Tabelle> liste = f.dm.AbschnittListeLesen(nr, -1);
        QVERIFY(liste);
        QCOMPARE(liste->recordCount(), 1);
        typGsgkAbschnittStruc rec;
        // Fills rec from the list's single row.
        f.dm.AbschnittStrucLesen(StrucTeil::Abschnitt, rec, *liste);
        QCOMPARE(rec.Verrohrt, verrohrt);
        QCOMPARE(rec.GewNr, nr);
        QCOMPARE(rec.AbschnittId, id);
        QCOMPARE(rec.AbschnittVon, 300);
        QCOMPARE(rec.AbschnittBis, 400);
        // Erhebungsdatum is held as a number, which zahlAlsDatum turns back into a date.
        QCOMPARE(zahlAlsDatum(rec.Erhebungsdatum), QDate(2006, 9, 14));
        QCOMPARE(rec.TkBlatt, QStringLiteral("TK'25"));
        QCOMPARE(rec.Nutzung, 24);
        QCOMPARE(rec.LageLinks, 5);
        QCOMPARE(rec.LageRechts, 3);
        QCOMPARE(rec.Groessenklasse, 2);
        QCOMPARE(rec.Gewaessertyp, 9);

        // Writes the header back from the filled struct.
        const Ergebnis<void> geaendert = f.dm.AbschnittAendern(rec);
        QVERIFY2(geaendert, qPrintable(geaendert.text()));

        SqlQuery lesen(f.db(), QStringLiteral("SELECT RDL, DATUMERHBG, TKBLATTNR, NUTZUNG, GEWTYP, ERGAENZPOT, POTENTIAL, "
                                              "GEWNR FROM GSKGEWPARTS WHERE ID = :ID"));
        lesen.setParam(QStringLiteral("ID"), id);
        const DataSet r = lesen.open();
        QCOMPARE(r.fieldInt(QStringLiteral("RDL")), geschrieben);
        QCOMPARE(r.field(QStringLiteral("DATUMERHBG")).toDate(), QDate(2006, 9, 14));
        QCOMPARE(r.fieldString(QStringLiteral("TKBLATTNR")), QStringLiteral("TK'25"));
        QCOMPARE(r.fieldInt(QStringLiteral("NUTZUNG")), 24);
        QCOMPARE(r.fieldInt(QStringLiteral("GEWTYP")), 9);
        QCOMPARE(r.fieldString(QStringLiteral("GEWNR")), nr);
        // The section update leaves the potential to its own editor.
        QCOMPARE(r.fieldString(QStringLiteral("ERGAENZPOT")), QStringLiteral("Notiz"));
        QCOMPARE(r.fieldInt(QStringLiteral("POTENTIAL")), 4);
    }

    void archivFilter_data()
    {
        QTest::addColumn<QString>("abfrage");
        QTest::addColumn<int>("histKey");
        // VONSTATION values of the expected rows, in the order expected.
        QTest::addColumn<QList<int>>("vonStationen"); // expected rows, in order
        // Both lists must filter and order the same way, so every row is added for each of them.
        for (const char *abfrage : {"Abschnittsliste", "Uebersicht"}) {
            const QString a = QString::fromLatin1(abfrage);
            QTest::addRow("%s, -1: current data", abfrage) << a << -1 << QList<int>{0, 200};
            // Any negative key selects current data, not just -1.
            QTest::addRow("%s, -2: current data", abfrage) << a << -2 << QList<int>{0, 200};
            QTest::addRow("%s, 2006", abfrage) << a << 2006 << QList<int>{100, 400};
            QTest::addRow("%s, 2007", abfrage) << a << 2007 << QList<int>{300};
            // A key no section uses gives an empty list.
            QTest::addRow("%s, unused archive", abfrage) << a << 2008 << QList<int>{};
        }
    }
    void archivFilter()
    {
        QFETCH(QString, abfrage);
        QFETCH(int, histKey);
        QFETCH(QList<int>, vonStationen);
        Fixture f;
        const QString nr = QStringLiteral("58'3");
        f.gewaesser(nr);
        f.gewaesser(QStringLiteral("other"));
        // Inserted out of station order, so the ordering shows too.
        f.abschnitt(nr, 400, 2006);
        f.abschnitt(nr, 200);
        f.abschnitt(nr, 300, 2007);
        f.abschnitt(nr, 100, 2006);
        f.abschnitt(nr, 0);
        // Another water body's current and 2006 sections must never show up in the lists.
        f.abschnitt(QStringLiteral("other"), 0);
        f.abschnitt(QStringLiteral("other"), 100, 2006);

        const Ergebnis<Tabelle> gelesen = liste(f.dm, abfrage, nr, histKey);
        QVERIFY(gelesen);
        const Tabelle &rows = *gelesen;
        QList<int> von;
        for (int i = 0; i < rows.recordCount(); ++i)
            von << rows.value(i, 0).toInt();
        QCOMPARE(von, vonStationen);
    }

    // The grids address these columns by position; each name must carry its
    // own source column's value.
    void spaltenReihenfolge_data()
    {
        QTest::addColumn<QString>("abfrage");
        // Each entry is "name=source". The name is the expected column heading, and the source is
        // an SQL expression over GSKGEWPARTS giving that column's value.
        QTest::addColumn<QStringList>("spalten"); // name=source expression
        QTest::newRow("section list") << "Abschnittsliste"
                                      << QStringList{"VONSTATION=VONSTATION",
                                                     "BISSTATION=BISSTATION",
                                                     "GEWNR=GEWNR",
                                                     "GESAMT=GESAMT",
                                                     "MITTELWERTLINKS=MITTELWERTLINKS",
                                                     "MITTELWERTRECHTS=MITTELWERTRECHTS",
                                                     "SOHLEGESAMT=SOHLEGESAMT",
                                                     "UFERGESAMT=UFERGESAMT",
                                                     "LANDGESAMT=LANDGESAMT",
                                                     "LU_L=(HP5L+HP6L)/2",
                                                     "LU_R=(HP5R+HP6R)/2",
                                                     "UFERLINKS=UFERLINKS",
                                                     "UFERRECHTS=UFERRECHTS",
                                                     "LAUFENTW=LAUFENTW",
                                                     "LAENGSPROFIL=LAENGSPROFIL",
                                                     "SOHLENSTRUKTUR=SOHLE",
                                                     "QUERPROFIL=QUERPROFIL",
                                                     "HP5=HP5",
                                                     "HP5L=HP5L",
                                                     "HP5R=HP5R",
                                                     "HP6=HP6",
                                                     "HP6L=HP6L",
                                                     "HP6R=HP6R",
                                                     "ID=ID",
                                                     "LAGELINKS=LAGELINKS",
                                                     "LAGERECHTS=LAGERECHTS",
                                                     "NUTZUNG=NUTZUNG",
                                                     "GROESSENKL=GROESSENKL",
                                                     "GEWTYP=GEWTYP",
                                                     "DATUMERHBG=DATUMERHBG",
                                                     "TKBLATTNR=TKBLATTNR",
                                                     "RDL=RDL",
                                                     "ERGAENZPOT=ERGAENZPOT",
                                                     "POTENTIAL=POTENTIAL",
                                                     // for the lost-update check; the grid hides it
                                                     "ROWVERSION=ROWVERSION"};
        // The overview holds several CONSTANT columns of 0 between the real ones, so the grid's
        // positions stay fixed.
        QTest::newRow("overview") << "Uebersicht"
                                  << QStringList{"VON=VONSTATION",   "BIS=BISSTATION",
                                                 "GESAMT=GESAMT",    "CONSTANT=0",
                                                 "MWLINKS=MITTELWERTLINKS", "MWRECHTS=MITTELWERTRECHTS",
                                                 "CONSTANT=0",       "SOHLE=SOHLEGESAMT",
                                                 "UFER=UFERGESAMT",  "LAND=LANDGESAMT",
                                                 "CONSTANT=0",       "HP1=LAUFENTW",
                                                 "HP2=LAENGSPROFIL", "HP4=SOHLE",
                                                 "HP3=QUERPROFIL",   "HP5=HP5",
                                                 "HP6=HP6",          "CONSTANT=0",
                                                 "HP5L=HP5L",        "HP5R=HP5R",
                                                 "CONSTANT=0",       "HP6L=HP6L",
                                                 "HP6R=HP6R",        "ID=ID"};
    }
    void spaltenReihenfolge()
    {
        QFETCH(QString, abfrage);
        QFETCH(QStringList, spalten);
        Fixture f;
        f.gewaesser(QStringLiteral("1"));
        const int id = f.abschnitt(QStringLiteral("1"), 0);
        // Distinct values everywhere, so a swapped column shows.
        f.exec(QStringLiteral("UPDATE GSKGEWPARTS SET LAGELINKS = 1, LAGERECHTS = 2, NUTZUNG = 3, GROESSENKL = 4, "
                              "GEWTYP = 5, DATUMERHBG = '2020-01-02', TKBLATTNR = 'TK', RDL = 1, ERGAENZPOT = 'E', "
                              "POTENTIAL = 6 WHERE ID = %1")
                   .arg(id));
        typAbschnittErgebnisse e;
        // All 27 result fields receive distinct values.
        double *felder[] = {&e.HP1, &e.HP2, &e.HP3, &e.HP4, &e.HP5, &e.HP5L, &e.HP5R, &e.HP6, &e.HP6L,
                            &e.HP6R, &e.UFERGESAMT, &e.LANDGESAMT, &e.GESAMT, &e.LAUFENTW, &e.LAENGSPROFIL,
                            &e.QUERPROFIL, &e.SOHLE, &e.SOHLEGESAMT, &e.UFERLINKS, &e.UFERRECHTS,
                            &e.UMFELDLINKS, &e.UMFELDRECHTS, &e.MITTELWERT, &e.MITTELWERTLINKS,
                            &e.MITTELWERTRECHTS, &e.MITTELWERTUFER, &e.MITTELWERTLAND};
        // The fields get 1.125, 1.25, and so on up to 4.375. Multiples of 1/8 are exact in binary,
        // so the exact == below holds.
        double w = 1.0;
        for (double *feld : felder)
            *feld = (w += 0.125);
        // Stores the results with the same supplement and potential the update above set.
        QVERIFY(f.dm.ErgebnisseSpeichern(id, e, QStringLiteral("E"), 6));

        const Ergebnis<Tabelle> gelesen = liste(f.dm, abfrage, QStringLiteral("1"), -1);
        QVERIFY(gelesen);
        const Tabelle &rows = *gelesen;
        QStringList namen, quellen;
        for (const QString &s : spalten) {
            namen << s.section(QLatin1Char('='), 0, 0);
            // Everything after the first '=' is the source, since the expression itself may
            // contain '='.
            quellen << s.section(QLatin1Char('='), 1);
        }
        // The names must match in order, because the grids address columns by position.
        QCOMPARE(rows.columns(), namen);
        QCOMPARE(rows.recordCount(), 1);
        // The database computes every source expression, including the constants and the LU_
        // means. The expected row is therefore built the same way as the list.
        SqlQuery quelle(f.db(), QStringLiteral("SELECT %1 FROM GSKGEWPARTS WHERE ID = %2").arg(quellen.join(QLatin1String(", "))).arg(id));
        const DataSet erwartet = quelle.open();
        // A mismatch prints the column name.
        for (int c = 0; c < namen.size(); ++c)
            QVERIFY2(rows.value(0, c) == erwartet.value(0, c), qPrintable(namen[c]));
    }

    void verwendeteArchive()
    {
        Fixture f;
        f.gewaesser(QStringLiteral("1"));
        // Archive 2007 is used by a section but has no history row. Archive 2010 has a history row
        // but no section.
        f.abschnitt(QStringLiteral("1"), 0, 2007);
        f.abschnitt(QStringLiteral("1"), 100);
        f.abschnitt(QStringLiteral("1"), 200, 2006);
        f.abschnitt(QStringLiteral("1"), 300, 2006);
        f.exec(QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (2006, 'Archiv 2006')"));
        f.exec(QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (2010, 'ungenutzt')"));

        const Ergebnis<Tabelle> archive = f.dm.ArchivSchluesselLesen();
        QVERIFY(archive);
        const Tabelle &rows = *archive;
        QStringList gelesen;
        for (const Tabelle::Zeile &r : rows.rows())
            gelesen << (r[0].isNull() ? QStringLiteral("-") : r[0].toString()) + QLatin1Char('|') + r[1].toString();
        // Current data comes first with a NULL key and the label "aktuelle Daten". Then come the
        // keys that sections use, in ascending order. 2007 has an empty description, and the
        // unused 2010 does not appear.
        QCOMPARE(gelesen, (QStringList{"-|aktuelle Daten", "2006|Archiv 2006", "2007|"}));
        QCOMPARE(rows.columns(), (QStringList{"HISTKEY", "BESCHREIBUNG"}));
    }

    void sulgErsetzen_data()
    {
        // TEMPLATEID the database refuses, with 0 meaning none.
        QTest::addColumn<int>("scheitertBei"); // TEMPLATEID the database refuses, 0 = none
        // When set, the type is replaced by no rows.
        QTest::addColumn<bool>("leer");
        QTest::newRow("replaces the rows of the type") << 0 << false;
        QTest::newRow("no rows empties the type") << 0 << true;
        // The refused template is the second of the three new rows.
        QTest::newRow("a refused row keeps the stored rows") << 51003 << false;
    }
    void sulgErsetzen()
    {
        QFETCH(int, scheitertBei);
        QFETCH(bool, leer);
        Fixture f;
        f.gewaesser(QStringLiteral("1"));
        const int id = f.abschnitt(QStringLiteral("1"), 0);
        // Two types are stored, and only type 510 is replaced. The type-110 row must stay in every
        // case.
        f.wert(id, 510, 51001, 100, 0, 100);
        f.wert(id, 110, 11002, 0, 2, 0);
        const QStringList vorher = f.werte(id);
        if (scheitertBei)
            f.fehlerBei(QStringLiteral("GSKDATENSULG"), QStringLiteral("INSERT"),
                        QStringLiteral("NEW.TEMPLATEID = %1").arg(scheitertBei));
        std::vector<typGsgkSulgZeile> neu;
        if (!leer)
            neu = {{id, 510, 51002, 40, 0, 70, 0}, {id, 510, 51003, 60, 0, 0, 0}, {id, 510, 51004, 0, 0, 30, 1}};

        // ok() is true exactly when no row was refused.
        QCOMPARE(f.dm.SulgErsetzen(id, 510, neu).ok(), scheitertBei == 0);

        QStringList erwartet;
        if (scheitertBei)
            erwartet = vorher;
        else {
            erwartet << QStringLiteral("110/11002/0/2/0/0");
            if (!leer)
                erwartet << QStringLiteral("510/51002/40/0/70/0") << QStringLiteral("510/51003/60/0/0/0")
                         << QStringLiteral("510/51004/0/0/30/1");
            erwartet.sort();
        }
        QCOMPARE(f.werte(id), erwartet);
        QVERIFY(!f.db().inTransaction());
    }

    // Inside the caller's transaction the rows stay pending until the caller ends it.
    void sulgErsetzenInFremderTransaktion()
    {
        Fixture f;
        f.gewaesser(QStringLiteral("1"));
        const int id = f.abschnitt(QStringLiteral("1"), 0);
        f.wert(id, 110, 11002, 0, 2, 0);
        const QStringList vorher = f.werte(id);
        // The caller's own transaction, open before the call.
        f.db().startTransaction();
        QVERIFY(f.dm.SulgErsetzen(id, 110, {{id, 110, 11005, 0, 5, 0, 0}}));
        // The call leaves the caller's transaction open instead of committing it.
        QVERIFY(f.db().inTransaction());
        // Rolling back discards the replacement, which shows its rows were never committed.
        f.db().rollback();
        QCOMPARE(f.werte(id), vorher);
    }

    void abschnittEntfernen()
    {
        Fixture f;
        const QString nr = QStringLiteral("9'9");
        f.gewaesser(nr);
        const int id = f.abschnitt(nr, 0);
        const int anderer = f.abschnitt(nr, 100);
        f.wert(id, 110, 11002, 0, 2, 0);
        f.wert(id, 131, 13101, 0, 3, 0);
        f.wert(anderer, 110, 11004, 0, 4, 0);
        f.objekt(nr, 50);
        f.objekt(nr, 150);

        // Deletes the section together with its two values.
        QVERIFY(f.dm.AbschnittEntfernen(id));

        QCOMPARE(f.anzahl(QStringLiteral("GSKGEWPARTS"), QStringLiteral("ID = :P"), id), 0);
        QCOMPARE(f.werte(id), QStringList());
        // The other section's value is untouched.
        QCOMPARE(f.werte(anderer), QStringList{QStringLiteral("110/11004/0/4/0/0")});
        // Objects belong to stations, not sections.
        QCOMPARE(f.anzahl(QStringLiteral("GSKOBJECT"), QStringLiteral("GEWNR = :P"), nr), 2);
        QVERIFY(!f.db().inTransaction());
    }

    // The results the demo generator stored are those a section's evaluation
    // gives from its stored values, whether the evaluation is fresh or has
    // seen other sections before.
    void demoAbschnittErgebnisse_data()
    {
        QTest::addColumn<bool>("gemeinsam");
        QTest::newRow("fresh evaluation per section") << false;
        QTest::newRow("one evaluation, sections in reverse") << true;
    }
    void demoAbschnittErgebnisse()
    {
        QFETCH(bool, gemeinsam);
        Fixture f;
        // The water body gets 12 sections, which the list count checks.
        const DemoDaten::Gewaesser g{QStringLiteral("2734'1"), QStringLiteral("Kleine Aue"), 12, 100};
        DemoDaten::gewaesserErzeugen(f.dm, g, 23);
        const std::vector<typGsgkTypKatalog> kataloge = f.dm.AlleKatalogeLaden().wert();

        const Ergebnis<Tabelle> liste = f.dm.AbschnittListeLesen(g.nummer, -1);
        QVERIFY(liste);
        const Tabelle &abschnitte = *liste;
        QCOMPARE(abschnitte.recordCount(), 12);

        // Pairs each stored column with the result field it must equal.
        const std::pair<const char *, double typAbschnittErgebnisse::*> spalten[] = {
            {"HP1", &typAbschnittErgebnisse::HP1},
            {"HP2", &typAbschnittErgebnisse::HP2},
            {"HP3", &typAbschnittErgebnisse::HP3},
            {"HP4", &typAbschnittErgebnisse::HP4},
            {"HP5", &typAbschnittErgebnisse::HP5},
            {"HP5L", &typAbschnittErgebnisse::HP5L},
            {"HP5R", &typAbschnittErgebnisse::HP5R},
            {"HP6", &typAbschnittErgebnisse::HP6},
            {"HP6L", &typAbschnittErgebnisse::HP6L},
            {"HP6R", &typAbschnittErgebnisse::HP6R},
            {"UFERGESAMT", &typAbschnittErgebnisse::UFERGESAMT},
            {"LANDGESAMT", &typAbschnittErgebnisse::LANDGESAMT},
            {"GESAMT", &typAbschnittErgebnisse::GESAMT},
            {"LAUFENTW", &typAbschnittErgebnisse::LAUFENTW},
            {"LAENGSPROFIL", &typAbschnittErgebnisse::LAENGSPROFIL},
            {"QUERPROFIL", &typAbschnittErgebnisse::QUERPROFIL},
            {"SOHLE", &typAbschnittErgebnisse::SOHLE},
            {"SOHLEGESAMT", &typAbschnittErgebnisse::SOHLEGESAMT},
            {"UFERLINKS", &typAbschnittErgebnisse::UFERLINKS},
            {"UFERRECHTS", &typAbschnittErgebnisse::UFERRECHTS},
            {"UMFELDLINKS", &typAbschnittErgebnisse::UMFELDLINKS},
            {"UMFELDRECHTS", &typAbschnittErgebnisse::UMFELDRECHTS},
            {"MITTELWERT", &typAbschnittErgebnisse::MITTELWERT},
            {"MITTELWERTLINKS", &typAbschnittErgebnisse::MITTELWERTLINKS},
            {"MITTELWERTRECHTS", &typAbschnittErgebnisse::MITTELWERTRECHTS},
            {"MITTELWERTUFER", &typAbschnittErgebnisse::MITTELWERTUFER},
            {"MITTELWERTLAND", &typAbschnittErgebnisse::MITTELWERTLAND}};

        // With gemeinsam set, one evaluation serves every section in reverse order. State left
        // over from a previous section would then change the results.
        AbschnittAuswertung geteilt(kataloge);
        for (int i = 0; i < abschnitte.recordCount(); ++i) {
            const int zeile = gemeinsam ? abschnitte.recordCount() - 1 - i : i;
            const int id = abschnitte.value(zeile, QStringLiteral("ID")).toInt();
            // A fresh evaluation is built in every iteration but used only when gemeinsam is
            // false.
            AbschnittAuswertung frisch(kataloge);
            AbschnittAuswertung &a = gemeinsam ? geteilt : frisch;
            a.AbschnittLaden(id, f.dm.SulgZeilenLaden(id).wert());
            const typAbschnittErgebnisse e = a.AbschnittErgebnisse();
            SqlQuery gespeichert(f.db(), QStringLiteral("SELECT * FROM GSKGEWPARTS WHERE ID = :ID"));
            gespeichert.setParam(QStringLiteral("ID"), id);
            const DataSet s = gespeichert.open();
            for (const auto &[name, feld] : spalten) {
                const QString spalte = QString::fromLatin1(name);
                // Compared exactly. The message prints 17 significant digits, so even a last-bit
                // difference shows.
                QVERIFY2(s.fieldDouble(spalte) == e.*feld,
                         qPrintable(QStringLiteral("section %1, %2: stored %3, evaluated %4")
                                        .arg(id)
                                        .arg(spalte)
                                        .arg(s.fieldDouble(spalte), 0, 'g', 17)
                                        .arg(e.*feld, 0, 'g', 17)));
            }
        }
    }

    // Saving the lists: the list whose write the database refuses half-way
    // keeps its stored rows and stays modified with its values; lists saved
    // before it are written.
    void listenSpeichernScheitertTeilweise()
    {
        Fixture f;
        const DemoDaten::Gewaesser g{QStringLiteral("1"), QStringLiteral("Aue"), 1, 100};
        DemoDaten::gewaesserErzeugen(f.dm, g, 7);
        // The section of the first stored value row for the water body's current data.
        const int id = f.dm.SulgZeilenFuerGewaesser(g.nummer, -1).wert().front().GEWPARTID;
        AbschnittAuswertung a(f.dm.AlleKatalogeLaden().wert());
        a.AbschnittLaden(id, f.dm.SulgZeilenLaden(id).wert());
        // Type-131 rows as stored before the save. The failed save must leave exactly these.
        const QStringList gespeichert131 = f.werte(id, 131);

        // 110 (saved before 131): one other option.
        clAbschnWertFooList *l110 = a.liste(110);
        // Every row of list 110 goes through rueckschritt and post before its one change.
        for (int r = 0; r < l110->zeilenAnzahl(); ++r) {
            l110->rueckschritt(r);
            l110->post();
        }
        QVERIFY(l110->leertaste(2, clAbschnWertFooList::ColWertM));
        // 131: three counted structures, the second refused by the database.
        clAbschnWertFooList *l131 = a.liste(131);
        // Every row of list 131 gets the same treatment before its three values are set.
        for (int r = 0; r < l131->zeilenAnzahl(); ++r) {
            l131->rueckschritt(r);
            l131->post();
        }
        QVERIFY(l131->setWert(0, clAbschnWertFooList::ColWertM, 2));
        QVERIFY(l131->setWert(2, clAbschnWertFooList::ColWertM, 1));
        QVERIFY(l131->setWert(4, clAbschnWertFooList::ColWertM, 3));
        l131->post();
        // The template of row 2 is the one the database will refuse, so list 131 fails part-way
        // through its rows.
        const int abgelehnt = l131->zeile(2).UNIQUEID;
        f.fehlerBei(QStringLiteral("GSKDATENSULG"), QStringLiteral("INSERT"),
                    QStringLiteral("NEW.TEMPLATEID = %1").arg(abgelehnt));

        // WerteSpeichern reports the failure.
        QVERIFY(!a.WerteSpeichern(f.dm.werteSchreiber()));

        // None of the three new 131 rows remains in the database.
        QCOMPARE(f.werte(id, 131), gespeichert131);
        // The list stays modified and keeps the values it was given, so they can be saved again.
        QVERIFY(l131->isModified());
        QCOMPARE(l131->zeile(0).WERT_M, std::optional<int>(2));
        QCOMPARE(l131->zeile(2).WERT_M, std::optional<int>(1));
        QCOMPARE(l131->zeile(4).WERT_M, std::optional<int>(3));
        // List 110 was saved before list 131 and stays written. It holds just row 2, whose WERT_M
        // is that row's VORGABE.
        QVERIFY(!l110->isModified());
        QCOMPARE(f.werte(id, 110), QStringList{QStringLiteral("110/%1/0/%2/0/0")
                                                   .arg(l110->zeile(2).UNIQUEID)
                                                   .arg(l110->zeile(2).VORGABE)});
        // No transaction is left open after the partial failure.
        QVERIFY(!f.db().inTransaction());
    }
};

QTEST_MAIN(TestDataModule)
#include "tst_ravodb_datamodule.moc"
