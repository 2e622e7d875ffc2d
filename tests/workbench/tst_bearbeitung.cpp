/*
 * Exercises the workbench's editing paths: the new-water-body and section dialogs, their
 * validation, renumbering, copying and cloning sections, batch recomputation, saving, discarding
 * and archive handling. Before each test, init makes a fresh database copy with demo water body
 * 100 "Aabach", which has six current sections and three in archive 2006. It then installs a
 * scripted message service and builds the main form on top of them. Message boxes and input boxes
 * take their answers from queues on m_messages and are recorded for checks. The section dialog is
 * answered by a DialogAntwort set through eingabeSetzen. Results are checked with SQL on the same
 * data module that the form uses.
 */
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/assessment/gsk_stddefs.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"
#include "core/store/demodaten.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/historydefform.h"
#include "core/workbench/historytablemodel.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/gsk_form_gew_abschnitt.h"
#include "core/workbench/gewaessernummerfrage.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/wertgrid.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Fills the dialog's fields and accepts it.
struct DialogEingabe
{
    QString nummer;
    QString name;
    // A null string leaves its field untouched (setzen skips it), while an empty but non-null
    // string would clear the field.
    QString gewVon, gewBis, abschnVon, abschnBis;
};

} // namespace

class TestBearbeitung : public QObject
{
    Q_OBJECT

private:
    QString m_path;
    std::unique_ptr<TRAVODB_DataModule> m_dm;
    std::unique_ptr<TravoGsgkMainForm> m_form;
    // Records every box and input shown and answers from queued answers and inputs; init clears it
    // for each test.
    ScriptedMessageService m_messages;
    std::unique_ptr<ScopedMessageService> m_scope;
    std::unique_ptr<DialogAntwort<Tgew_abschnitt_Form>> m_eingabe;

    // Opens a separate connection; a test uses one as another workstation writing the same rows.
    static std::unique_ptr<TRAVODB_DataModule> verbinden(const QString &path) { return TestDatabase::connected(path); }

    QVariant wert(const QString &sql)
    {
        SqlQuery q(m_dm->datenbank(), sql);
        return q.open().value(0, 0);
    }

    // Replaces any earlier answerer. The lambda copies e, sets each given field and emits
    // editingFinished as after typing, then accepts the dialog.
    void eingabeSetzen(const DialogEingabe &e)
    {
        // Answers every later section dialog of the test case.
        m_eingabe = std::make_unique<DialogAntwort<Tgew_abschnitt_Form>>([e](Tgew_abschnitt_Form &f) {
            auto setzen = [](QLineEdit *edit, const QString &text) {
                if (!text.isNull()) {
                    edit->setText(text);
                    Q_EMIT edit->editingFinished();
                }
            };
            setzen(f.GewNummerEdit, e.nummer);
            setzen(f.GewNameEdit, e.name);
            setzen(f.GewVonEdit, e.gewVon);
            setzen(f.GewBisEdit, e.gewBis);
            setzen(f.AbschnVonEdit, e.abschnVon);
            setzen(f.AbschnBisEdit, e.abschnBis);
            return int(QDialog::Accepted);
        });
    }

    QList<int> abschnittIds()
    {
        QList<int> ids;
        // Assumes the section grid's model is a DataSetModel and reads IDs in the grid's row
        // order.
        auto *model = static_cast<DataSetModel *>(DBGridAbschnitte(*m_form)->model());
        for (int r = 0; r < model->rowCount(); ++r)
            ids << model->dataSet().value(r, QStringLiteral("ID")).toInt();
        return ids;
    }

    void zeigeAbschnitt(int row) { DBGridAbschnitte(*m_form)->setCurrentIndex(DBGridAbschnitte(*m_form)->model()->index(row, 0)); }

    // The stored values of a section as "TYPID/TEMPLATEID/L/M/R", ordered so two sections compare
    // as plain strings; a row 110/11002 with WERT_M 1 reads "110/11002/0/1/0". Values are cut to
    // integers.
    QString sulgText(int id)
    {
        SqlQuery q(m_dm->datenbank(), QStringLiteral("SELECT TYPID, TEMPLATEID, WERT_L, WERT_M, WERT_R FROM GSKDATENSULG "
                                                         "WHERE GEWPARTID = :ID ORDER BY TYPID, TEMPLATEID"));
        q.setParam(QStringLiteral("ID"), id);
        QStringList zeilen;
        const DataSet rows = q.open();
        for (const auto &r : rows.rows())
            zeilen << QStringLiteral("%1/%2/%3/%4/%5").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toInt()).arg(r[4].toInt());
        return zeilen.join(QLatin1Char(';'));
    }

