// The check window and the comparison window on the fixture rivers,
// offscreen. With FLUV_SCREENSHOT_DIR set they also leave their pictures.
#include "pruefdaten.h"
#include "tests/support/testdatabase.h"

#include "core/db/database.h"
#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/workbench/pruefungsfenster.h"
#include "core/workbench/vergleichsfenster.h"
#include "core/store/ravodb_datamodule.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>

class TestPruefungsFenster : public QObject
{
    Q_OBJECT

    QString m_db;
    PruefDaten::Pruefgewaesser m_p;
    PruefDaten::Vergleichsgewaesser m_v;
    // m_dm must stay declared before m_verbindung, because members are initialised in declaration
    // order and the reference is bound to m_dm.datenbank() during construction.
    TRAVODB_DataModule m_dm;
    Database &m_verbindung = m_dm.datenbank();
    // Installed as the message service for the whole run, so messages are recorded here instead of
    // opening dialogs, and tests can inspect them through shown().
    ScriptedMessageService m_meldungen;

    // Saves a grab of the widget only when FLUV_SCREENSHOT_DIR is set, so without it the picture
    // tests only open their windows. A failing save fails the calling test, but QVERIFY returns
    // from this helper only, so the caller's remaining steps still run.
    static void bild(QWidget &w, const char *name)
    {
        const QString dir = qEnvironmentVariable("FLUV_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(w.grab().save(QDir(dir).filePath(QString::fromLatin1(name))));
    }

private Q_SLOTS:
    // The scripted message service goes in first so that messages from attaching or writing are
    // already caught. Each run works on a fresh database copy, and both fixture rivers are written
    // once for every test in this class.
    void initTestCase()
    {
        MessageService::install(&m_meldungen);
        m_db = TestDatabase::freshCopy();
        m_verbindung.attach(m_db, TestDatabase::user(), TestDatabase::password());
        PruefDaten::Schreiber s(m_verbindung);
        m_p = PruefDaten::pruefgewaesserSchreiben(s);
        m_v = PruefDaten::vergleichsgewaesserSchreiben(s);
    }

    // Detaches before uninstalling the service, the reverse of the set-up order.
    void cleanupTestCase()
    {
        m_verbindung.detach();
        MessageService::install(nullptr);
    }

    // Each row gives a finding kind, the section it must be found on, and the value that
    // befundGewaehlt must carry as its third argument after a double-click on that row.
    void befundeUndDoppelklick_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<int>("abschnitt");
        QTest::addColumn<int>("ziel");
        QTest::newRow("Einzelparameter: seine Liste") << int(BefundArt::ProzentUnter100) << m_p.d << 510;
        QTest::newRow("Hauptparameter: seine Seite") << int(BefundArt::HauptparameterOhneErgebnis) << m_p.b << 200;
        QTest::newRow("Lage: der Abschnitt") << int(BefundArt::Ueberlappung) << m_p.g << 0;
    }

    void befundeUndDoppelklick()
    {
        QFETCH(int, art);
        QFETCH(int, abschnitt);
        QFETCH(int, ziel);
        PruefungsFenster f;
        PruefOptionen o;
        o.gewNr = QStringLiteral("MAENGEL");
        o.ohneFotosMelden = true;
        // The expected 26 findings hold only with ohneFotosMelden set; the same options are used
        // again for the picture in bildPruefung.
        QVERIFY(f.pruefen(m_dm, o));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.tabelle()->rowCount(), int(f.befunde().size()));
        QCOMPARE(f.tabelle()->rowCount(), 26);
        QVERIFY2(f.zusammenfassung().contains(QStringLiteral("12 Abschnitte geprüft, 26 Befunde")), qPrintable(f.zusammenfassung()));

        // Keeps the last row that matches both kind and section; -1 means the fixture no longer
        // has that finding, and the next check fails.
        int zeile = -1;
        for (int r = 0; r < int(f.befunde().size()); ++r)
            if (int(f.befunde()[size_t(r)].art) == art && f.befunde()[size_t(r)].abschnittId == abschnitt)
                zeile = r;
        QVERIFY(zeile >= 0);
        // The section by its stations: its key is nothing the surveyor knows.
        QCOMPARE(f.tabelle()->item(zeile, PruefungsFenster::SpVon)->text(), QString::number(f.befunde()[size_t(zeile)].von));
        for (int c = 0; c < f.tabelle()->columnCount(); ++c)
            QVERIFY(f.tabelle()->horizontalHeaderItem(c)->text() != QLatin1String("Abschnitt"));
        QCOMPARE(f.tabelle()->item(zeile, PruefungsFenster::SpArt)->text(), befundArtText(BefundArt(art)));

