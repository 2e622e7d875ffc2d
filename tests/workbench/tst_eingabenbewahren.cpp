// Typed entries are never lost by moving away from a section: every move asks
// first, and a right click does not move.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/gis/demonetz.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/gsk_form_gew_abschnitt.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/hauptfensterbefehle.h"
#include "core/workbench/pruefungsfenster.h"
#include "core/workbench/wertgrid.h"
#include "tests/gis/netzfixture.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// Each test slot gets a fresh database copy with demo water bodies and a newly shown main form,
// built in init and torn down in cleanup. Messages go to a scripted service, so questions can be
// answered and counted without a real dialog.
class TestEingabenBewahren : public QObject
{
    Q_OBJECT

private:
    // Path of this test's database copy. The read-only test looks for it in a status bar label,
    // and the map test derives the network file location from it.
    QString m_path;
    // Data module connected to m_path; the form is built on it, so cleanup releases it only after
    // the form.
    std::unique_ptr<TRAVODB_DataModule> m_dm;
    std::unique_ptr<TravoGsgkMainForm> m_form;
    // Tests queue an answer with addAnswer before a move that should ask, and read back what was
    // shown through shown() and shownTexts().
    ScriptedMessageService m_messages;
    // While this object lives, m_messages receives the form's messages; it is created after
    // m_messages.clear() in init and reset in cleanup after the form.
    std::unique_ptr<ScopedMessageService> m_scope;

