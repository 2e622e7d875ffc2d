// The statistics window on the fixture rivers, offscreen: charts in the class
// colours, the table, cancelling, the exports. With FLUV_SCREENSHOT_DIR set it
// leaves its picture.
#include "pruefdaten.h"
#include "tests/support/testdatabase.h"

#include "core/assessment/gsk_scale.h"
#include "core/db/database.h"
#include "core/platform/messageservice.h"
#include "core/workbench/statistikfenster.h"
#include "core/store/ravodb_datamodule.h"

#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>

namespace {

QStringList farben(QChart *c)
{
    QStringList l;
    // Lists "label=#rrggbb" for every bar set of every series, in order. Every series of c must be
    // a bar series, because the cast is unchecked.
    for (QAbstractSeries *s : c->series())
        for (QBarSet *set : static_cast<QAbstractBarSeries *>(s)->barSets())
            l << set->label() + QLatin1Char('=') + set->color().name();
    return l;
}

// kurz: the legend's names of the share chart ("1" … "7").
QString erwarteteFarben(bool kurz)
{
    QStringList l;
    // The order is classes 1 to 7, then 0 for "ohne Ergebnis" in grey 192,192,192. The joined
    // string also fixes the order the bar sets must come in.
    for (int k : {1, 2, 3, 4, 5, 6, 7, 0}) {
        const RgbColor c = k ? KlassenFarbeVonKlasse(k) : RgbColor{192, 192, 192};
        const QString name = k ? (kurz ? QString::number(k) : QStringLiteral("Klasse %1").arg(k)) : QStringLiteral("ohne Ergebnis");
        l << name + QLatin1Char('=') + QColor(c.red, c.green, c.blue).name();
    }
    return l.join(QLatin1Char(','));
}

} // namespace

class TestStatistikFenster : public QObject
{
    Q_OBJECT

    TRAVODB_DataModule m_dm;
    // m_dm is declared first, so it already exists when this reference into it is bound.
    Database &m_db = m_dm.datenbank();
    ScriptedMessageService m_meldungen;

private Q_SLOTS:
    void initTestCase()
    {
        // The scripted service is installed before anything can show a message. cleanupTestCase
        // removes it before the member it points to is destroyed.
        MessageService::install(&m_meldungen);
        m_db.attach(TestDatabase::freshCopy(), TestDatabase::user(), TestDatabase::password());
        PruefDaten::statistikgewaesserSchreiben(m_db);
    }

    void cleanupTestCase()
    {
        m_db.detach();
        MessageService::install(nullptr);
    }

