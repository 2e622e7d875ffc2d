// fluvbandmap in batch mode: the plug-in loaded at run time, the core beside
// it, a demo database on the embedded engine.
#include "core/assessment/gsk_scale.h"
#include "tools/bandmap/bandfile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Result of one child process run. exitCode stays -1 and stderrText stays empty when the process
// does not finish or does not exit normally.
struct Lauf
{
    int exitCode = -1;
    QByteArray stderrText;
};

Lauf starten(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // waitForFinished(-1) waits with no timeout, so a process that hangs stalls the test.
    process.start(program, arguments);
    Lauf lauf;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return lauf;
    lauf.exitCode = process.exitCode();
    lauf.stderrText = process.readAllStandardError();
    return lauf;
}
}

class TestFluvBandMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void batchWritesBandFilesAndMap();
    void batchWithoutPresetIsRefused_data();
    void batchWithoutPresetIsRefused();

private:
    // One temporary directory for the whole test case. It holds the FLUV_WINDIR folder, the demo
    // database and every output folder.
    QTemporaryDir m_dir;
    QString m_tool;
};

void TestFluvBandMap::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString windir = m_dir.filePath(QStringLiteral("win")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(windir));
    qputenv("FLUV_WINDIR", QFile::encodeName(windir));
    // The paths of both programs come from the environment. An empty value makes every run fail
    // with exitCode -1.
    m_tool = qEnvironmentVariable("FLUVBANDMAP_TOOL");
    const QString fluvdb = qEnvironmentVariable("FLUVDB_TOOL");
    const QString database = m_dir.filePath(QStringLiteral("x.fdb"));
    // create must run before configure because configure works on the file that create writes. Any
    // failure stops the test case and shows stderr.
    for (const QStringList &arguments : {QStringList{"create", database, "--demo"}, QStringList{"configure", database}}) {
        const Lauf lauf = starten(fluvdb, arguments);
        QVERIFY2(lauf.exitCode == 0, lauf.stderrText.constData());
    }
}

void TestFluvBandMap::batchWritesBandFilesAndMap()
{
    const QString out = m_dir.filePath(QStringLiteral("karte"));
    const Lauf lauf = starten(m_tool, {"--batch", "--preset", "5", "--out", out, "--size", "1200x800"});
    QVERIFY2(lauf.exitCode == 0, lauf.stderrText.constData());

    // One band file per demo water body, five bands each, left of the flow first.
    const QStringList gewaesser = {"27146", "2734'1", "583412", "58342", "5836"};
    QSet<int> klassen;
    for (const QString &nr : gewaesser) {
        const auto abschnitte = BandDateiLesen(QDir(out).filePath(nr + QStringLiteral(".txt")));
        QVERIFY2(abschnitte, qPrintable(nr));
        QVERIFY(!abschnitte->isEmpty());
        for (const BandAbschnitt &abschnitt : *abschnitte) {
            QCOMPARE(abschnitt.baender.size(), 5);
            QCOMPARE(abschnitt.baender[0].position, 2);
            QCOMPARE(abschnitt.baender[4].label, QStringLiteral("Gewaesserumfeld Rechts"));
            for (const BandWert &band : abschnitt.baender)
                klassen.insert(int_strgindex(band.wert));
        }
    }
    // More than one class is required, so the colour check below covers more than a single colour.
    QVERIFY(klassen.size() > 1);

    const QImage png(QDir(out).filePath(QStringLiteral("bandmap.png")));
    QCOMPARE(png.size(), QSize(1200, 800));
    QSet<QRgb> farben;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            farben.insert(png.pixel(x, y) & 0xFFFFFF);
    // Every class of the band values shows, and the legend shows all seven.
    klassen.insert(1);
    klassen.insert(7);
    for (int klasse : klassen) {
        const RgbColor c = KlassenFarbeVonKlasse(klasse);
        QVERIFY2(farben.contains(qRgb(c.red, c.green, c.blue) & 0xFFFFFF), qPrintable(QString::number(klasse)));
    }

    QFile svg(QDir(out).filePath(QStringLiteral("bandmap.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QVERIFY(text.contains("<svg"));
    // The viewBox must match the size passed with --size.
    QVERIFY(text.contains("viewBox=\"0 0 1200 800\""));
    QVERIFY(text.contains("Lindenbeek"));
}

void TestFluvBandMap::batchWithoutPresetIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no preset") << QStringList{"--batch"};
    QTest::newRow("user-defined preset") << QStringList{"--batch", "--preset", "8"};
    QTest::newRow("size too small") << QStringList{"--batch", "--preset", "1", "--size", "10x10"};
    QTest::newRow("size without height") << QStringList{"--batch", "--preset", "1", "--size", "1200"};
    // A second --preset with the out-of-range value 0 must fail the run, even though the first one
    // was valid.
    QTest::newRow("second preset out of range") << QStringList{"--batch", "--preset", "1", "--preset", "0"};
    // Since --out is appended to the arguments, "--out" follows "--preset" directly. The run must
    // fail rather than take "--out" as the preset value.
    QTest::newRow("preset taking the next option as its value") << QStringList{"--batch", "--preset"};
    QTest::newRow("a stray argument") << QStringList{"--batch", "--preset", "1", "bandmap"};
    QTest::newRow("unknown option") << QStringList{"--batch", "--preset", "1", "--farbe", "rot"};
}

void TestFluvBandMap::batchWithoutPresetIsRefused()
{
    QFETCH(QStringList, arguments);
    const QString out = m_dir.filePath(QStringLiteral("abgelehnt"));
    // Every row writes to the same folder, so a PNG left by one row would also fail the rows after
    // it.
    const Lauf lauf = starten(m_tool, arguments + QStringList{"--out", out});
    // Exit code 2 is expected for each refused argument list, and no PNG may be written.
    QCOMPARE(lauf.exitCode, 2);
    QVERIFY(!QFile::exists(QDir(out).filePath(QStringLiteral("bandmap.png"))));
}

QTEST_GUILESS_MAIN(TestFluvBandMap)
#include "tst_fluvbandmap.moc"
