/*
 * Exercises the archive dialog THistoryDefForm against a fresh SessionFixture database in each
 * test. Each test builds the dialog on the fixture's data module, drives its navigator buttons,
 * grid and table model, and then checks both the model state and the GSKHISTORY rows by direct
 * SQL. Message boxes go to a ScriptedMessageService, which is given its answers in advance and
 * whose shown texts are compared afterwards. The static chooser ArchivWaehlen is answered through
 * DialogAntwort by dialogBeantworten, which reads its choice from two file-level globals, so
 * chosenArchive must set them before the call.
 */
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"
#include "core/workbench/historydefform.h"
#include "core/workbench/historytablemodel.h"
#include "tests/support/sessionfixture.h"

#include <QDate>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Scans the rows one by one for the one whose HISTKEY column equals histKey. It returns -1 when no
// row matches, which the tests read as "row is gone" after a deletion.
int zeileVon(const HistoryTableModel &t, int histKey)
{
    for (int r = 0; r < t.rowCount(); ++r) {
        if (t.feld(r, HistoryTable::ColHistKey).toInt() == histKey)
            return r;
    }
    return -1;
}

// Runs a one-value query on the fixture's database and returns the first column of the first row
// as int. It is used for COUNT(*) checks, so that assertions see what reached the table rather
// than what the model holds.
int anzahl(SessionFixture &f, const QString &sql)
{
    SqlQuery q(f.dm().datenbank(), sql);
    return q.open().value(0, 0).toInt();
}

// How the scripted dialog is answered.
int g_waehleKey = 0;
// true clicks btnOk (übernehmen) and false clicks btnClose (abbrechen).
bool g_uebernehmen = false;

// Makes the row with g_waehleKey current, clicks the chosen button and returns the dialog's result
// code. With an empty table the key is 0 and zeileVon yields -1; that case expects ArchivWaehlen
// to return 0.
int dialogBeantworten(THistoryDefForm &dialog)
{
    dialog.IBOTable1->moveTo(zeileVon(*dialog.IBOTable1, g_waehleKey));
    (g_uebernehmen ? dialog.btnOk : dialog.btnClose)->click();
    return dialog.result();
}

} // namespace

class TestHistoryDefForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixed caption, size, button texts and grid headers. Column 0 is HISTKEY, which
    // failedPostKeepsDialogOpen relies on when it edits index(row, 0).
    void layout()
    {
        SessionFixture f;
        THistoryDefForm dialog(f.dm());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Archiv verwalten"));
        QCOMPARE(dialog.size(), QSize(650, 424));
        QCOMPARE(dialog.btnClose->text(), QStringLiteral("abbrechen"));
        QCOMPARE(dialog.btnOk->text(), QStringLiteral("übernehmen"));
        QStringList titel;
        for (int c = 0; c < dialog.IBOTable1->columnCount(); ++c)
            titel << dialog.IBOTable1->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titel, (QStringList{"HISTKEY", "BESCHREIBUNG", "DATUM", "BEMERKUNG", "AKTIV"}));
    }

    // A new row defaults to the current year as key, "Archiv <year>" as description and today as
    // date. heute is read once and used for both the model checks and the database checks.
    void newRowDefaultsArePosted()
    {
        SessionFixture f;
        THistoryDefForm dialog(f.dm());
        const QDate heute = QDate::currentDate();
        dialog.nbInsert->click();
        HistoryTableModel &t = *dialog.IBOTable1;
        QCOMPARE(t.state(), HistoryTableModel::State::Insert);
        QCOMPARE(t.feld(HistoryTable::ColHistKey).toInt(), heute.year());
        QCOMPARE(t.feld(HistoryTable::ColBeschreibung).toString(), QStringLiteral("Archiv %1").arg(heute.year()));
        QCOMPARE(t.feld(HistoryTable::ColDatum).toDate(), heute);
        // In Insert state the post button is enabled; in Browse state (navigatorFollowsCurrentRow)
        // it is not.
        QVERIFY(dialog.nbPost->isEnabled());
        // The memo writes BEMERKUNG of the current row.
        dialog.DBMemo1->setPlainText(QStringLiteral("Zweitkartierung"));
        dialog.nbPost->click();
        QCOMPARE(t.state(), HistoryTableModel::State::Browse);
        // The fixture starts with an empty GSKHISTORY here, so exactly one row is expected after
        // the post.
        SqlQuery q(f.dm().datenbank(), QStringLiteral("SELECT HISTKEY, BESCHREIBUNG, DATUM, BEMERKUNG FROM GSKHISTORY"));
        const DataSet rows = q.open();
        QCOMPARE(rows.recordCount(), 1);
        QCOMPARE(rows.value(0, 0).toInt(), heute.year());
        QCOMPARE(rows.value(0, 1).toString(), QStringLiteral("Archiv %1").arg(heute.year()));
        QCOMPARE(rows.value(0, 2).toDate(), heute);
        QCOMPARE(rows.value(0, 3).toString(), QStringLiteral("Zweitkartierung"));
    }

    // With one stored archive, insert adds a second model row. Cancel removes it, returns to the
    // stored 2006 row and writes nothing to the table.
    void cancelDropsNewRow()
    {
        SessionFixture f;
        f.historieEinfuegen(2006, QStringLiteral("Archiv 2006"));
        THistoryDefForm dialog(f.dm());
        dialog.nbInsert->click();
        QCOMPARE(dialog.IBOTable1->rowCount(), 2);
        dialog.nbCancel->click();
        QCOMPARE(dialog.IBOTable1->rowCount(), 1);
        QCOMPARE(dialog.IBOTable1->feld(HistoryTable::ColHistKey).toInt(), 2006);
        QCOMPARE(anzahl(f, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY")), 1);
    }

    // Archive 2010 holds no data, so deleting it asks nothing. Archive 2006 holds the demo
    // sections, so a Ja/Nein warning appears; answering Nein adds an abort notice and keeps the
    // archive.
    void deleteArchive_data()
    {
        QTest::addColumn<int>("histKey");
        QTest::addColumn<QList<int>>("antworten"); // MsgButton values
        QTest::addColumn<QStringList>("meldungen");
        QTest::addColumn<bool>("geloescht");

        const QString frage = QStringLiteral("Das Archiv 2006 enthält Daten, die ebenfalls gelöscht werden.\r"
                                             "Wollen Sie diese Daten löschen?");
        QTest::newRow("unused archive: no question") << 2010 << QList<int>{} << QStringList{} << true;
        QTest::newRow("used archive, declined")
            << 2006 << QList<int>{int(MsgButton::Nein)}
            << QStringList{frage, QStringLiteral("Löschung wurde abgebrochen.")} << false;
        QTest::newRow("used archive, confirmed") << 2006 << QList<int>{int(MsgButton::Ja)} << QStringList{frage} << true;
    }

    // demoGewaesser supplies archive 2006 with five sections (GSKGEWPARTS with HISTKEY 2006) and
    // their GSKDATENSULG values. 2010 is an extra archive with no data.
    void deleteArchive()
    {
        QFETCH(int, histKey);
        QFETCH(QList<int>, antworten);
        QFETCH(bool, geloescht);
        SessionFixture f;
        f.demoGewaesser();
        f.historieEinfuegen(2010, QStringLiteral("leer"));
        // Current data (HISTKEY NULL) must survive every case, so it is counted up front and
        // compared at the end.
        const int aktuell = anzahl(f, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY IS NULL"));
        const QString archivWerte = QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG S JOIN GSKGEWPARTS P "
                                                   "ON P.ID = S.GEWPARTID WHERE P.HISTKEY = 2006");
        const int werteVorher = anzahl(f, QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG"));
        const int archivWerteVorher = anzahl(f, archivWerte);
        // Without archived values in the fixture, the value count check below could not tell a
        // deletion from no deletion.
        QVERIFY(archivWerteVorher > 0);

        // The scripted service replaces real message boxes for as long as scope lives; the row's
        // answers are queued here in order.
        ScriptedMessageService service;
        ScopedMessageService scope(&service);
        for (int a : antworten)
            service.addAnswer(MsgButton(a));
        THistoryDefForm dialog(f.dm());
        QVERIFY(dialog.IBOTable1->moveTo(zeileVon(*dialog.IBOTable1, histKey)));
        dialog.nbDelete->click();

        QTEST(service.shownTexts(), "meldungen");
        // Whenever a question was shown, it must be a warning with Ja and Nein and with Nein
        // preselected.
        if (!service.shown().empty()) {
            const MessageRequest &q = service.shown().front().request;
            QCOMPARE(q.kind, MsgKind::Warnung);
            QCOMPARE(q.buttons, (std::vector<MsgButton>{MsgButton::Ja, MsgButton::Nein}));
            QCOMPARE(q.defaultButton, std::optional<MsgButton>(MsgButton::Nein));
        }
        QCOMPARE(zeileVon(*dialog.IBOTable1, histKey) < 0, geloescht);
        const QString archivZeile = QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY WHERE HISTKEY = %1").arg(histKey);
        QCOMPARE(anzahl(f, archivZeile), geloescht ? 0 : 1);
        const int abschnitteDanach = anzahl(f, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY = 2006"));
        // Sections and values disappear only when 2006 itself was deleted. For example, confirmed
        // 2006 leaves 0 sections and werteVorher - archivWerteVorher values, while deleting 2010
        // or declining keeps all five sections.
        const bool archivDatenWeg = geloescht && histKey == 2006;
        QCOMPARE(abschnitteDanach, archivDatenWeg ? 0 : 5);
        QCOMPARE(anzahl(f, QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG")),
                 archivDatenWeg ? werteVorher - archivWerteVorher : werteVorher);
        QCOMPARE(anzahl(f, QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY IS NULL")), aktuell);
    }

    // 2006 is referenced by the demo sections and shows "aktiv" in normal font. 2010 is referenced
    // by nothing and shows "ungenutzt" in italic in every column.
    void unusedArchivesAreItalic()
    {
        SessionFixture f;
        f.demoGewaesser();
        f.historieEinfuegen(2010, QStringLiteral("leer"));
        THistoryDefForm dialog(f.dm());
        const HistoryTableModel &t = *dialog.IBOTable1;
        const struct
        {
            int key;
            const char *text;
            bool kursiv;
        } faelle[] = {{2006, "aktiv", false}, {2010, "ungenutzt", true}};
        for (const auto &fall : faelle) {
            const int r = zeileVon(t, fall.key);
            QCOMPARE(t.index(r, HistoryTable::ColAktiv).data().toString(), QString::fromUtf8(fall.text));
            for (int c = 0; c < t.columnCount(); ++c)
                QCOMPARE(t.index(r, c).data(Qt::FontRole).value<QFont>().italic(), fall.kursiv);
        }
        // The AKTIV column is not editable.
        QVERIFY(!(t.flags(t.index(0, HistoryTable::ColAktiv)) & Qt::ItemIsEditable));
    }

    // An edited but unposted row is written when the dialog is closed with abbrechen, even though
    // the result is Rejected.
    void closingPostsPendingChange()
    {
        SessionFixture f;
        f.historieEinfuegen(2006, QStringLiteral("Archiv 2006"));
        THistoryDefForm dialog(f.dm());
        HistoryTableModel &t = *dialog.IBOTable1;
        QVERIFY(t.setData(t.index(0, HistoryTable::ColBeschreibung), QStringLiteral("Erstkartierung")));
        QCOMPARE(t.state(), HistoryTableModel::State::Edit);
        dialog.btnClose->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(t.state(), HistoryTableModel::State::Browse);
        SqlQuery q(f.dm().datenbank(), QStringLiteral("SELECT BESCHREIBUNG FROM GSKHISTORY WHERE HISTKEY = 2006"));
        QCOMPARE(q.open().value(0, 0).toString(), QStringLiteral("Erstkartierung"));
    }

    // A definition a colleague changed after the dialog read it is not
    // overwritten unasked: Ja writes over it, Nein shows his.
    void colleaguesChangeIsAsked_data()
    {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("overwrite") << int(MsgButton::Ja) << QStringLiteral("Erstkartierung");
        QTest::newRow("reload") << int(MsgButton::Nein) << QStringLiteral("vom Kollegen");
    }
    void colleaguesChangeIsAsked()
    {
        QFETCH(int, antwort);
        QFETCH(QString, gespeichert);
        SessionFixture f;
        f.historieEinfuegen(2006, QStringLiteral("Archiv 2006"));
        ScriptedMessageService service;
        ScopedMessageService scope(&service);
        service.addAnswer(MsgButton(antwort));
        THistoryDefForm dialog(f.dm());
        HistoryTableModel &t = *dialog.IBOTable1;
        QVERIFY(t.setData(t.index(0, HistoryTable::ColBeschreibung), QStringLiteral("Erstkartierung")));
        // A separate statement changes the stored row between the dialog's read and its post, so
        // the post finds a conflict.
        SqlQuery kollege(f.dm().datenbank(),
                         QStringLiteral("UPDATE GSKHISTORY SET BESCHREIBUNG = 'vom Kollegen' WHERE HISTKEY = 2006"));
        kollege.execute();
        // post succeeds for both answers. Ja writes the user's value; Nein reloads the stored
        // value and drops the edit.
        QVERIFY(t.post());
        QCOMPARE(service.shownTexts(),
                 QStringList{QStringLiteral("Das Archiv 2006 wurde nach dem Laden von einem anderen Benutzer geändert.\r"
                                            "Wollen Sie dessen Änderungen mit Ihren Angaben überschreiben?\r(Nein: die "
                                            "gespeicherten Daten werden neu geladen, Ihre Angaben verworfen.)")});
        QCOMPARE(t.state(), HistoryTableModel::State::Browse);
        QCOMPARE(t.feld(HistoryTable::ColBeschreibung).toString(), gespeichert);
        SqlQuery q(f.dm().datenbank(), QStringLiteral("SELECT BESCHREIBUNG FROM GSKHISTORY WHERE HISTKEY = 2006"));
        QCOMPARE(q.open().value(0, 0).toString(), gespeichert);
    }

    // The current year already exists, so the default key of the inserted row collides. btnOk then
    // shows one error, stays in Insert state and does not close the dialog.
    void failedPostKeepsDialogOpen()
    {
        SessionFixture f;
        f.historieEinfuegen(QDate::currentDate().year(), QStringLiteral("schon da"));
        ScriptedMessageService service;
        ScopedMessageService scope(&service);
        THistoryDefForm dialog(f.dm());
        // Counts closings: 0 after the failed attempt and 1 after the successful one.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.nbInsert->click(); // the same key again
        dialog.btnOk->click();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(service.shown().size(), size_t(1));
        QCOMPARE(service.shown().front().request.kind, MsgKind::Fehler);
        QCOMPARE(dialog.IBOTable1->state(), HistoryTableModel::State::Insert);
        // With the key changed the row posts and the dialog closes.
        QVERIFY(dialog.IBOTable1->setData(dialog.IBOTable1->index(dialog.IBOTable1->currentRow(), 0), 1999));
        dialog.btnOk->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(anzahl(f, QStringLiteral("SELECT COUNT(*) FROM GSKHISTORY WHERE HISTKEY = 1999")), 1);
    }

    // Expected results are the key of the current row on übernehmen, -1 on abbrechen, and 0 when
    // übernehmen is clicked on an empty table.
    void chosenArchive_data()
    {
        QTest::addColumn<QList<int>>("archive");
        QTest::addColumn<int>("waehle");
        QTest::addColumn<bool>("uebernehmen");
        QTest::addColumn<int>("ergebnis");
        QTest::newRow("übernehmen returns the current key") << QList<int>{2006, 2010, 2014} << 2010 << true << 2010;
        QTest::newRow("abbrechen returns -1") << QList<int>{2006, 2010} << 2010 << false << -1;
        QTest::newRow("übernehmen on an empty table returns 0") << QList<int>{} << 0 << true << 0;
    }

    void chosenArchive()
    {
        QFETCH(QList<int>, archive);
        SessionFixture f;
        for (int key : archive)
            f.historieEinfuegen(key, QStringLiteral("Archiv %1").arg(key));
        QFETCH(int, waehle);
        QFETCH(bool, uebernehmen);
        // dialogBeantworten reads these globals when ArchivWaehlen's dialog is answered, so they
        // must be set before the call.
        g_waehleKey = waehle;
        g_uebernehmen = uebernehmen;
        // Registers dialogBeantworten as the answer for the THistoryDefForm that ArchivWaehlen
        // opens; it has to live across that call.
        DialogAntwort<THistoryDefForm> antwort(&dialogBeantworten);
        QTEST(THistoryDefForm::ArchivWaehlen(f.dm()), "ergebnis");
    }

    // Navigator, grid selection and model row stay in step. On the first row Prior is disabled;
    // Last moves to row 2 (2014) and disables Next. Choosing a grid cell sets the model row
    // without starting an edit, so Post stays disabled.
    void navigatorFollowsCurrentRow()
    {
        SessionFixture f;
        for (int key : {2006, 2010, 2014})
            f.historieEinfuegen(key, QStringLiteral("Archiv %1").arg(key));
        THistoryDefForm dialog(f.dm());
        HistoryTableModel &t = *dialog.IBOTable1;
        QVERIFY(!dialog.nbPrior->isEnabled());
        dialog.nbLast->click();
        QCOMPARE(t.feld(HistoryTable::ColHistKey).toInt(), 2014);
        QCOMPARE(dialog.DBGrid1->currentIndex().row(), 2);
        QVERIFY(!dialog.nbNext->isEnabled());
        dialog.nbPrior->click();
        QCOMPARE(t.feld(HistoryTable::ColHistKey).toInt(), 2010);
        // Choosing a row in the grid makes it current.
        dialog.DBGrid1->setCurrentIndex(t.index(0, 1));
        QCOMPARE(t.currentRow(), 0);
        QVERIFY(!dialog.nbPost->isEnabled());
    }
};

// The full QTEST_MAIN is used because the dialog's widgets need an application object.
QTEST_MAIN(TestHistoryDefForm)
#include "tst_historydefform.moc"
