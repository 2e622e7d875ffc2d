// The change log window: opened from the menu on the shown water body, its
// filters, and what it says on a database that keeps no log yet.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/messageservice.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/aktionen.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/protokollfenster.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QTableWidget>
#include <QtTest>
#include <memory>

// Each test starts from a fresh database copy holding two generated water bodies, numbers 100 and
// 200, so log rows from earlier tests never show up; every message box goes to a scripted service,
// so its text can be checked and nothing waits for a click.
class TestProtokollFenster : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRAVODB_DataModule> m_dm;
    ScriptedMessageService m_messages;
    std::unique_ptr<ScopedMessageService> m_scope;

    // Runs one statement on the test database without reading a result; the tests use it to make
    // logged changes before a window loads.
    void sql(const QString &text)
    {
        SqlQuery q(m_dm->datenbank(), text);
        q.execute();
    }

    // Reads column c of every table row from top to bottom; each cell in that column must exist,
    // since the text is read without a check.
    static QStringList spalte(const ProtokollFenster &f, int c)
    {
        QStringList texte;
        for (int r = 0; r < f.tabelle()->rowCount(); ++r)
            texte << f.tabelle()->item(r, c)->text();
        return texte;
    }

private Q_SLOTS:
    void init()
    {
        m_dm = TestDatabase::connected(TestDatabase::freshCopy());
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 3, 100}, 3);
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("200"), QStringLiteral("Zweibach"), 2, 100}, 5);
        m_messages.clear();
        // The scope is installed after the texts are cleared, so each test sees only its own
        // messages.
        m_scope = std::make_unique<ScopedMessageService>(&m_messages);
    }

    void cleanup()
    {
        // Teardown runs in reverse order: the message scope goes before the database connection.
        m_scope.reset();
        m_dm.reset();
    }

    void menuOpensLogOfShownWaterBody()
    {
        TravoGsgkMainForm form(*m_dm, TravoGsgkMainForm::Optionen{});
        const QString gewNr = form.aktuelleGewNr();
        QVERIFY(!gewNr.isEmpty());
        QAction *a = form.aktion(QStringLiteral("Änderungsprotokoll …"));
        QVERIFY(a);
        // The action found by its menu text and the action found by its id must be the same
        // object.
        QCOMPARE(a, form.aktion(AktionId::AenderungsprotokollZeigen));
        QVERIFY(a->isEnabled());
        a->trigger();
        const auto fenster = form.findChildren<ProtokollFenster *>();
        QCOMPARE(fenster.size(), 1);
        ProtokollFenster *f = fenster.first();
        QVERIFY(f->isVisible());
        QVERIFY(f->nurGewaesser()->isChecked());
        QVERIFY(f->tabelle()->rowCount() > 0);
        // removeDuplicates returns how many entries it removed, so rows minus one means every row
        // names a single water body; with 5 rows all "100", 4 are removed.
        QCOMPARE(spalte(*f, ProtokollFenster::SpGewaesser).removeDuplicates(), f->tabelle()->rowCount() - 1);
        QCOMPARE(spalte(*f, ProtokollFenster::SpGewaesser).first(), gewNr);
        QVERIFY(m_messages.shownTexts().isEmpty());
    }

    // Reading the log and closing its window leave the workbench where it was.
    void workbenchStaysOnItsSection()
    {
        TravoGsgkMainForm form(*m_dm, TravoGsgkMainForm::Optionen{});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The last row is chosen with zeile >= 1, so the chosen row differs from the first row.
        const int zeile = DBGridAbschnitte(form)->model()->rowCount() - 1;
        QVERIFY(zeile >= 1);
        DBGridAbschnitte(form)->setCurrentIndex(DBGridAbschnitte(form)->model()->index(zeile, 0));
        const int abschnitt = form.aktuelleAbschnittId();
        form.aktion(AktionId::AenderungsprotokollZeigen)->trigger();
        const auto fenster = form.findChildren<ProtokollFenster *>();
        QCOMPARE(fenster.size(), 1);
        // Unchecking the filter reloads the log for all water bodies while the workbench stays
        // open behind it.
        fenster.first()->nurGewaesser()->setChecked(false);
        QVERIFY(fenster.first()->tabelle()->rowCount() > 0);
        fenster.first()->close();
        form.activateWindow();
        // The short wait lets pending activation and focus events run before the section is
        // compared.
        QTest::qWait(50);
        QCOMPARE(form.aktuelleAbschnittId(), abschnitt);
        QCOMPARE(DBGridAbschnitte(form)->currentIndex().row(), zeile);
    }

    void filters()
    {
        // The rename is the newest change for water body 100, so it must head the list.
        sql(QStringLiteral("UPDATE GSKGEWAESSER SET GEWNAME = 'Aabach neu' WHERE GEWNR = '100'"));
        ProtokollFenster f(*m_dm, QStringLiteral("100"));
        QVERIFY(f.laden());
        const int nur100 = f.tabelle()->rowCount();
        QVERIFY(nur100 > 0);
        QVERIFY(!spalte(f, ProtokollFenster::SpGewaesser).contains(QStringLiteral("200")));
        // Newest first: the rename heads the list, with its old and new name.
        QCOMPARE(f.tabelle()->item(0, ProtokollFenster::SpAenderungen)->text(), QStringLiteral("GEWNAME: Aabach → Aabach neu"));
        QCOMPARE(f.tabelle()->item(0, ProtokollFenster::SpAktion)->text(), QStringLiteral("Geändert"));
        QCOMPARE(f.tabelle()->item(0, ProtokollFenster::SpBenutzer)->text(), TestDatabase::user().toUpper());

        f.nurGewaesser()->setChecked(false); // reloads
        QVERIFY(f.tabelle()->rowCount() > nur100);
        QVERIFY(spalte(f, ProtokollFenster::SpGewaesser).contains(QStringLiteral("200")));

        // A start date of tomorrow excludes every entry, because all entries were written today.
        f.seit()->setDate(QDate::currentDate().addDays(1));
        QCOMPARE(f.tabelle()->rowCount(), 0);
    }

    // Numbers as the program writes them elsewhere; an empty text where there
    // was none is no change and gets no line.
    void changesAsTheWindowShowsThem()
    {
        // The German locale gives the decimal comma, so 2.5 shows as "2,5".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString abschnitt = QStringLiteral("(SELECT MIN(ID) FROM GSKGEWPARTS WHERE GEWNR = '100')");
        sql(QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = 2.5, ERGAENZPOT = NULL WHERE ID = ") + abschnitt);
        // The second update is the newest entry: 3.6666666 shows as 3,6667, and ERGAENZPOT going
        // from NULL to '' adds no part to the text.
        sql(QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = 3.6666666, ERGAENZPOT = '' WHERE ID = ") + abschnitt);
        ProtokollFenster f(*m_dm, QStringLiteral("100"));
        QVERIFY(f.laden());
        QCOMPARE(f.tabelle()->item(0, ProtokollFenster::SpAenderungen)->text(), QStringLiteral("GESAMT: 2,5 → 3,6667"));
    }

    void databaseWithoutLog()
    {
        // The six logging triggers are dropped first and the log table after them, which leaves a
        // database that keeps no change log.
        for (const char *t : {"GSKGEWAESSER", "GSKGEWPARTS", "GSKDATENSULG", "GSKOBJECT", "GSKHISTORY", "RECHTE"})
            m_dm->datenbank().executeImmediate(QStringLiteral("DROP TRIGGER %1_PROT").arg(QLatin1String(t)));
        m_dm->datenbank().executeImmediate(QStringLiteral("DROP TABLE GSKPROTOKOLL"));
        QWidget eltern;
        // Opening fails and leaves no window under the parent; the upgrade notice is the only
        // message shown.
        QVERIFY(!ProtokollFenster::oeffnen(*m_dm, QStringLiteral("100"), &eltern));
        QCOMPARE(m_messages.shownTexts(),
                 QStringList{QStringLiteral("Diese Datenbank führt noch kein Änderungsprotokoll. "
                                            "Der Datenbankverwalter richtet es mit \"fluvdb upgrade\" ein.")});
        QVERIFY(eltern.findChildren<ProtokollFenster *>().isEmpty());
    }
};

QTEST_MAIN(TestProtokollFenster)
#include "tst_protokollfenster.moc"
