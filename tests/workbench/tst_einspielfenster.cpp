// "Lieferung einspielen …": the plan before anything is written, the import
// after the administrator's yes, and a cancel before the first water body.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"
#include "core/pruefung/lieferung.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/aktionen.h"
#include "core/workbench/einspielfenster.h"
#include "core/workbench/gsk_mainform.h"
#include "tests/support/testdatabase.h"
#include "tests/support/hauptfensterteile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

// Every test starts from init(), which builds a new office database with two water bodies and a
// delivery file in which one section of water body 100 was changed; cleanup() tears this down
// again.
class TestEinspielFenster : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRAVODB_DataModule> m_dm;
    // Queued MsgButton answers are consumed by the questions the window asks, so each test queues
    // Ja or Nein right before the call that asks.
    ScriptedMessageService m_messages;
    // Holds m_messages installed as the message service while it exists; cleanup() resets it
    // before m_dm so the service goes first.
    std::unique_ptr<ScopedMessageService> m_scope;
    QString m_lieferung;
    // ID of the section whose GESAMT is set to 4.5 in the delivery; the office database keeps its
    // own value, so 4.5 there means the import wrote.
    int m_geaendert = 0;
    // QtTest calls init() before every test function, so this counter gives each run new file
    // names: ausgabe1.fdb and lieferung1.fdb, then ausgabe2.fdb and so on.
    int m_fall = 0;

    TRAVODB_DataModule &amt() { return *m_dm; }

    // Reads GESAMT from the office database, not from the delivery, so a read of 4.5 shows that an
    // import reached it.
    double gesamt(int id)
    {
        SqlQuery q(amt().datenbank(), QStringLiteral("SELECT GESAMT FROM GSKGEWPARTS WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), id);
        return q.open().value(0, 0).toDouble();
    }

    // Collects the texts of column c from every row of the plan table, hidden rows included, in
    // row order.
    QStringList spalte(const EinspielFenster &f, int c)
    {
        QStringList texte;
        for (int r = 0; r < f.posten()->rowCount(); ++r)
            texte << f.posten()->item(r, c)->text();
        return texte;
    }

private Q_SLOTS:
    // An office database with two water bodies handed out; the firm changed
    // one section of the first and delivered.
    void init()
    {
        m_dm = TestDatabase::connected(TestDatabase::freshCopy());
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("100"), QStringLiteral("Aabach"), 3, 100}, 3);
        DemoDaten::gewaesserErzeugen(*m_dm, {QStringLiteral("200"), QStringLiteral("Zweibach"), 2, 100}, 5);

        // Both files go to the work directory under names numbered by m_fall.
        const QDir dir(TestDatabase::workDirectory());
        const QString ausgabe = dir.filePath(QStringLiteral("ausgabe%1.fdb").arg(++m_fall));
        m_lieferung = dir.filePath(QStringLiteral("lieferung%1.fdb").arg(m_fall));
        // Leftovers from an earlier run are removed so that create() starts on new files.
        QFile::remove(ausgabe);
        QFile::remove(m_lieferung);
        {
            // The package and delivery modules live only inside this block, so both files are
            // closed before the test opens the delivery again.
            TRAVODB_DataModule paketModul;
            Database &paket = paketModul.datenbank();
            paket.create(ausgabe, TestDatabase::user(), TestDatabase::password());
            PaketOptionen optionen;
            optionen.ausgabe = true;
            // Writes the office data into the package with the ausgabe option set; init stops here
            // if writing fails.
            QVERIFY(paketSchreiben(amt(), paketModul, optionen));
            // The smallest ID of water body 100 is its first section, the one the firm changes.
            SqlQuery q(paket, QStringLiteral("SELECT MIN(ID) FROM GSKGEWPARTS WHERE GEWNR = '100'"));
            m_geaendert = q.open().value(0, 0).toInt();
            // The change goes into the package only; the office database keeps its old GESAMT.
            SqlQuery aendern(paket, QStringLiteral("UPDATE GSKGEWPARTS SET GESAMT = 4.5 WHERE ID = :ID"));
            aendern.setParam(QStringLiteral("ID"), m_geaendert);
            aendern.execute();
            TRAVODB_DataModule lieferung;
            lieferung.datenbank().create(m_lieferung, TestDatabase::user(), TestDatabase::password());
            // Copying the changed package into the delivery with default options gives a delivery
            // that differs from the office in exactly this section.
            QVERIFY(paketSchreiben(paketModul, lieferung, PaketOptionen{}));
        }
        // The scripted service is reset before it is installed, so answers and records start empty
        // for each test.
        m_messages.clear();
        m_scope = std::make_unique<ScopedMessageService>(&m_messages);
    }

    void cleanup()
    {
        m_scope.reset();
        m_dm.reset();
    }

    void planZeigenDannNachJaEinspielen()
    {
        EinspielFenster f(amt());
        QVERIFY(f.darfEinspielen());
        f.setPaket(m_lieferung);
        // Planning fills the table and enables the import button without writing to the office
        // database.
        QVERIFY(f.planen());
        QVERIFY(f.einspielenKnopf()->isEnabled());
        QVERIFY(spalte(f, EinspielFenster::SpAktion).contains(QStringLiteral("ersetzt")));
        // Planning writes nothing.
        QVERIFY(qAbs(gesamt(m_geaendert) - 4.5) > 1e-9);

        // With Nein queued the confirmation is declined: einspielen() returns false and GESAMT
        // stays as it was.
        m_messages.addAnswer(MsgButton::Nein);
        QVERIFY(!f.einspielen());
        QVERIFY(qAbs(gesamt(m_geaendert) - 4.5) > 1e-9);

        m_messages.addAnswer(MsgButton::Ja);
        QVERIFY(f.einspielen());
        QCOMPARE(gesamt(m_geaendert), 4.5);
        QVERIFY(f.bericht().ausgefuehrt);
        // Exactly one section is reported as replaced, the only one changed in the delivery.
        QCOMPARE(f.bericht().anzahl(LieferAktion::Ersetzt), 1);

        const QString mappe = QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("einspielbericht.xlsx"));
        // An earlier workbook is removed so that the exists check proves this speichern() call
        // wrote it.
        QFile::remove(mappe);
        QVERIFY(f.speichern(mappe));
        QVERIFY(QFile::exists(mappe));
    }

    // The one change is not lost among the unchanged rows: they are hidden
    // until "nur Konflikte und Änderungen" is switched off.
    void nurKonflikteUndAenderungen()
    {
        EinspielFenster f(amt());
        f.setPaket(m_lieferung);
        QVERIFY(f.planen());
        QVERIFY(f.nurAenderungen()->isChecked());
        QCOMPARE(f.nurAenderungen()->text(), QStringLiteral("nur Konflikte und Änderungen"));
        const QStringList aktionen = spalte(f, EinspielFenster::SpAktion);
        QVERIFY(aktionen.contains(QStringLiteral("ersetzt")) && aktionen.contains(QStringLiteral("unverändert")));
        // Maps each row that is not hidden to its action text from the list read before any
        // toggling; the rows keep their order, so index r matches.
        const auto sichtbar = [&] {
            QStringList s;
            for (int r = 0; r < f.posten()->rowCount(); ++r)
                if (!f.posten()->isRowHidden(r))
                    s << aktionen[r];
            return s;
        };
        QCOMPARE(sichtbar(), QStringList{QStringLiteral("ersetzt")});
        f.nurAenderungen()->setChecked(false);
        QCOMPARE(sichtbar(), aktionen);
        f.nurAenderungen()->setChecked(true);
        QCOMPARE(sichtbar(), QStringList{QStringLiteral("ersetzt")});
    }

    // From the workbench's menu: the import replaces the section the window
    // shows, and the window shows the imported state afterwards.
    void ausDemMenue()
    {
        // The main form opens EinspielFenster when the action fires; DialogAntwort runs the lambda
        // in place of the dialog's exec and uses its return value as the dialog result.
        TravoGsgkMainForm form(*m_dm, TravoGsgkMainForm::Optionen{});
        const QString gewNr = form.aktuelleGewNr();
        QAction *a = form.aktion(AktionId::LieferungEinspielen);
        QVERIFY(a);
        QCOMPARE(a->text(), QStringLiteral("Lieferung einspielen …"));
        bool gezeigt = false;
        DialogAntwort<EinspielFenster> antwort([&](EinspielFenster &f) {
            gezeigt = true;
            f.setPaket(m_lieferung);
            if (!f.planen())
                return int(QDialog::Rejected);
            m_messages.addAnswer(MsgButton::Ja);
            return f.einspielen() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        a->trigger();
        QVERIFY(gezeigt);
        QCOMPARE(gesamt(m_geaendert), 4.5);
        // The window stays on its water body, with its lists read anew.
        QCOMPARE(form.aktuelleGewNr(), gewNr);
    }

    // Declined after the plan: the window stays on the section it showed.
    void abgelehntBleibtAufDemAbschnitt()
    {
        TravoGsgkMainForm form(*m_dm, TravoGsgkMainForm::Optionen{});
        // The last row is selected so that a window falling back to its first section after the
        // dialog would show as a different row and ID.
        QVERIFY(DBGridAbschnitte(form)->model()->rowCount() >= 2);
        const int zeile = DBGridAbschnitte(form)->model()->rowCount() - 1;
        DBGridAbschnitte(form)->setCurrentIndex(DBGridAbschnitte(form)->model()->index(zeile, 0));
        const int abschnitt = form.aktuelleAbschnittId();
        DialogAntwort<EinspielFenster> antwort([&](EinspielFenster &f) {
            f.setPaket(m_lieferung);
            if (f.planen()) {
                m_messages.addAnswer(MsgButton::Nein);
                f.einspielen();
            }
            // Rejected is returned in every case, as a user closing the window after declining
            // would do.
            return int(QDialog::Rejected);
        });
        form.aktion(AktionId::LieferungEinspielen)->trigger();
        QCOMPARE(form.aktuelleAbschnittId(), abschnitt);
        QCOMPARE(DBGridAbschnitte(form)->currentIndex().row(), zeile);
    }

    void abbrechenVorDemErstenGewaesser()
    {
        EinspielFenster f(amt());
        f.setPaket(m_lieferung);
        QVERIFY(f.planen());
        // Ja is queued so the confirmation passes; the zero-length timer fires only once
        // einspielen() runs the event loop, which is where abbrechen() arrives.
        m_messages.addAnswer(MsgButton::Ja);
        // Delivered while the import waits between water bodies.
        QTimer::singleShot(0, &f, &EinspielFenster::abbrechen);
        f.einspielen();
        QVERIFY(f.bericht().abgebrochen);
        // No entries are reported and the office database still lacks the delivered value.
        QVERIFY(f.bericht().posten.empty());
        QVERIFY(qAbs(gesamt(m_geaendert) - 4.5) > 1e-9);
    }

    void fehlendesPaketGemeldet()
    {
        EinspielFenster f(amt());
        // A path that does not exist: planen() fails, the button stays disabled and exactly one
        // message containing "gibt es nicht" is shown.
        f.setPaket(QDir(TestDatabase::workDirectory()).filePath(QStringLiteral("gibtesnicht.fdb")));
        QVERIFY(!f.planen());
        QVERIFY(!f.einspielenKnopf()->isEnabled());
        QCOMPARE(m_messages.shown().size(), size_t(1));
        QVERIFY(m_messages.shownTexts().first().contains(QStringLiteral("gibt es nicht")));
    }
};

QTEST_MAIN(TestEinspielFenster)
#include "tst_einspielfenster.moc"