private Q_SLOTS:
    // Station texts are parsed with German separators, e.g. "1.234" as thousands.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        // Each test gets its own copy, so writes in one test never reach another.
        m_path = TestDatabase::freshCopy();
        m_dm = verbinden(m_path);
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 6, 100}, 3);
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 3, 100}, 8, 2006);
        m_messages.clear();
        // The scope is set up before the form, so boxes shown while it is built are already
        // captured.
        m_scope = std::make_unique<ScopedMessageService>(&m_messages);
        m_form = std::make_unique<TravoGsgkMainForm>(*m_dm, TravoGsgkMainForm::Optionen{});
    }

    // Released in reverse order of creation: the form goes before the data module it was built on,
    // and the message scope stays until the form is gone.
    void cleanup()
    {
        m_eingabe.reset();
        m_form.reset();
        m_scope.reset();
        m_dm.reset();
    }

    void stationTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal");
        // Worked examples: "1.234" is 1234, "12,6" rounds to 13, blanks inside are dropped;
        // anything unparseable or beyond the int range yields "0".
        QTest::newRow("thousands") << "1.234" << "1234";
        QTest::newRow("decimal rounds") << "12,6" << "13";
        QTest::newRow("blanks") << " 1 500 " << "1500";
        QTest::newRow("exponent is no station") << "1e9" << "0";
        QTest::newRow("double minus") << "--5" << "0";
        QTest::newRow("two commas") << "12,5,3" << "0";
        QTest::newRow("text") << "abc" << "0";
        QTest::newRow("too large") << "99999999999" << "0";
        QTest::newRow("negative") << "-250" << "-250";
    }
    void stationTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        QCOMPARE(StationNormalisieren(text, QLocale(QLocale::German, QLocale::Germany)), normal);
    }

    void validation_data()
    {
        // Modus 0 checks only number and water-body stations; modes 2 and 3 also check the section
        // against them, with messages ending in \r and joined in order.
        QTest::addColumn<int>("modus");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<int>("gewVon");
        QTest::addColumn<int>("gewBis");
        QTest::addColumn<int>("von");
        QTest::addColumn<int>("bis");
        QTest::addColumn<bool>("gueltig");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("water body ok") << 0 << "1" << 0 << 100 << 0 << 0 << true << "";
        QTest::newRow("no number") << 0 << "" << 0 << 100 << 0 << 0 << false << "Keine Gewässernummer angegeben\r";
        QTest::newRow("from = to") << 0 << "1" << 100 << 100 << 0 << 0 << false << "Von-bis-Stationierung fehlerhaft.\r";
        QTest::newRow("water body mode ignores sections") << 0 << "1" << 100 << 1000 << 0 << 5000 << true << "";
        QTest::newRow("section before start") << 2 << "1" << 100 << 1000 << 0 << 500 << false << "Von-Station außerhalb des Gewässers.\r";
        QTest::newRow("section after end") << 3 << "1" << 100 << 1000 << 200 << 1500 << false << "Bis-Station außerhalb des Gewässers.\r";
        QTest::newRow("both outside, in order") << 2 << "1" << 100 << 1000 << 0 << 1500 << false
                                               << "Von-Station außerhalb des Gewässers.\rBis-Station außerhalb des Gewässers.\r";
        QTest::newRow("from = to accepted") << 2 << "1" << 100 << 1000 << 300 << 300 << true << "";
        QTest::newRow("from > to refused") << 2 << "1" << 100 << 1000 << 400 << 300 << false
                                          << "Von-Station des Abschnitts liegt hinter der Bis-Station.\r";
    }
    void validation()
    {
        QFETCH(int, modus);
        QFETCH(QString, nummer);
        QFETCH(int, gewVon);
        QFETCH(int, gewBis);
        QFETCH(int, von);
        QFETCH(int, bis);
        QFETCH(bool, gueltig);
        QFETCH(QString, meldung);
        typGsgkAbschnittStruc rec;
        rec.GewNr = nummer;
        rec.GewVon = gewVon;
        rec.GewBis = gewBis;
        rec.AbschnittVon = von;
        rec.AbschnittBis = bis;
        // Starts opposite to the expectation, so a call that never writes ok fails the check.
        bool ok = !gueltig;
        QCOMPARE(GewAbschnittPruefen(modus, rec, &ok), meldung);
        QCOMPARE(ok, gueltig);
    }

    void newWaterBodyIsTrimmedAndInvalidInputWritesNothing()
    {
        // The padded number is stored trimmed as '4711', and "1.500" is stored as 1500.
        eingabeSetzen({QStringLiteral("  4711  "), QStringLiteral("Neubach"), QStringLiteral("0"), QStringLiteral("1.500"), {}, {}});
        QVERIFY(m_form->NeuesGewaesser());
        QCOMPARE(wert(QStringLiteral("SELECT BISSTATION FROM GSKGEWAESSER WHERE GEWNR = '4711'")).toInt(), 1500);

        // Equal von and bis stations are refused before any write.
        eingabeSetzen({QStringLiteral("4712"), QStringLiteral("Falsch"), QStringLiteral("500"), QStringLiteral("500"), {}, {}});
        QVERIFY(!m_form->NeuesGewaesser());
        QCOMPARE(m_messages.shownTexts().last(), QStringLiteral("Von-bis-Stationierung fehlerhaft.\r"));
        QCOMPARE(m_messages.shown().back().request.helpContext, 10);
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER WHERE GEWNR = '4712'")).toInt(), 0);

        // An existing number is refused by the database and the user is told.
        eingabeSetzen({QStringLiteral("4711"), QStringLiteral("Doppelt"), QStringLiteral("0"), QStringLiteral("10"), {}, {}});
        QVERIFY(!m_form->NeuesGewaesser());
        QVERIFY(m_messages.shownTexts().last().startsWith(QStringLiteral("Das Gewässer 4711 konnte nicht angelegt werden.")));
    }

    // Numbers and names leave the program as Windows-1252 C strings (the
    // exports): what cannot travel that way is refused where it is typed.
    void namesTheExportsCannotCarryAreRefused_data()
    {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("meldung"); // empty: accepted
        const QString steuer = QStringLiteral("%1 enthält das Steuerzeichen %2; es ist dort nicht erlaubt.\r");
        const QString fremd = QStringLiteral("%1 enthält das Zeichen \u201E%2\u201C (%3), das im Zeichensatz "
                                             "Windows-1252 nicht vorkommt und nicht weitergegeben werden kann.\r");
        // The NUL sits inside the QString and is named by its code point.
        QTest::newRow("NUL in the number") << QStringLiteral("47") + QChar(0) + QStringLiteral("11") << "Neubach"
                                           << steuer.arg(QStringLiteral("Die Gewässernummer"), QStringLiteral("U+0000"));
        QTest::newRow("tab in the name") << "4711" << "Neu\tbach"
                                         << steuer.arg(QStringLiteral("Der Gewässername"), QStringLiteral("U+0009"));
        QTest::newRow("C1 control in the name") << "4711" << QStringLiteral("Neu\u0085bach")
                                                << steuer.arg(QStringLiteral("Der Gewässername"), QStringLiteral("U+0085"));
        QTest::newRow("DEL in the number") << QStringLiteral("4711\u007F") << "Neubach"
                                           << steuer.arg(QStringLiteral("Die Gewässernummer"), QStringLiteral("U+007F"));
        QTest::newRow("Cyrillic letter in the number")
            << QStringLiteral("4711\u0416") << "Neubach"
            << fremd.arg(QStringLiteral("Die Gewässernummer"), QStringLiteral("\u0416"), QStringLiteral("U+0416"));
        // The wave is two UTF-16 units in a QString but is reported as the single code point
        // U+1F30A.
        QTest::newRow("character beyond the BMP in the name")
            << "4711" << QStringLiteral("Bach \U0001F30A")
            << fremd.arg(QStringLiteral("Der Gewässername"), QStringLiteral("\U0001F30A"), QStringLiteral("U+1F30A"));
        // Both fields are checked; the number's message comes first, the name's is appended.
        QTest::newRow("both wrong: both named")
            << QStringLiteral("4711\u0416") << "Neu\tbach"
            << fremd.arg(QStringLiteral("Die Gewässernummer"), QStringLiteral("\u0416"), QStringLiteral("U+0416"))
                   + steuer.arg(QStringLiteral("Der Gewässername"), QStringLiteral("U+0009"));
        // The euro sign, the en dash and the low and high quotes exist in Windows-1252 though not
        // in Latin-1, so they pass.
        QTest::newRow("Windows-1252 beyond Latin-1 is fine")
            << QStringLiteral("4711-\u20AC") << QStringLiteral("Ölbach \u2013 Süd \u201Ealt\u201C") << QString();
        QTest::newRow("markup is text, and fine") << "4711" << "<b>x</b>" << QString();
    }
    // Accepted input adds exactly one row, and the name reads back unchanged through a bound
    // number; refused input adds none.
    void namesTheExportsCannotCarryAreRefused()
    {
        QFETCH(QString, nummer);
        QFETCH(QString, name);
        QFETCH(QString, meldung);
        const int vorher = wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER")).toInt();
        eingabeSetzen({nummer, name, QStringLiteral("0"), QStringLiteral("1000"), {}, {}});
        QCOMPARE(m_form->NeuesGewaesser(), meldung.isEmpty());
        if (meldung.isEmpty()) {
            QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER")).toInt(), vorher + 1);
            SqlQuery q(m_dm->datenbank(), QStringLiteral("SELECT GEWNAME FROM GSKGEWAESSER WHERE GEWNR = :NR"));
            q.setParam(QStringLiteral("NR"), nummer);
            QCOMPARE(q.open().value(0, 0).toString(), name);
            return;
        }
        QCOMPARE(m_messages.shownTexts().last(), meldung);
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER")).toInt(), vorher);
    }

    // A name already stored stays editable: only what is typed now is checked.
    void storedNamesAreNotCheckedAgain()
    {
        // The record already holds a Cyrillic number and a tab in the name, as if stored earlier.
        typGsgkAbschnittStruc rec;
        rec.GewNr = QStringLiteral("47\u0416");
        rec.GewName = QStringLiteral("Alt\tname");
        rec.GewVon = 0;
        rec.GewBis = 100;
        // Changing only the bis-station is accepted, since number and name are not retyped.
        eingabeSetzen({{}, {}, {}, QStringLiteral("200"), {}, {}});
        QVERIFY(GewAbschnittDialog(0, rec, nullptr));
        QCOMPARE(rec.GewBis, 200);
        // Retyping the name with a tab is refused.
        eingabeSetzen({{}, QStringLiteral("Neu\tname"), {}, {}, {}, {}});
        QVERIFY(!GewAbschnittDialog(0, rec, nullptr));
        QVERIFY(m_messages.shownTexts().last().startsWith(QStringLiteral("Der Gewässername enthält das Steuerzeichen U+0009")));
    }

    // The question for a water body's new number: trimmed, asked again after
    // an empty answer, the old number or more than 50 characters; nothing
    // when cancelled. The data module's renumbering is tst_ravodb_datamodule's.
    void renumberingQuestion_data()
    {
        // Builds strings of n copies of one character for the length rows.
        const auto zeichen = [](QChar c, int n) { return QString(n, c); };
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QStringList>("antworten"); // after the last one the box is cancelled
        QTest::addColumn<QString>("neu");           // empty: cancelled
        QTest::addColumn<int>("fragen");
        QTest::newRow("apostrophes") << "2734'1" << QStringList{"2734'2"} << "2734'2" << 1;
        QTest::newRow("quotes and semicolons") << "A\"1;2" << QStringList{"B'; DELETE FROM GSKOBJECT; --"}
                                                << "B'; DELETE FROM GSKOBJECT; --" << 1;
        QTest::newRow("umlauts") << "Mühlbach-ä" << QStringList{"Öße'1"} << "Öße'1" << 1;
        // " 12" trimmed is "12", which differs from the old " 12", so it is accepted at once.
        QTest::newRow("old number with leading blank") << " 12" << QStringList{" 12"} << "12" << 1;
        QTest::newRow("empty answer repeats") << "4711" << QStringList{"", "4712"} << "4712" << 2;
        QTest::newRow("blank answer repeats") << "4711" << QStringList{"   ", "4712"} << "4712" << 2;
        // " 4711 " trimmed equals the old number, so the question is asked again.
        QTest::newRow("old number in blanks repeats") << "4711" << QStringList{" 4711 ", "4712"} << "4712" << 2;
        QTest::newRow("comparison is case-sensitive") << "a7" << QStringList{"A7"} << "A7" << 1;
        QTest::newRow("51 characters repeat") << "4711" << QStringList{zeichen(u'x', 51), zeichen(u'x', 50)}
                                              << zeichen(u'x', 50) << 2;
        // Fifty 'ä' are accepted though they take 100 bytes in UTF-8, so the limit counts
        // characters.
        QTest::newRow("50 umlauts fit") << "4711" << QStringList{zeichen(u'ä', 50)} << zeichen(u'ä', 50) << 1;
        // Two leading blanks and one trailing blank are trimmed first, leaving exactly 50
        // characters.
        QTest::newRow("trimmed to 50") << "4711" << QStringList{QStringLiteral("  ") + zeichen(u'y', 50) + QStringLiteral(" ")}
                                       << zeichen(u'y', 50) << 1;
        QTest::newRow("cancel") << "4711" << QStringList{} << "" << 1;
        QTest::newRow("cancel after a bad answer") << "4711" << QStringList{zeichen(u'z', 51)} << "" << 2;
    }
    void renumberingQuestion()
    {
        QFETCH(QString, alt);
        QFETCH(QStringList, antworten);
        QFETCH(QString, neu);
        QFETCH(int, fragen);
        // Each input box takes the next queued answer; once the queue is empty the box counts as
        // cancelled.
        for (const QString &a : antworten)
            m_messages.addInput(a);

        QCOMPARE(NeueGewaesserNummerErfragen(alt), neu.isEmpty() ? std::nullopt : std::optional<QString>(neu));

        // Every refused answer costs one more question, and each must show caption, prompt and the
        // old number preset.
        QCOMPARE(int(m_messages.inputsShown().size()), fragen);
        for (const InputRequest &r : m_messages.inputsShown()) {
            QCOMPARE(r.caption, QStringLiteral("Gewässernummer ") + alt + QStringLiteral(" ändern"));
            QCOMPARE(r.prompt, QStringLiteral("Neue Nummer:"));
            QCOMPARE(r.initial, alt);
        }
    }

    // Renumbering asks again after a number the exports cannot carry.
    void renumberingRefusesBadCharacters()
    {
        // Answers in order: Cyrillic refused, NUL refused, then " 4800 " accepted trimmed; only
        // the two refusals show a box.
        m_messages.addInput(QStringLiteral("4800\u0416"));
        m_messages.addInput(QStringLiteral("48") + QChar(0));
        m_messages.addInput(QStringLiteral(" 4800 "));
        QCOMPARE(NeueGewaesserNummerErfragen(QStringLiteral("100")), std::optional<QString>(QStringLiteral("4800")));
        QCOMPARE(m_messages.shownTexts(),
                 QStringList({QStringLiteral("Die Gewässernummer enthält das Zeichen \u201E\u0416\u201C (U+0416), das im "
                                             "Zeichensatz Windows-1252 nicht vorkommt und nicht weitergegeben werden kann."),
                              QStringLiteral("Die Gewässernummer enthält das Steuerzeichen U+0000; es ist dort nicht erlaubt.")}));
    }

    // Names are shown as typed: markup in a name is neither rendered nor
    // followed (an <img> would load a local file).
    void labelsShowNamesAsText()
    {
        const QString name = QStringLiteral("<b>x</b><img src=\"/nonexistent.png\">");
        // A new form is built so it loads the water body with the markup name.
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("001"), name, 2, 100}, 5);
        m_form = std::make_unique<TravoGsgkMainForm>(*m_dm, TravoGsgkMainForm::Optionen{});
        m_form->GewaesserNeuLaden(QStringLiteral("001"));
        zeigeAbschnitt(1);
        QVERIFY2(GewNrAbschnLabel(*m_form)->text().contains(name), qPrintable(GewNrAbschnLabel(*m_form)->text()));
        int gefunden = 0;
        for (QLabel *label : m_form->findChildren<QLabel *>()) {
            if (!label->text().contains(name))
                continue;
            ++gefunden;
            // The label looks the same once told to show plain text: it did already.
            label->resize(900, 40);
            const QImage gezeigt = label->grab().toImage();
            // Identical images before and after switching to plain text show the label was not
            // rendering markup.
            label->setTextFormat(Qt::PlainText);
            QVERIFY2(label->grab().toImage() == gezeigt, qPrintable(label->objectName()));
        }
        QVERIFY(gefunden >= 2); // the section header and the supplement's heading
    }

    void editingASectionKeepsPotentialAndNotes()
    {
        // The section current when the form opens.
        const int id = m_form->aktuelleAbschnittId();
        m_dm->datenbank().executeImmediate(
            QStringLiteral("UPDATE GSKGEWPARTS SET POTENTIAL = 5, ERGAENZPOT = 'Notiz' WHERE ID = %1").arg(id));
        // Only the section stations are given; the water-body fields keep their values.
        eingabeSetzen({{}, {}, {}, {}, QStringLiteral("0"), QStringLiteral("150")});
        m_form->bearbeitung().AbschnittBearbeiten();
        QCOMPARE(wert(QStringLiteral("SELECT BISSTATION FROM GSKGEWPARTS WHERE ID = %1").arg(id)).toInt(), 150);
        QCOMPARE(wert(QStringLiteral("SELECT POTENTIAL FROM GSKGEWPARTS WHERE ID = %1").arg(id)).toInt(), 5);
        QCOMPARE(wert(QStringLiteral("SELECT ERGAENZPOT FROM GSKGEWPARTS WHERE ID = %1").arg(id)).toString(), QStringLiteral("Notiz"));
    }

    void pasteCopiesOntoTheCurrentSectionOnly()
    {
        const QList<int> ids = abschnittIds();
        const QString a = sulgText(ids[0]);
        const QString b = sulgText(ids[1]);
        QVERIFY(a != b);
        zeigeAbschnitt(0);
        // Pasting onto the section just remembered is refused with the "nothing remembered"
        // message.
        m_form->bearbeitung().AbschnittParameterMerken();
        m_form->bearbeitung().AbschnittParameterEinfuegen();
        QCOMPARE(m_messages.shownTexts().last(), QStringLiteral("Kein Abschnitt gemerkt..."));
        zeigeAbschnitt(1);
        // The copy asks first; the queued Ja confirms it.
        m_messages.addAnswer(MsgButton::Ja);
        m_form->bearbeitung().AbschnittParameterEinfuegen();
        QVERIFY(m_messages.shownTexts().last().startsWith(QStringLiteral("Kopiere von 100 Aabach 0 - 100\n\rnach 100 Aabach Abschnitt 100 - 200")));
        // B now holds A's values and A is unchanged.
        QCOMPARE(sulgText(ids[1]), a);
        QCOMPARE(sulgText(ids[0]), a);
        // B's results follow its new values: they equal A's.
        QCOMPARE(wert(QStringLiteral("SELECT GESAMT FROM GSKGEWPARTS WHERE ID = %1").arg(ids[1])).toDouble(),
                 wert(QStringLiteral("SELECT GESAMT FROM GSKGEWPARTS WHERE ID = %1").arg(ids[0])).toDouble());
    }

    void cloneSitsNextToItsSourceAndBecomesTheClipboardSource()
    {
        const QList<int> vorher = abschnittIds();
        zeigeAbschnitt(2);
        m_messages.addAnswer(MsgButton::Ja);
        // Cloning section 200–300 after a Ja; the new row must sit directly after its source in
        // the grid.
        const int neu = m_form->AbschnittKlonen(true);
        QVERIFY(neu > 0);
        QVERIFY(m_messages.shownTexts().first().startsWith(QStringLiteral("Klonen von 100 Aabach Abschnitt 200 - 300?")));
        const QList<int> nachher = abschnittIds();
        QCOMPARE(nachher.size(), vorher.size() + 1);
        QCOMPARE(nachher[2], vorher[2]);
        QCOMPARE(nachher[3], neu);
        QCOMPARE(sulgText(neu), sulgText(vorher[2]));
        QCOMPARE(m_form->bearbeitung().gemerkteId(), vorher[2]);
        // The water body is shown anew from its first section.
        QCOMPARE(m_form->aktuelleAbschnittId(), nachher[0]);
        // A second call with false still yields a new id; no answer is queued for it.
        QCOMPARE(m_form->AbschnittKlonen(false) > 0, true);
    }

    void batchRecomputeTouchesOnlyTheChosenArchive()
    {
        // Zeroing every result makes all sections stale, so each one the run covers is written.
        m_dm->datenbank().executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = 0"));
        DBlookupCbBoxUSEDHISTKEYS(*m_form)->setCurrentIndex(DBlookupCbBoxUSEDHISTKEYS(*m_form)->findData(2006));
        m_form->GewaesserWechsel();
        // Row 2 is chosen so the check that the run ends on row 0 shows a move.
        zeigeAbschnitt(2);
        m_messages.addAnswer(MsgButton::Ja);
        QCOMPARE(m_form->bearbeitung().AlleAbschnitteNeuRechnen(), 3);
        QCOMPARE(m_messages.shown().front().request.kind, MsgKind::Bestaetigen);
        // The confirmation defaults to Nein, so a stray Enter changes nothing.
        QCOMPARE(m_messages.shown().front().request.defaultButton, std::optional<MsgButton>(MsgButton::Nein));
        // Only archive 2006 is recomputed; current sections keep their zeros.
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY = 2006 AND GESAMT > 0")).toInt(), 3);
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY IS NULL AND GESAMT > 0")).toInt(), 0);
        // Said in the last panel; the other panels stay in view.
        const QList<QLabel *> panels = StatusBar1(*m_form)->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(panels.last()->text(), QStringLiteral("3 von 3 Abschnitten neu berechnet, 3 geändert und gespeichert"));
        QCOMPARE(DBGridAbschnitte(*m_form)->currentIndex().row(), 0);
        QVERIFY(StatusBar1(*m_form)->currentMessage().isEmpty());
        // Answering Nein recomputes nothing and returns 0.
        m_messages.addAnswer(MsgButton::Nein);
        QCOMPARE(m_form->bearbeitung().AlleAbschnitteNeuRechnen(), 0);
    }

    // A run over sections whose stored results are already their
    // recomputation writes nothing and says so; the question names the water
    // body and how many sections it takes.
    void batchOverUnchangedSectionsSavesNothing()
    {
        // The first run brings every stored result up to date, so the second has nothing to
        // change.
        m_messages.addAnswer(MsgButton::Ja);
        m_form->bearbeitung().AlleAbschnitteNeuRechnen();
        // A write raises a row's ROWVERSION, so an unchanged sum shows that no row was written.
        const QString versionen = QStringLiteral("SELECT SUM(COALESCE(ROWVERSION, 0)) FROM GSKGEWPARTS");
        const qlonglong vorher = wert(versionen).toLongLong();

        m_messages.clear();
        m_messages.addAnswer(MsgButton::Ja);
        QCOMPARE(m_form->bearbeitung().AlleAbschnitteNeuRechnen(), 0);
        QCOMPARE(wert(versionen).toLongLong(), vorher);
        QCOMPARE(m_messages.shownTexts(),
                 QStringList{QStringLiteral("Alle Abschnitte berechnen und speichern?\r\r100 Aabach: 6 Abschnitte")});
        const QList<QLabel *> panels = StatusBar1(*m_form)->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(panels.last()->text(), QStringLiteral("6 von 6 Abschnitten neu berechnet, 0 geändert und gespeichert"));

        // One section with a stale result: that one alone is written.
        m_dm->datenbank().executeImmediate(
            QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = 0 WHERE VONSTATION = 300 AND HISTKEY IS NULL"));
        m_messages.addAnswer(MsgButton::Ja);
        QCOMPARE(m_form->bearbeitung().AlleAbschnitteNeuRechnen(), 1);
        QCOMPARE(panels.last()->text(), QStringLiteral("6 von 6 Abschnitten neu berechnet, 1 geändert und gespeichert"));
    }

    // A section the server refuses stops the batch with one box naming it;
    // the sections before it stay saved, none after it is written.
    void batchStopsAtARefusedSection()
    {
        m_dm->datenbank().executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = 0"));
        m_dm->datenbank().executeImmediate(QStringLiteral("CREATE EXCEPTION E_TEST_GESPERRT 'Abschnitt gesperrt'"));
        // The trigger refuses the third current section, 200–300, so the run stops after two.
        m_dm->datenbank().executeImmediate(QStringLiteral(
            "CREATE TRIGGER T_TEST_GESPERRT FOR GSKGEWPARTS ACTIVE BEFORE UPDATE AS BEGIN "
            "IF (NEW.VONSTATION = 200 AND NEW.HISTKEY IS NULL) THEN EXCEPTION E_TEST_GESPERRT; END"));
        m_messages.addAnswer(MsgButton::Ja);
        QCOMPARE(m_form->bearbeitung().AlleAbschnitteNeuRechnen(), 2);
        // Two boxes: the confirmation and one error naming the refused section.
        QCOMPARE(m_messages.shown().size(), size_t(2));
        const MessageRequest &box = m_messages.shown().back().request;
        QCOMPARE(box.kind, MsgKind::Fehler);
        QVERIFY2(box.text.startsWith(QStringLiteral("Das Neuberechnen wurde nach 2 von 6 Abschnitten abgebrochen: "
                                                    "100 Aabach Abschnitt 200 - 300 konnte nicht gespeichert werden:\r")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("Abschnitt gesperrt")), qPrintable(box.text));
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY IS NULL AND GESAMT > 0 AND VONSTATION < 200")).toInt(), 2);
        // All results were zeroed first, so exactly two rows with results means nothing after the
        // refusal, archive rows included, was written.
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE GESAMT > 0")).toInt(), 2);
        const QList<QLabel *> panels = StatusBar1(*m_form)->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(panels.last()->text(), QStringLiteral("2 von 6 Abschnitten neu berechnet, 2 geändert und gespeichert"));
        QCOMPARE(DBGridAbschnitte(*m_form)->currentIndex().row(), 0);
    }

    void failedSaveKeepsEntriesAndStoredData()
    {
        const int id = m_form->aktuelleAbschnittId();
        const QString gespeichert = sulgText(id);
        const double gesamt = wert(QStringLiteral("SELECT GESAMT FROM GSKGEWPARTS WHERE ID = %1").arg(id)).toDouble();
        clAbschnWertFooList *liste = m_form->grids().at(110)->liste();
        int leer = 0;
        // Finds the first entry without a ticked WERT_M; the loop assumes such an entry exists.
        while (liste->zeile(leer).WERT_M.value_or(0) > 0)
            ++leer;
        // Clear the ticked entry and tick another one.
        for (int r = 0; r < liste->rowCount(); ++r)
            if (liste->zeile(r).WERT_M.value_or(0) > 0)
                liste->leertaste(r, clAbschnWertFooList::ColWertM);
        liste->leertaste(leer, clAbschnWertFooList::ColWertM);
        QVERIFY(liste->isModified());
        m_dm->datenbank().executeImmediate(QStringLiteral(
            "CREATE EXCEPTION E_TEST 'Schreibschutz im Test'"));
        // The trigger refuses any update that changes GESAMT; changing the ticked entries changes
        // the result, so the save fails there.
        m_dm->datenbank().executeImmediate(QStringLiteral(
            "CREATE TRIGGER T_TEST FOR GSKGEWPARTS BEFORE UPDATE AS BEGIN IF (NEW.GESAMT IS DISTINCT FROM OLD.GESAMT) THEN EXCEPTION E_TEST; END"));
        QVERIFY(!m_form->btnSpeichernClick());
        QVERIFY(m_messages.shownTexts().last().contains(QStringLiteral("Schreibschutz im Test")));
        // Stored values and result stay as before, while the edits stay in the list, the new tick
        // holding its VORGABE.
        QCOMPARE(sulgText(id), gespeichert);
        QCOMPARE(wert(QStringLiteral("SELECT GESAMT FROM GSKGEWPARTS WHERE ID = %1").arg(id)).toDouble(), gesamt);
        QVERIFY(liste->isModified());
        QCOMPARE(liste->zeile(leer).WERT_M.value_or(0), liste->zeile(leer).VORGABE);

        m_dm->datenbank().executeImmediate(QStringLiteral("DROP TRIGGER T_TEST"));
        QVERIFY(m_form->btnSpeichernClick());
        QVERIFY(sulgText(id) != gespeichert);
        QVERIFY(!liste->isModified());
    }

    void saveAfterAnotherUsersSaveAsksFirst()
    {
        const int id = m_form->aktuelleAbschnittId();
        const QString gespeichert = sulgText(id);
        clAbschnWertFooList *liste = m_form->grids().at(120)->liste();
        for (int r = 0; r < liste->rowCount(); ++r)
            if (liste->zeile(r).WERT_M.value_or(0) > 0)
                liste->leertaste(r, clAbschnWertFooList::ColWertM);
        // Another workstation saves the same section in the meantime.
        auto anderer = verbinden(m_path);
        anderer->datenbank().executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET POTENTIAL = 2 WHERE ID = %1").arg(id));

        // Answering Nein to the overwrite question saves nothing and drops the local edits: the
        // list is no longer modified.
        m_messages.addAnswer(MsgButton::Nein);
        QVERIFY(!m_form->btnSpeichernClick());
        QVERIFY(m_messages.shownTexts().last().contains(QStringLiteral("von einem anderen Benutzer gespeichert")));
        QCOMPARE(sulgText(id), gespeichert);
        QVERIFY(!liste->isModified());

        for (int r = 0; r < liste->rowCount(); ++r)
            if (liste->zeile(r).WERT_M.value_or(0) > 0)
                liste->leertaste(r, clAbschnWertFooList::ColWertM);
        // Another outside write followed by Ja: the local changes are saved over it.
        anderer->datenbank().executeImmediate(QStringLiteral("UPDATE GSKGEWPARTS SET POTENTIAL = 3 WHERE ID = %1").arg(id));
        m_messages.addAnswer(MsgButton::Ja);
        QVERIFY(m_form->btnSpeichernClick());
        QVERIFY(sulgText(id) != gespeichert);
    }

    // A save re-reads the rows it wrote; the lists stay (no reset, same row).
    // The water body's row must carry its new row version, or the next save
    // of the sheet would take the own save for a colleague's.
    void saveRefreshesOnlyTheSavedRows()
    {
        DBGridAbschnitte(*m_form)->setCurrentIndex(DBGridAbschnitte(*m_form)->model()->index(1, 0));
        const int id = m_form->aktuelleAbschnittId();
        int resets = 0;
        // Counts resets on all three grids; a save must refresh rows in place without any.
        for (QTableView *v : {DBGridGewaesser(*m_form), DBGridAbschnitte(*m_form), DBGridUebersicht(*m_form)})
            connect(v->model(), &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
        clAbschnWertFooList *liste = m_form->grids().at(120)->liste();
        for (int r = 0; r < liste->rowCount(); ++r)
            if (liste->zeile(r).WERT_M.value_or(0) > 0)
                liste->leertaste(r, clAbschnWertFooList::ColWertM);
        auto *blatt = m_form->findChild<QPlainTextEdit *>(QStringLiteral("GewErgaenzAllg"));
        blatt->setPlainText(QStringLiteral("erste Fassung"));
        // Number of boxes before the first save; the second save must add none, which shows it did
        // not mistake its own save for a colleague's.
        const int meldungen = m_messages.shownTexts().size();
        QVERIFY(m_form->btnSpeichernClick());

        QCOMPARE(resets, 0);
        QCOMPARE(DBGridAbschnitte(*m_form)->currentIndex().row(), 1);
        QCOMPARE(m_form->aktuelleAbschnittId(), id);
        QVERIFY(!liste->isModified());
        auto zeile = [](QTableView *v, const QString &schluessel, const QVariant &wert, const QString &feld) {
            const Tabelle &d = static_cast<DataSetModel *>(v->model())->dataSet();
            const int r = d.find(schluessel, wert);
            return r < 0 ? QVariant() : d.value(r, feld);
        };
        const QString ausDb = QStringLiteral("SELECT %1 FROM GSKGEWPARTS WHERE ID = %2");
        QCOMPARE(zeile(DBGridAbschnitte(*m_form), QStringLiteral("ID"), id, QStringLiteral("ROWVERSION")).toInt(),
                 wert(ausDb.arg(QStringLiteral("ROWVERSION")).arg(id)).toInt());
        QCOMPARE(zeile(DBGridAbschnitte(*m_form), QStringLiteral("ID"), id, QStringLiteral("GESAMT")).toDouble(),
                 wert(ausDb.arg(QStringLiteral("GESAMT")).arg(id)).toDouble());
        // The overview's HP4 column matches the section's stored SOHLE.
        QCOMPARE(zeile(DBGridUebersicht(*m_form), QStringLiteral("ID"), id, QStringLiteral("HP4")).toDouble(),
                 wert(ausDb.arg(QStringLiteral("SOHLE")).arg(id)).toDouble());
        QCOMPARE(zeile(DBGridGewaesser(*m_form), QStringLiteral("GEWNR"), QStringLiteral("100"), QStringLiteral("ERGAENZALLG")).toString(),
                 QStringLiteral("erste Fassung"));

        blatt->setPlainText(QStringLiteral("zweite Fassung"));
        QVERIFY(m_form->btnSpeichernClick());
        QCOMPARE(m_messages.shownTexts().size(), meldungen);
        QCOMPARE(wert(QStringLiteral("SELECT ERGAENZALLG FROM GSKGEWAESSER WHERE GEWNR = '100'")).toString(),
                 QStringLiteral("zweite Fassung"));
        QCOMPARE(resets, 0);
    }

    // Emptying a ticked entry by any key leaves no stored row behind: the
    // hidden columns the load filled with 0 go with it (a row of zeros would
    // be named by the report of the lists that count a 0).
    void emptiedEntryStoresNoRow_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::newRow("text cleared in the editor") << "text";
        QTest::newRow("space key") << "space";
        QTest::newRow("delete key") << "delete";
    }
    void emptiedEntryStoresNoRow()
    {
        QFETCH(QString, weg);
        const int id = m_form->aktuelleAbschnittId();
        WertGrid *grid = m_form->grids().at(110);
        clAbschnWertFooList *liste = grid->liste();
        int zeile = 0;
        // First entry with a ticked WERT_M; the check below requires one.
        while (zeile < liste->rowCount() && liste->zeile(zeile).WERT_M.value_or(0) <= 0)
            ++zeile;
        QVERIFY(zeile < liste->rowCount());
        // The entry's UNIQUEID is what the stored row carries as TEMPLATEID.
        const int templateId = liste->zeile(zeile).UNIQUEID;
        const QString gespeichert = QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG WHERE GEWPARTID = %1 AND TYPID = 110 "
                                                   "AND TEMPLATEID = %2").arg(id).arg(templateId);
        QCOMPARE(wert(gespeichert).toInt(), 1);

        // Shown, on the grid's tab and focused, so the key events reach the grid.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        for (int i = 0; i < PageControl1(*m_form)->count(); ++i)
            if (PageControl1(*m_form)->widget(i)->isAncestorOf(grid))
                PageControl1(*m_form)->setCurrentIndex(i);
        m_form->activateWindow();
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        grid->setCurrentIndex(liste->index(zeile, clAbschnWertFooList::ColWertM));
        if (weg == QLatin1String("text")) {
            // F2 opens the editor; select all, backspace and Return empty it and commit.
            QTest::keyClick(grid, Qt::Key_F2);
            QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(editor && grid->isAncestorOf(editor));
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClick(editor, Qt::Key_Return);
            // The view commits and closes the editor after the key.
            QTRY_VERIFY(editor.isNull());
        } else {
            QTest::keyClick(grid, weg == QLatin1String("space") ? Qt::Key_Space : Qt::Key_Delete);
        }
        liste->verlassen();
        // After leaving the list the entry holds no value and the list counts as modified.
        QVERIFY(!liste->zeile(zeile).WERT_M.has_value());
        QVERIFY(liste->isModified());

        QVERIFY(m_form->btnSpeichernClick());
        // No row for that template and none at all for type 110, so the hidden zero columns are
        // not stored either.
        QCOMPARE(wert(gespeichert).toInt(), 0);
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKDATENSULG WHERE GEWPARTID = %1 AND TYPID = 110").arg(id)).toInt(), 0);
    }

    void discardRestoresStoredValues()
    {
        const int id = m_form->aktuelleAbschnittId();
        clAbschnWertFooList *liste = m_form->grids().at(110)->liste();
        const QString vorher = m_form->panel(QStringLiteral("Panel_7_1"))->text();
        // Steps every entry back, then posts and computes, so the result panel changes before the
        // discard.
        for (int r = 0; r < liste->rowCount(); ++r)
            liste->rueckschritt(r);
        liste->post();
        m_form->btnBerechnenClick();
        QVERIFY(m_form->panel(QStringLiteral("Panel_7_1"))->text() != vorher);
        m_form->btnVerwerfenClick();
        QCOMPARE(m_form->panel(QStringLiteral("Panel_7_1"))->text(), vorher);
        QVERIFY(!liste->isModified());
        QCOMPARE(m_form->aktuelleAbschnittId(), id);
    }

    // The archive dialog is asked for the scenario's archive: the user is told
    // so first, and the window shows the new scenario afterwards.
    void scenarioSaysWhatTheArchiveDialogIsForAndIsShownAfterwards()
    {
        m_dm->datenbank().executeImmediate(
            QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (3001, 'Planung')"));
        // Walks the archive table until the row for key 3001 is current, then accepts.
        DialogAntwort<THistoryDefForm> archiv([](THistoryDefForm &d) {
            for (int r = 0; r < d.IBOTable1->rowCount(); ++r) {
                d.IBOTable1->moveTo(r);
                if (d.aktuellerSchluessel() == 3001)
                    break;
            }
            return int(QDialog::Accepted);
        });
        QVERIFY(m_form->archiv().SzenarioAnlegen());
        QVERIFY(!m_messages.shown().empty());
        QCOMPARE(m_messages.shown().front().request.kind, MsgKind::Informationen);
        QVERIFY2(m_messages.shownTexts().front().contains(QStringLiteral("„Datensatz einfügen“")),
                 qPrintable(m_messages.shownTexts().front()));
        QCOMPARE(m_form->gewaehlterArchivSchluessel(), 3001);
        QCOMPARE(DBlookupCbBoxUSEDHISTKEYS(*m_form)->currentData().toInt(), 3001);
        // The scenario takes all six sections of the water body.
        QCOMPARE(DBGridAbschnitte(*m_form)->model()->rowCount(), 6);
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY = 3001")).toInt(), 6);
    }

    void copyingSectionsIntoAnArchiveKeepsCopiesInTheShownData()
    {
        // The archive dialog answers "übernehmen" on the row of archive 2006.
        DialogAntwort<THistoryDefForm> archiv([](THistoryDefForm &d) {
            for (int r = 0; r < d.IBOTable1->rowCount(); ++r) {
                d.IBOTable1->moveTo(r);
                if (d.aktuellerSchluessel() == 2006)
                    break;
            }
            return int(QDialog::Accepted);
        });
        m_dm->datenbank().executeImmediate(
            QStringLiteral("INSERT INTO GSKHISTORY (HISTKEY, BESCHREIBUNG) VALUES (2006, 'Archiv 2006')"));
        // The first three current sections, with their stored values kept for comparison.
        const QList<int> vorher = abschnittIds().mid(0, 3);
        QStringList werte;
        for (int id : vorher)
            werte << sulgText(id);
        for (int id : vorher) {
            zeigeAbschnitt(abschnittIds().indexOf(id));
            QCOMPARE(m_form->aktuelleAbschnittId(), id);
            m_form->archiv().AbschnittInArchivKopieren();
        }
        const QList<int> nachher = abschnittIds();
        QCOMPARE(nachher.size(), 6);
        for (int i = 0; i < 3; ++i) {
            // Each original id moves into archive 2006 with its values unchanged, while the shown
            // data keeps six sections through new copies.
            QVERIFY(!nachher.contains(vorher[i]));
            QCOMPARE(wert(QStringLiteral("SELECT HISTKEY FROM GSKGEWPARTS WHERE ID = %1").arg(vorher[i])).toInt(), 2006);
            QCOMPARE(sulgText(vorher[i]), werte[i]);
        }
        // Three sections were in archive 2006 already and three were added.
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY = 2006")).toInt(), 6);

        // Deleting the water body's data from the archive asks first.
        DBlookupCbBoxUSEDHISTKEYS(*m_form)->setCurrentIndex(DBlookupCbBoxUSEDHISTKEYS(*m_form)->findData(2006));
        m_form->GewaesserWechsel();
        QVERIFY(m_form->aktion(QStringLiteral("Gewässerdaten aus Archiv löschen"))->isEnabled());
        m_messages.addAnswer(MsgButton::Ja);
        m_form->archiv().ArchivGewaesserLoeschen();
        QCOMPARE(m_messages.shownTexts().last(), QStringLiteral("Gewässer 100 aus Archiv 2006 entfernen?"));
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY = 2006")).toInt(), 0);
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWPARTS WHERE HISTKEY IS NULL")).toInt(), 6);
        // The archive stays chosen and shows that nothing of the water body is left in it.
        QCOMPARE(DBlookupCbBoxUSEDHISTKEYS(*m_form)->currentData().toInt(), 2006);
        QCOMPARE(DBGridAbschnitte(*m_form)->model()->rowCount(), 0);
        QVERIFY(!m_form->aktion(QStringLiteral("Gewässerdaten aus Archiv löschen"))->isEnabled());
    }

    void deletingNeedsAnEmptySectionList()
    {
        QAction *loeschen = m_form->aktion(QStringLiteral("Gewässer löschen"));
        // Water body 100 has sections, so delete is off; the new 999 has none, so delete turns on.
        QVERIFY(!loeschen->isEnabled());
        eingabeSetzen({QStringLiteral("999"), QStringLiteral("Leer"), QStringLiteral("0"), QStringLiteral("10"), {}, {}});
        QVERIFY(m_form->NeuesGewaesser());
        m_form->GewaesserNeuLaden(QStringLiteral("999"));
        QCOMPARE(m_form->aktuelleGewNr(), QStringLiteral("999"));
        QVERIFY(loeschen->isEnabled());
        m_messages.addAnswer(MsgButton::Ja);
        m_form->bearbeitung().GewaesserLoeschen();
        QCOMPARE(m_messages.shownTexts().last(), QStringLiteral("Gewässer 999 löschen?"));
        QCOMPARE(wert(QStringLiteral("SELECT COUNT(*) FROM GSKGEWAESSER WHERE GEWNR = '999'")).toInt(), 0);
    }
};

QTEST_MAIN(TestBearbeitung)
#include "tst_bearbeitung.moc"