        // The spy is attached only after pruefen and show, so only emissions from the mouse
        // actions below are counted; exactly one must come from the click-and-double-click pair.
        QSignalSpy spy(&f, &PruefungsFenster::befundGewaehlt);
        f.tabelle()->scrollToItem(f.tabelle()->item(zeile, 0));
        const QRect rect = f.tabelle()->visualItemRect(f.tabelle()->item(zeile, PruefungsFenster::SpBefund));
        // A double-click is a click followed by the second press.
        QTest::mouseClick(f.tabelle()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(f.tabelle()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("MAENGEL"));
        QCOMPARE(spy.at(0).at(1).toInt(), abschnitt);
        QCOMPARE(spy.at(0).at(2).toInt(), ziel);
    }

    // The table has to hold keyboard focus before F1 is sent. QTRY_COMPARE waits until activation
    // has taken effect, because offscreen focus may change only after later events.
    void f1ZeigtDieSeiteDerPruefung()
    {
        PruefungsFenster f;
        PruefOptionen o;
        o.gewNr = QStringLiteral("MAENGEL");
        QVERIFY(f.pruefen(m_dm, o));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        f.tabelle()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.tabelle()));
        QTest::keyClick(f.tabelle(), Qt::Key_F1);
        QString seite;
        // The help page is found as the source file name of a QTextBrowser in any visible
        // top-level window.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = w->findChild<QTextBrowser *>(); b && w->isVisible())
                seite = QFileInfo(b->source().toLocalFile()).fileName();
        QCOMPARE(seite, QStringLiteral("3100.html"));
        // Closes the help window so it does not stay among the top-level widgets for later tests.
        Hilfe::schliessen();
    }

    // A river with no findings gives an empty table, and its export button, found by its visible
    // text, is disabled.
    void ohneBefundeNichtsZuExportieren()
    {
        PruefungsFenster f;
        PruefOptionen o;
        o.gewNr = QStringLiteral("SAUBER");
        QVERIFY(f.pruefen(m_dm, o));
        QCOMPARE(f.tabelle()->rowCount(), 0);
        QVERIFY(f.zusammenfassung().contains(QStringLiteral("3 Abschnitte geprüft, keine Befunde.")));
        const auto knoepfe = f.findChildren<QPushButton *>();
        const auto exportKnopf = std::find_if(knoepfe.begin(), knoepfe.end(), [](QPushButton *b) {
            return b->text() == QStringLiteral("nach Excel exportieren");
        });
        QVERIFY(exportKnopf != knoepfe.end());
        QVERIFY(!(*exportKnopf)->isEnabled());
    }

    // Exporting to a path inside a directory that does not exist must return false and report
    // exactly one message of kind Fehler that names the path. clear() drops messages left by
    // earlier steps so that the count starts at zero.
    void exportFehlerUeberMeldungsdienst()
    {
        PruefungsFenster f;
        PruefOptionen o;
        o.gewNr = QStringLiteral("MAENGEL");
        QVERIFY(f.pruefen(m_dm, o));
        m_meldungen.clear();
        QVERIFY(!f.exportieren(QStringLiteral("/nirgends/da/befunde.xlsx")));
        QCOMPARE(m_meldungen.shown().size(), size_t(1));
        QCOMPARE(m_meldungen.shown()[0].request.kind, MsgKind::Fehler);
        QVERIFY(m_meldungen.shown()[0].request.text.contains(QStringLiteral("/nirgends/da/befunde.xlsx")));
    }

    void bildPruefung()
    {
        PruefungsFenster f;
        PruefOptionen o;
        o.gewNr = QStringLiteral("MAENGEL");
        o.ohneFotosMelden = true;
        QVERIFY(f.pruefen(m_dm, o));
        f.resize(1000, 560);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        bild(f, "pruefung.png");
    }

    // A key of -1 stands for the current data, as the row names show. Each row checks that the
    // summary names both sides in the order they were given.
    void vergleichstitelInGanzenSaetzen_data()
    {
        QTest::addColumn<int>("vorher");
        QTest::addColumn<int>("nachher");
        QTest::addColumn<QString>("titel");
        QTest::newRow("with the current data") << PruefDaten::kVergleichsArchiv << -1
                                               << QStringLiteral("Vergleich Gewässer VERGLEICH: Archiv %1 mit den aktuellen Daten")
                                                      .arg(PruefDaten::kVergleichsArchiv);
        QTest::newRow("current data with an archive") << -1 << PruefDaten::kVergleichsArchiv
                                                      << QStringLiteral("Vergleich Gewässer VERGLEICH: aktuelle Daten mit Archiv %1")
                                                             .arg(PruefDaten::kVergleichsArchiv);
    }
    void vergleichstitelInGanzenSaetzen()
    {
        QFETCH(int, vorher);
        QFETCH(int, nachher);
        QFETCH(QString, titel);
        VergleichsFenster f;
        QVERIFY(f.vergleichen(m_dm, QStringLiteral("VERGLEICH"), vorher, nachher));
        QVERIFY2(f.zusammenfassung().contains(titel), qPrintable(f.zusammenfassung()));
    }

    // Compares the current data with the comparison archive. The seven rows are five matched rows,
    // one that exists only before and one that exists only after, as the checks on rows 5 and 6
    // show.
    void vergleichGefaerbt()
    {
        VergleichsFenster f;
        QVERIFY(f.vergleichen(m_dm, QStringLiteral("VERGLEICH"), -1, PruefDaten::kVergleichsArchiv));
        f.resize(1100, 330);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTableWidget *t = f.tabelle();
        QCOMPARE(t->rowCount(), 5 + 1 + 1);
        QVERIFY(f.zusammenfassung().contains(QStringLiteral("besser: 2, unverändert: 2, schlechter: 1")));
        const auto farbe = [&](int r, int c) { return t->item(r, c)->background().color(); };
        // Row 0 got worse: red; row 2 (split, better): green; row 1 unchanged: white.
        QCOMPARE(t->item(0, VergleichsFenster::SpAenderung)->text(), QStringLiteral("schlechter"));
        QVERIFY(farbe(0, VergleichsFenster::SpGewaesser).red() > farbe(0, VergleichsFenster::SpGewaesser).green());
        QCOMPARE(t->item(2, VergleichsFenster::SpAenderung)->text(), QStringLiteral("besser"));
        QVERIFY(farbe(2, VergleichsFenster::SpGewaesser).green() > farbe(2, VergleichsFenster::SpGewaesser).red());
        QCOMPARE(farbe(1, VergleichsFenster::SpGewaesser), QColor(Qt::white));
        QCOMPARE(t->item(4, VergleichsFenster::SpVorher)->text(), QStringLiteral("400 - 450, 450 - 500"));
        QCOMPARE(t->item(4, VergleichsFenster::SpZuordnung)->text(), QStringLiteral("zusammengelegt"));
        QCOMPARE(t->item(2, VergleichsFenster::SpKlasseVorher)->text(), QStringLiteral("4"));
        QCOMPARE(t->item(2, VergleichsFenster::SpKlasseNachher)->text(), QStringLiteral("1"));
        // Main parameters in display order 1, 2, 4, 3, 5, 6.
        QCOMPARE(t->horizontalHeaderItem(VergleichsFenster::SpHpErste + 2)->text(), QStringLiteral("HP4"));
        // Sections without a partner last, in grey.
        QCOMPARE(t->item(5, VergleichsFenster::SpZuordnung)->text(), QStringLiteral("nur vorher"));
        QCOMPARE(t->item(5, VergleichsFenster::SpVorher)->text(), QStringLiteral("500 - 600"));
        QCOMPARE(t->item(6, VergleichsFenster::SpZuordnung)->text(), QStringLiteral("nur nachher"));
        // The row that exists only after is shaded light grey (224, 224, 224) from its first
        // column on.
        QCOMPARE(farbe(6, 0), QColor(224, 224, 224));
        bild(f, "vergleich.png");
    }
};

QTEST_MAIN(TestPruefungsFenster)
#include "tst_pruefungsfenster.moc"