    void diagrammeUndTabelle()
    {
        // A single archive entry serves as the comparison base. Umfang Alle yields the units STAT,
        // STAT2 and the total, which gives 3 * 10 table rows.
        StatistikFenster f(m_dm, QStringLiteral("STAT"), {{PruefDaten::kStatistikArchiv, QStringLiteral("2040 Erstkartierung")}});
        f.setUmfang(StatistikFenster::Umfang::Alle);
        f.setAktualitaetPruefen(false);
        f.setVergleich(PruefDaten::kStatistikArchiv);
        f.show();
        QVERIFY(f.berechnen());
        QCOMPARE(f.fortschritt()->value(), f.fortschritt()->maximum());

        // Series colours are the class colours of the result panels.
        QCOMPARE(farben(f.anteilsDiagramm()).join(QLatin1Char(',')), erwarteteFarben(true));
        QCOMPARE(farben(f.verteilungsDiagramm()).join(QLatin1Char(',')), erwarteteFarben(false));

        // The bars: rows bottom to top (STAT at the top), values in km.
        auto *anteile = static_cast<QAbstractBarSeries *>(f.anteilsDiagramm()->series().value(0));
        // Bar set 6 is class 7, and category 2 is STAT, the top row. Its 0.3 km matches STAT's
        // class-7 figure in the command-line test.
        QCOMPARE(anteile->barSets().value(6)->at(2), 0.3); // class 7 of STAT
        QCOMPARE(anteile->barSets().value(1)->at(1), 0.3); // class 2 of STAT2
        // The distribution: each class in its own column.
        auto *verteilung = static_cast<QAbstractBarSeries *>(f.verteilungsDiagramm()->series().value(0));
        // In the distribution chart, bar set 2 (class 3) has 0.25 km in its own column 2 and 0.0
        // in column 1.
        QCOMPARE(verteilung->barSets().value(2)->at(2), 0.25); // class 3
        QCOMPARE(verteilung->barSets().value(2)->at(1), 0.0);

        const QTableWidget *t = f.tabelle();
        // There are ten rows per unit: STAT starts at row 0 and the total at row 20. Column 2
        // holds km, and column 5 holds class 1's percent, 0.2 of 1.0 km = 20,0, on class 1's blue.
        QCOMPARE(t->rowCount(), 3 * 10);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("STAT"));
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("1,000"));
        QCOMPARE(t->item(20, 0)->text(), QStringLiteral("Gesamt"));
        QCOMPARE(t->item(20, 2)->text(), QStringLiteral("1,500"));
        QCOMPARE(t->item(0, 5)->text(), QStringLiteral("20,0")); // class 1 %
        QCOMPARE(t->item(0, 5)->background().color(), QColor(0, 0, 255));

        // Lets the charts lay out before the optional screenshot and the exports draw them.
        QCoreApplication::processEvents(); // the charts' layout
        const QString dir = qEnvironmentVariable("FLUV_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(f.grab().save(QDir(dir).filePath(QStringLiteral("statistik.png"))));

        const QString xlsx = TestDatabase::workDirectory() + QStringLiteral("fenster.xlsx");
        QVERIFY(f.arbeitsmappeSchreiben(xlsx));
        QVERIFY(QFile(xlsx).size() > 0);
        const QString png = TestDatabase::workDirectory() + QStringLiteral("diagramme.png");
        QVERIFY(f.diagrammeSpeichern(png));
        QImage bild(png);
        QVERIFY(!bild.isNull());
        // The class-7 red of STAT's bar is drawn somewhere.
        bool rot = false;
        // Scans every second pixel in both directions, a quarter of the image, for pure red, the
        // class-7 colour. Any red area at least two pixels wide and tall is hit.
        for (int y = 0; y < bild.height() && !rot; y += 2)
            for (int x = 0; x < bild.width() && !rot; x += 2)
                rot = bild.pixelColor(x, y) == QColor(255, 0, 0);
        QVERIFY(rot);
        const QString svg = TestDatabase::workDirectory() + QStringLiteral("diagramme.svg");
        QVERIFY(f.diagrammeSpeichern(svg));
        QFile s(svg);
        QVERIFY(s.open(QIODevice::ReadOnly));
        // The SVG export must contain the same red, written as text.
        QVERIFY(s.readAll().contains("#ff0000"));
    }

    void abbrechen()
    {
        StatistikFenster f(m_dm, QStringLiteral("STAT"), {});
        f.setUmfang(StatistikFenster::Umfang::Alle);
        f.setAktualitaetPruefen(false);
        // The sender and receiver share a thread, so each progress report calls abbrechen
        // directly. The run is cancelled at its first report, and berechnen returns false with no
        // result.
        connect(&f, &StatistikFenster::fortgeschritten, &f, &StatistikFenster::abbrechen);
        QVERIFY(!f.berechnen());
        QVERIFY(!f.ergebnis());
    }

    void fehlerhafteGruppendatei()
    {
        const QString datei = TestDatabase::workDirectory() + QStringLiteral("fenster-gruppen.csv");
        QFile g(datei);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("A;STAT;0;100\nB;STAT;900;1100\n");
        g.close();
        StatistikFenster f(m_dm, QStringLiteral("STAT"), {});
        f.setUmfang(StatistikFenster::Umfang::Gruppen);
        f.setGruppenDatei(datei);
        // Counting messages before and after shows that exactly one is shown for the bad file.
        const size_t vorher = m_meldungen.shown().size();
        QVERIFY(!f.berechnen());
        QCOMPARE(m_meldungen.shown().size(), vorher + 1);
        QVERIFY2(m_meldungen.shownTexts().constLast().contains(
                     QStringLiteral("Zeile 2: Die Stationen 900 bis 1100 liegen außerhalb des Gewässers STAT (0 bis 1000).")),
                 qPrintable(m_meldungen.shownTexts().constLast()));
        QVERIFY(!f.ergebnis());
    }
};

QTEST_MAIN(TestStatistikFenster)
#include "tst_statistikfenster.moc"