    // Stored values of one section, read back from GSKDATENSULG as "TYPID/TEMPLATEID/L/M/R" per
    // row. The ORDER BY makes two reads equal exactly when nothing stored changed; a row 110, 1,
    // 0, 2, 0 gives "110/1/0/2/0". Because toInt turns a null into 0, a null and a stored 0 read
    // the same.
    QString sulgText(int id)
    {
        SqlQuery q(m_dm->datenbank(), QStringLiteral("SELECT TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R FROM GSKDATENSULG "
                                                         "WHERE GEWPARTID = :ID ORDER BY TYPID, TEMPLATEID"));
        q.setParam(QStringLiteral("ID"), id);
        QStringList zeilen;
        const DataSet rows = q.open();
        for (const auto &r : rows.rows())
            zeilen << QStringLiteral("%1/%2/%3/%4/%5").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toInt()).arg(r[4].toInt());
        // No rows give an empty string, which still compares correctly before and after.
        return zeilen.join(QLatin1Char(';'));
    }

    // Runs a query that takes a :GEWNR parameter and returns the first column of its first row,
    // such as a single COUNT or field value.
    QVariant wert(const QString &sql, const QString &gewNr)
    {
        SqlQuery q(m_dm->datenbank(), sql);
        q.setParam(QStringLiteral("GEWNR"), gewNr);
        return q.open().value(0, 0);
    }

    // Reads the ID column of a grid row from the dataset behind it; the static_cast needs the
    // view's model to be a DataSetModel.
    static int idIn(QTableView *grid, int row)
    {
        auto *model = static_cast<DataSetModel *>(grid->model());
        return model->dataSet().value(row, QStringLiteral("ID")).toInt();
    }

    // Clears the entry of list 110 through the keyboard.
    void wertEintippen()
    {
        // Key 110 selects the value grid that the tests edit; listenText and the modified checks
        // use the same key.
        WertGrid *grid = m_form->grids().at(110);
        clAbschnWertFooList *liste = grid->liste();
        // The grid's tab is made current first, so the grid is visible and can take focus and key
        // events.
        for (int i = 0; i < PageControl1(*m_form)->count(); ++i)
            if (PageControl1(*m_form)->widget(i)->isAncestorOf(grid))
                PageControl1(*m_form)->setCurrentIndex(i);
        // Picks the first row with a positive WERT_M; rows without a value count as 0 and are
        // skipped, so Backspace really changes something.
        int zeile = -1;
        for (int r = 0; r < liste->rowCount() && zeile < 0; ++r)
            if (liste->zeile(r).WERT_M.value_or(0) > 0)
                zeile = r;
        // The demo data must supply at least one filled row in list 110.
        QVERIFY(zeile >= 0);
        grid->setFocus();
        grid->setCurrentIndex(liste->index(zeile, clAbschnWertFooList::ColWertM));
        // Backspace on the focused WERT_M cell empties it; the check after it proves the edit
        // reached the list, which then counts as changed but not yet stored.
        QTest::keyClick(grid, Qt::Key_Backspace);
        QVERIFY(!liste->zeile(zeile).WERT_M.has_value());
        // Returns to the first tab; the emptied value stays only in the list.
        PageControl1(*m_form)->setCurrentIndex(0);
    }

    // WERT_M of every row of list 110, with -1 for an empty one, so values 2, none and 3 give
    // "2,-1,3". Tests compare this text before and after a move.
    QString listenText()
    {
        clAbschnWertFooList *liste = m_form->grids().at(110)->liste();
        QStringList z;
        for (int r = 0; r < liste->rowCount(); ++r)
            z << QString::number(liste->zeile(r).WERT_M.value_or(-1));
        return z.join(QLatin1Char(','));
    }

    // Makes one of five named moves away from the current section, each to a fixed target: row 2
    // of the section grid, row 2 column 3 of the overview, row 1 of the water body grid, entry 1
    // of the version box, or closing the form.
    void bedienen(const QString &zug)
    {
        if (zug == QLatin1String("Abschnitt")) {
            // Row 2 is a different section of the same water body, since the form opens on row 0.
            DBGridAbschnitte(*m_form)->setCurrentIndex(DBGridAbschnitte(*m_form)->model()->index(2, 0));
        } else if (zug == QStringLiteral("Übersicht")) {
            DBGridUebersicht(*m_form)->setCurrentIndex(DBGridUebersicht(*m_form)->model()->index(2, 3));
        } else if (zug == QStringLiteral("Gewässer")) {
            DBGridGewaesser(*m_form)->setCurrentIndex(DBGridGewaesser(*m_form)->model()->index(1, 0));
        } else if (zug == QLatin1String("Archiv")) {
            QComboBox *box = DBlookupCbBoxUSEDHISTKEYS(*m_form);
            box->setCurrentIndex(1);
            // setCurrentIndex alone does not emit activated, so the signal the form reacts to is
            // emitted by hand.
            Q_EMIT box->activated(1);
        } else if (zug == QStringLiteral("Schließen")) {
            m_form->close();
        } else {
            // An unknown move name fails the test at once.
            QFAIL("unknown move");
        }
        // A reload after saving runs once the move is done.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // German formatting is needed for expected texts such as "0,000" with a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Creates the shared state for one test; the section counts the tests later expect are 5
    // current sections of water body 100, 2 in archive 2006, and 3 of water body 200.
    void init()
    {
        m_path = TestDatabase::freshCopy();
        m_dm = TestDatabase::connected(m_path);
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 5, 100}, 3);
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 2, 100}, 8, 2006);
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("200"), QStringLiteral("Bebach"), 3, 100}, 5);
        // The script is cleared and installed before the form is built, so even messages from
        // construction or first show are recorded.
        m_messages.clear();
        m_scope = std::make_unique<ScopedMessageService>(&m_messages);
        m_form = std::make_unique<TravoGsgkMainForm>(*m_dm, TravoGsgkMainForm::Optionen{});
        m_form->show();
        // Waiting for exposure lets focus, key clicks and visibility checks act on a real window.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    // The form goes first, while the message scope and the data module it uses still exist, then
    // the scope, then the data module.
    void cleanup()
    {
        m_form.reset();
        m_scope.reset();
        m_dm.reset();
    }

    // Five moves times three answers give fifteen rows, each named like "Abschnitt, Ja".
    void leavingAChangedSectionAsks_data()
    {
        QTest::addColumn<QString>("zug");
        QTest::addColumn<MsgButton>("antwort");
        for (const char *zug : {"Abschnitt", "Übersicht", "Gewässer", "Archiv", "Schließen"}) {
            const QString z = QString::fromUtf8(zug);
            QTest::newRow(qPrintable(z + QStringLiteral(", Ja"))) << z << MsgButton::Ja;
            QTest::newRow(qPrintable(z + QStringLiteral(", Nein"))) << z << MsgButton::Nein;
            QTest::newRow(qPrintable(z + QStringLiteral(", Abbrechen"))) << z << MsgButton::Abbrechen;
        }
    }
    void leavingAChangedSectionAsks()
    {
        QFETCH(QString, zug);
        QFETCH(MsgButton, antwort);
        // The section id, its label, its stored values and the typed list are captured before the
        // move, so each outcome can be checked against them.
        const int id = m_form->aktuelleAbschnittId();
        const QString label = GewNrAbschnLabel(*m_form)->text();
        const QString gespeichert = sulgText(id);
        wertEintippen();
        const QString getippt = listenText();

        // The answer must be queued before the move, since the question comes during it.
        m_messages.addAnswer(antwort);
        bedienen(zug);

        // Exactly one question per move, whatever the answer.
        QCOMPARE(int(m_messages.shown().size()), 1);
        const MessageRequest &frage = m_messages.shown().front().request;
        // The question names the section by the label shown on the form.
        QVERIFY2(frage.text.contains(label), qPrintable(frage.text));
        // The three buttons must come in exactly this order.
        QCOMPARE(frage.buttons, (std::vector<MsgButton>{MsgButton::Ja, MsgButton::Nein, MsgButton::Abbrechen}));

        if (antwort == MsgButton::Abbrechen) {
            // Nothing changes: same section, same row, the typed value still there.
            QCOMPARE(m_form->aktuelleAbschnittId(), id);
            QCOMPARE(idIn(DBGridAbschnitte(*m_form), DBGridAbschnitte(*m_form)->currentIndex().row()), id);
            QCOMPARE(idIn(DBGridUebersicht(*m_form), DBGridUebersicht(*m_form)->currentIndex().row()), id);
            QCOMPARE(m_form->aktuelleGewNr(), QStringLiteral("100"));
            // -1 is the key the form reports while the current data, not an archive, is shown; the
            // archive move would make it 2006.
            QCOMPARE(m_form->gewaehlterArchivSchluessel(), -1);
            QVERIFY(m_form->isVisible());
            QVERIFY(m_form->grids().at(110)->liste()->isModified());
            QCOMPARE(listenText(), getippt);
            QCOMPARE(sulgText(id), gespeichert);
            return;
        }
        // Ja stores the edit, so the stored rows differ; Nein throws it away and leaves them as
        // they were.
        if (antwort == MsgButton::Ja)
            QVERIFY(sulgText(id) != gespeichert);
        else
            QCOMPARE(sulgText(id), gespeichert);
        // The move went through.
        if (zug == QStringLiteral("Schließen")) {
            QVERIFY(!m_form->isVisible());
        } else if (zug == QStringLiteral("Gewässer")) {
            QCOMPARE(m_form->aktuelleGewNr(), QStringLiteral("200"));
        } else if (zug == QLatin1String("Archiv")) {
            QCOMPARE(m_form->gewaehlterArchivSchluessel(), 2006);
            QCOMPARE(DBGridAbschnitte(*m_form)->model()->rowCount(), 2);
        } else {
            // Abschnitt and Übersicht both end on row 2 of both grids, so the two grids stay on
            // the same section.
            QCOMPARE(m_form->aktuelleAbschnittId(), idIn(DBGridAbschnitte(*m_form), 2));
            QCOMPARE(DBGridAbschnitte(*m_form)->currentIndex().row(), 2);
            QCOMPARE(DBGridUebersicht(*m_form)->currentIndex().row(), 2);
        }
        // After Ja or Nein no list is left marked as changed, so the next move cannot ask again
        // for the same edit.
        for (clAbschnWertFooList *liste : m_form->auswertung().listen())
            QVERIFY(!liste->isModified());
        // Going back means undoing the move: current data in the version box, water body row 0,
        // section row 0; none of these steps may ask.
        if (zug != QStringLiteral("Schließen")) {
            // Back on the section: it shows what is stored.
            m_messages.clear();
            DBlookupCbBoxUSEDHISTKEYS(*m_form)->setCurrentIndex(0);
            Q_EMIT DBlookupCbBoxUSEDHISTKEYS(*m_form)->activated(0);
            DBGridGewaesser(*m_form)->setCurrentIndex(DBGridGewaesser(*m_form)->model()->index(0, 0));
            DBGridAbschnitte(*m_form)->setCurrentIndex(DBGridAbschnitte(*m_form)->model()->index(0, 0));
            QCoreApplication::processEvents();
            QVERIFY2(m_messages.shown().empty(), qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
            // Row 0 of the section grid is the section the test started on.
            QCOMPARE(m_form->aktuelleAbschnittId(), id);
            // The typed value shows again only if Ja stored it; after Nein the list holds the
            // stored values.
            QCOMPARE(listenText() == getippt, antwort == MsgButton::Ja);
        }
    }

    // Without an edit, all five moves run with no question. Schließen comes last, since it hides
    // the form.
    void unchangedSectionIsLeftWithoutAQuestion()
    {
        for (const char *zug : {"Abschnitt", "Übersicht", "Gewässer", "Archiv", "Schließen"})
            bedienen(QString::fromUtf8(zug));
        QVERIFY2(m_messages.shown().empty(), qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QVERIFY(!m_form->isVisible());
    }

    // One row per answer to the question about the supplement sheet.
    void supplementSheetCountsForTheWaterBody_data()
    {
        QTest::addColumn<MsgButton>("antwort");
        QTest::newRow("Ja") << MsgButton::Ja;
        QTest::newRow("Nein") << MsgButton::Nein;
        QTest::newRow("Abbrechen") << MsgButton::Abbrechen;
    }
    void supplementSheetCountsForTheWaterBody()
    {
        QFETCH(MsgButton, antwort);
        QPlainTextEdit *allgemein = nullptr;
        // The sheet is the first plain text edit whose parent is the last page of the first tab
        // control; the ternary keeps the first match.
        for (QPlainTextEdit *e : m_form->findChildren<QPlainTextEdit *>())
            if (e->parentWidget() == PageControl1(*m_form)->widget(PageControl1(*m_form)->count() - 1))
                allgemein = allgemein ? allgemein : e;
        QVERIFY(allgemein);
        allgemein->setPlainText(QStringLiteral("Wehr bei Station 250 entfernt"));
        // Another section of the same water body keeps the sheet: no question.
        bedienen(QStringLiteral("Abschnitt"));
        // Staying in water body 100 keeps the sheet's text, so no question.
        QVERIFY(m_messages.shown().empty());
        m_messages.addAnswer(antwort);
        bedienen(QStringLiteral("Gewässer"));
        QCOMPARE(int(m_messages.shown().size()), 1);
        QVERIFY(m_messages.shown().front().request.text.contains(QStringLiteral("Ergänzungsblatt")));
        // ERGAENZALLG of water body 100 holds the typed text only after Ja.
        const QString gespeichert = wert(QStringLiteral("SELECT ERGAENZALLG FROM GSKGEWAESSER WHERE GEWNR = :GEWNR"),
                                         QStringLiteral("100")).toString();
        QCOMPARE(gespeichert == QStringLiteral("Wehr bei Station 250 entfernt"), antwort == MsgButton::Ja);
        // Abbrechen keeps water body 100 and the typed text; Ja and Nein move to 200.
        QCOMPARE(m_form->aktuelleGewNr(), antwort == MsgButton::Abbrechen ? QStringLiteral("100") : QStringLiteral("200"));
        if (antwort == MsgButton::Abbrechen)
            QCOMPARE(allgemein->toPlainText(), QStringLiteral("Wehr bei Station 250 entfernt"));
    }

    // OK and Cancel of the section dialog must both leave the unsaved sheet, the tab and the
    // selection as they were.
    void editingASectionReopensOnlyTheSectionList_data()
    {
        QTest::addColumn<bool>("uebernehmen");
        QTest::newRow("OK") << true;
        QTest::newRow("abbrechen") << false;
    }
    void editingASectionReopensOnlyTheSectionList()
    {
        QFETCH(bool, uebernehmen);
        QPlainTextEdit *allgemein = nullptr;
        for (QPlainTextEdit *e : m_form->findChildren<QPlainTextEdit *>())
            if (!allgemein && e->parentWidget() == PageControl1(*m_form)->widget(PageControl1(*m_form)->count() - 1))
                allgemein = e;
        QVERIFY(allgemein);
        allgemein->setPlainText(QStringLiteral("noch nicht gespeichert"));
        // Row 1 is chosen so that staying on the section is not the same as falling back to row 0.
        DBGridAbschnitte(*m_form)->setCurrentIndex(DBGridAbschnitte(*m_form)->model()->index(1, 0));
        const int id = m_form->aktuelleAbschnittId();
        PageControl2(*m_form)->setCurrentIndex(1);
        // The lambda fills the Tgew_abschnitt_Form, and its return value is the dialog result.
        DialogAntwort<Tgew_abschnitt_Form> tkBlatt([uebernehmen](Tgew_abschnitt_Form &f) {
            f.TkBlattEdit->setText(QStringLiteral("7021"));
            return int(uebernehmen ? QDialog::Accepted : QDialog::Rejected);
        });
        m_form->bearbeitung().AbschnittBearbeiten();
        // Editing a section's own data does not ask about the unsaved supplement sheet.
        QVERIFY2(m_messages.shown().empty(), qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(allgemein->toPlainText(), QStringLiteral("noch nicht gespeichert"));
        QCOMPARE(PageControl2(*m_form)->currentIndex(), 1);
        QCOMPARE(m_form->aktuelleAbschnittId(), id);
        QCOMPARE(DBGridAbschnitte(*m_form)->currentIndex().row(), 1);
        SqlQuery q(m_dm->datenbank(), QStringLiteral("SELECT TKBLATTNR FROM GSKGEWPARTS WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), id);
        // TKBLATTNR holds "7021" only when the dialog was accepted.
        QCOMPARE(q.open().value(0, 0).toString() == QStringLiteral("7021"), uebernehmen);
        // A new section: the sheet stays, the current section stays current.
        DialogAntwort<Tgew_abschnitt_Form> neuerAbschnitt([](Tgew_abschnitt_Form &f) {
            f.AbschnVonEdit->setText(QStringLiteral("0"));
            f.AbschnBisEdit->setText(QStringLiteral("50"));
            return int(QDialog::Accepted);
        });
        QVERIFY(m_form->NeuerAbschnitt());
        // Six rows: water body 100's five sections plus the new one.
        QCOMPARE(DBGridAbschnitte(*m_form)->model()->rowCount(), 6);
        QCOMPARE(m_form->aktuelleAbschnittId(), id);
        QCOMPARE(allgemein->toPlainText(), QStringLiteral("noch nicht gespeichert"));
        QCOMPARE(PageControl2(*m_form)->currentIndex(), 1);
    }

    // Unlike the sheet, a changed value list must be resolved before the section dialog opens.
    void editingAChangedSectionAsksFirst()
    {
        wertEintippen();
        const int id = m_form->aktuelleAbschnittId();
        bool dialogGezeigt = false;
        DialogAntwort<Tgew_abschnitt_Form> bearbeiten([&dialogGezeigt](Tgew_abschnitt_Form &) {
            dialogGezeigt = true;
            return int(QDialog::Rejected);
        });
        // Abbrechen: one question, no dialog, and the typed value stays unsaved.
        m_messages.addAnswer(MsgButton::Abbrechen);
        m_form->bearbeitung().AbschnittBearbeiten();
        QCOMPARE(int(m_messages.shown().size()), 1);
        QVERIFY(!dialogGezeigt);
        QVERIFY(m_form->grids().at(110)->liste()->isModified());
        // Ja: a second question, then the values are stored and the dialog opens; the section
        // stays current.
        m_messages.addAnswer(MsgButton::Ja);
        const QString vorher = sulgText(id);
        m_form->bearbeitung().AbschnittBearbeiten();
        QVERIFY2(m_messages.shown().size() == 2, qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QVERIFY(dialogGezeigt);
        QVERIFY(sulgText(id) != vorher);
        QCOMPARE(m_form->aktuelleAbschnittId(), id);
    }

    // A result never computed is 0 to every evaluation, and the grid says so.
    void neverComputedResultsShowAsZero()
    {
        // The new section ends at station 50, which is how its row is found below.
        DialogAntwort<Tgew_abschnitt_Form> neuerAbschnitt([](Tgew_abschnitt_Form &f) {
            f.AbschnVonEdit->setText(QStringLiteral("0"));
            f.AbschnBisEdit->setText(QStringLiteral("50"));
            return int(QDialog::Accepted);
        });
        QVERIFY(m_form->NeuerAbschnitt());
        auto *model = static_cast<DataSetModel *>(DBGridAbschnitte(*m_form)->model());
        int neu = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->dataSet().value(r, QStringLiteral("BISSTATION")).toInt() == 50)
                neu = r;
        QVERIFY(neu >= 0);
        const int gesamt = model->dataSet().fieldIndex(QStringLiteral("GESAMT"));
        // The stored GESAMT is null, yet the grid shows "0,000": three decimals with a German
        // comma.
        QVERIFY(model->dataSet().value(neu, gesamt).isNull());
        QCOMPARE(model->index(neu, gesamt).data().toString(), QStringLiteral("0,000"));
        // A stored result keeps its own value.
        const int andere = neu == 0 ? 1 : 0;
        // Its display must equal its own value in locale format with three decimals, such as 12.5
        // showing "12,500".
        QCOMPARE(model->index(andere, gesamt).data().toString(),
                 QLocale().toString(model->dataSet().value(andere, gesamt).toDouble(), 'f', 3));
    }

    // The water body and its sections get different survey dates; the report must take the water
    // body's, 2006-03-05.
    void reportTakesTheWaterBodysSurveyDate()
    {
        SqlQuery gew(m_dm->datenbank(), QStringLiteral("UPDATE GSKGEWAESSER SET DATUMERHBG = :D WHERE GEWNR = '100'"));
        gew.setParam(QStringLiteral("D"), QDate(2006, 3, 5));
        gew.execute();
        SqlQuery abschnitte(m_dm->datenbank(), QStringLiteral("UPDATE GSKGEWPARTS SET DATUMERHBG = :D WHERE GEWNR = '100'"));
        abschnitte.setParam(QStringLiteral("D"), QDate(2011, 7, 9));
        abschnitte.execute();
        // Reloading lets the form see the UPDATEs made straight in the database.
        m_form->GewaesserNeuLaden(QStringLiteral("100"));
        QCOMPARE(m_form->berichtDaten().erhebungsdatum, QDate(2006, 3, 5));
    }

    void reportWithoutSectionSaysSo()
    {
        // Water body 100 stays selected while water body 200 loses all its sections.
        DBGridGewaesser(*m_form)->setCurrentIndex(DBGridGewaesser(*m_form)->model()->index(0, 0));
        SqlQuery leeren(m_dm->datenbank(), QStringLiteral("DELETE FROM GSKGEWPARTS WHERE GEWNR = '200'"));
        leeren.execute();
        m_form->GewaesserNeuLaden(QStringLiteral("200"));
        // 0 is the section id once the loaded water body has no section.
        QCOMPARE(m_form->aktuelleAbschnittId(), 0);
        // The report fails and shows one message containing "kein Abschnitt".
        QVERIFY(!m_form->btnHTMLClick());
        QCOMPARE(int(m_messages.shown().size()), 1);
        QVERIFY(m_messages.shown().front().request.text.contains(QStringLiteral("kein Abschnitt")));
    }

    // Without the right the user learns why, once, and the status bar keeps the mark in view.
    void readOnlyIsExplainedOnce()
    {
        // The form is rebuilt with editing off and user "leser"; the old form goes first and the
        // script is cleared, so only this form's messages count.
        m_form.reset();
        m_messages.clear();
        TravoGsgkMainForm::Optionen o;
        o.bearbeitbar = false;
        o.benutzer = QStringLiteral("leser");
        m_form = std::make_unique<TravoGsgkMainForm>(*m_dm, o);
        // Building the form shows nothing yet.
        QVERIFY(m_messages.shown().empty());
        m_form->show();
        // The message comes after showing, possibly through the event loop, so QTRY_COMPARE waits
        // for it.
        QTRY_COMPARE(int(m_messages.shown().size()), 1);
        const QString text = m_messages.shown().front().request.text;
        // The text contains the user name in capitals, the right W_GEWRECHTE and the command
        // "fluvdb grant".
        QVERIFY2(text.contains(QStringLiteral("LESER")) && text.contains(QStringLiteral("W_GEWRECHTE"))
                     && text.contains(QStringLiteral("fluvdb grant")),
                 qPrintable(text));
        // Hiding and showing again must not repeat the message, even after a short wait for
        // pending events.
        m_form->hide();
        m_form->show();
        QTest::qWait(20);
        QCOMPARE(int(m_messages.shown().size()), 1);
        // Typing is impossible, so leaving never asks.
        bedienen(QStringLiteral("Gewässer"));
        QCOMPARE(int(m_messages.shown().size()), 1);
        QLabel *letztes = nullptr;
        // Of the status bar labels that contain the database path, the last one found is checked.
        for (QLabel *l : StatusBar1(*m_form)->findChildren<QLabel *>())
            if (l->text().contains(m_path))
                letztes = l;
        QVERIFY(letztes);
        QVERIFY(letztes->text().startsWith(QStringLiteral("nur Lesen")));
    }

    // A water body whose shown list is empty may still hold sections of
    // another version: the entry stays off, only a truly empty one goes.
    void deletingAWaterBodyNeedsItEmptyInEveryVersion()
    {
        // Row 1 is water body 200; archive entry 1 has no sections of it, so the list is empty.
        DBGridGewaesser(*m_form)->setCurrentIndex(DBGridGewaesser(*m_form)->model()->index(1, 0));
        QCOMPARE(m_form->aktuelleGewNr(), QStringLiteral("200"));
        QComboBox *box = DBlookupCbBoxUSEDHISTKEYS(*m_form);
        box->setCurrentIndex(1);
        Q_EMIT box->activated(1);
        QCOMPARE(DBGridAbschnitte(*m_form)->model()->rowCount(), 0);
        QAction *loeschen = m_form->aktion(QStringLiteral("Gewässer löschen"));
        // An empty shown list is not enough: 200 still has sections in the current data, so
        // deleting stays off, and the tooltip names it.
        QVERIFY(!loeschen->isEnabled());
        QVERIFY2(loeschen->toolTip().contains(QStringLiteral("200")), qPrintable(loeschen->toolTip()));

        // Water body 300 has no section in any version.
        SqlQuery neu(m_dm->datenbank(), QStringLiteral("INSERT INTO GSKGEWAESSER (GEWNR, GEWNAME, VONSTATION, BISSTATION) "
                                                           "VALUES ('300', 'Leerbach', 0, 1000)"));
        neu.execute();
        m_form->GewaesserNeuLaden(QStringLiteral("300"));
        QCOMPARE(m_form->aktuelleGewNr(), QStringLiteral("300"));
        QVERIFY(loeschen->isEnabled());
        // Ja answers the delete confirmation.
        m_messages.addAnswer(MsgButton::Ja);
        loeschen->trigger();
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER WHERE GEWNR = :GEWNR"), QStringLiteral("300")).toInt(), 0);
        // 300 is gone while the three sections of 200 are untouched.
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE GEWNR = :GEWNR"), QStringLiteral("200")).toInt(), 3);
    }

    // A finding double-clicked in the check window shows its section and the parameter's page.
    void checkWindowLeadsToTheFinding_data()
    {
        // Each row pairs a finding's type id with the caption of the tab that must become current;
        // 0 stands for the section itself.
        QTest::addColumn<int>("typId");
        QTest::addColumn<QString>("seite"); // tab caption expected
        QTest::newRow("a list") << 510 << "5 - Uferstruktur";
        QTest::newRow("a main parameter") << 300 << "3 - Querprofil";
        QTest::newRow("the section") << 0 << "Gewässer";
    }
    void checkWindowLeadsToTheFinding()
    {
        QFETCH(int, typId);
        QFETCH(QString, seite);
        PruefungsFenster *fenster = m_form->befehle().Pruefen(true);
        QVERIFY(fenster);
        QVERIFY(fenster->isVisible());
        // The target is the highest section id of water body 200, which is not shown at start, so
        // the finding must switch the water body as well.
        const int ziel = [&] {
            SqlQuery q(m_dm->datenbank(), QStringLiteral("SELECT MAX(ID) FROM GSKGEWPARTS WHERE GEWNR = '200'"));
            return q.open().value(0, 0).toInt();
        }();
        // The signal is emitted directly with water body, section id and type id.
        Q_EMIT fenster->befundGewaehlt(QStringLiteral("200"), ziel, typId);
        QCOMPARE(m_form->aktuelleGewNr(), QStringLiteral("200"));
        QCOMPARE(m_form->aktuelleAbschnittId(), ziel);
        QCOMPARE(PageControl1(*m_form)->tabText(PageControl1(*m_form)->currentIndex()), seite);
        // Nothing was typed, so going to the finding asks nothing.
        QVERIFY2(m_messages.shown().empty(), qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        fenster->close();
    }

    // "Bänder als GeoPackage für QGIS": the shown water body of the chosen version.
    void geoPackageOfTheShownWaterBody()
    {
        // The file is removed first, so the size check proves this export wrote it.
        const QString datei = TestDatabase::workDirectory() + QStringLiteral("/aabach.gpkg");
        QFile::remove(datei);
        QVERIFY2(m_form->befehle().GeoPaketExportieren(datei), qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QVERIFY(QFileInfo(datei).size() > 0);
        QCOMPARE(int(m_messages.shown().size()), 1);
        const QString text = m_messages.shown().front().request.text;
        // The message counts the five current sections of water body 100.
        QVERIFY2(text.contains(QStringLiteral("5 Abschnitte")), qPrintable(text));
        // File name and message say which version went out.
        QVERIFY2(text.contains(QStringLiteral("(Gewässer 100, aktuelle Daten)")), qPrintable(text));
        // The suggested file name carries the water body number.
        QCOMPARE(m_form->befehle().GeoPaketDateiVorschlag(), QStringLiteral("baender-100.gpkg"));
        // The archive's two sections when the archive is chosen.
        SqlQuery archiv(m_dm->datenbank(), QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (2006, 'Kartierung 2006')"));
        archiv.execute();
        m_messages.clear();
        DBlookupCbBoxUSEDHISTKEYS(*m_form)->setCurrentIndex(1);
        Q_EMIT DBlookupCbBoxUSEDHISTKEYS(*m_form)->activated(1);
        QVERIFY2(m_form->befehle().GeoPaketExportieren(datei), qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        // With the archive chosen only its two sections go out, and the message and file name name
        // archive 2006.
        QVERIFY2(m_messages.shown().front().request.text.contains(QStringLiteral("2 Abschnitte")),
                 qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QVERIFY2(m_messages.shown().front().request.text.contains(QStringLiteral("(Gewässer 100, Archiv 2006)")),
                 qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(m_form->befehle().GeoPaketDateiVorschlag(), QStringLiteral("baender-100-archiv-2006.gpkg"));
    }

    // "Karte als PDF …": QGIS prints the sheet of the shown water body, cut
    // out of the network beside the database; without that network the
    // workbench says so and writes nothing.
    void mapSheetOfTheShownWaterBody()
    {
        const QString pdf = TestDatabase::workDirectory() + QStringLiteral("/aabach.pdf");
        QFile::remove(pdf);
        // Without the network file beside the database the export fails with one message and
        // writes no PDF.
        QFile::remove(DemoNetz::dateiFuer(m_path));
        QVERIFY(!m_form->befehle().KarteAlsPdf(pdf, false));
        QCOMPARE(int(m_messages.shown().size()), 1);
        QVERIFY2(m_messages.shown().front().request.text.contains(QStringLiteral("Für die Karte fehlt das Gewässernetz")),
                 qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QVERIFY(!QFile::exists(pdf));

        m_messages.clear();
        // A single line for water body 100, 500 units long from (0,0) to (300,400).
        NetzFixture::schreiben(DemoNetz::dateiFuer(m_path), {NetzFixture::Linie{QStringLiteral("100"), {{0, 0}, {300, 400}}}});
        QVERIFY2(m_form->befehle().KarteAlsPdf(pdf, false), qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QVERIFY2(m_messages.shown().empty(), qPrintable(m_messages.shownTexts().join(QLatin1Char('|'))));
        QProcess text;
        // pdftotext with "-" writes the text to standard output, waiting at most 60 seconds.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString seiten = QString::fromUtf8(text.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so one form feed means a single page.
        QCOMPARE(seiten.count(QLatin1Char('\f')), 1);
        QVERIFY2(seiten.contains(QStringLiteral("Aabach")) && seiten.contains(QStringLiteral("Stationen 0 bis 500 m, 5 Abschnitte")),
                 qPrintable(seiten));
        // The network file lives beside the database copy and is removed so it does not remain
        // there.
        QFile::remove(DemoNetz::dateiFuer(m_path));
    }

    void rightClickKeepsTheCurrentRow_data()
    {
        // Object names of the three grids, looked up with findChild.
        QTest::addColumn<QString>("grid");
        QTest::newRow("Gewässer") << "DBGridGewaesser";
        QTest::newRow("Abschnitte") << "DBGridAbschnitte";
        QTest::newRow("Übersicht") << "DBGridUebersicht";
    }
    void rightClickKeepsTheCurrentRow()
    {
        QFETCH(QString, grid);
        auto *view = m_form->findChild<QTableView *>(grid);
        QVERIFY(view);
        // The grid's grandparent is the page of the second tab control holding it; the section
        // grid also needs tab 1 made current.
        PageControl2(*m_form)->setCurrentWidget(view->parentWidget()->parentWidget());
        if (grid == QLatin1String("DBGridAbschnitte"))
            PageControl2(*m_form)->setCurrentIndex(1);
        // Waits until the grid is really on screen before clicking.
        QTRY_VERIFY(view->isVisible());
        // A typed value makes any move ask, so a right click that moved would show a question.
        wertEintippen();
        const QString getippt = listenText();
        const int zeile = view->currentIndex().row();
        QSignalSpy menu(view, &QWidget::customContextMenuRequested);
        // Target is cell row 1, column 1, a row other than the current one.
        const QRect ziel = view->visualRect(view->model()->index(1, 1));
        // A right click may neither change the row nor ask.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, ziel.center());
        // The window system follows a right press with a context-menu event;
        // a click sent straight to the widget does not.
        QContextMenuEvent kontext(QContextMenuEvent::Mouse, ziel.center(), view->viewport()->mapToGlobal(ziel.center()));
        // The context-menu event is sent by hand, and a popup it opens is closed so it cannot
        // catch later input.
        QApplication::sendEvent(view->viewport(), &kontext);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCOMPARE(view->currentIndex().row(), zeile);
        QVERIFY(m_messages.shown().empty());
        QCOMPARE(listenText(), getippt);
        // One customContextMenuRequested signal is expected only when the grid uses a custom
        // context menu.
        if (view->contextMenuPolicy() == Qt::CustomContextMenu)
            QCOMPARE(menu.count(), 1);
        // A left click still moves (and asks).
        m_messages.addAnswer(MsgButton::Nein);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ziel.center());
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(int(m_messages.shown().size()), 1);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestEingabenBewahren)
#include "tst_eingabenbewahren.moc"
