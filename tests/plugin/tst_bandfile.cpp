/*
 * Checks the path from core section records to the band text file. coreRecord builds a
 * typGsgkAbschnittWerte from raw bytes, and SectionCollector::callback() turns each record into a
 * BandSection whose werte are keyed by band code, derived codes included. The records go into the
 * vector of the SectionCollector constructed before the call. BandFileWriter then formats the
 * chosen codes of those sections, and the bytes are compared with expected.txt fixtures under
 * FLUV_TEST_DATA_DIR. Further tests pin the lateral label positions, the fixed number format, and
 * how write handles existing files and unwritable paths.
 */
#include "core/assessment/abschnittwerte.h"
#include "core/band/bandcodes.h"
#include "core/band/bandsection.h"
#include "core/band/sectioncollector.h"
#include "plugin/bandfilewriter.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using CoreValues = QMap<int, double>;

namespace {
// A core record as its bytes: kind at 0, stations at 4 and 8, value k at
// 12 + 8 * (k - 1). Every value not given is -1.0, as the core fills it.
typGsgkAbschnittWerte coreRecord(qint32 von, qint32 bis, const QMap<int, double> &values)
{
    // 572 bytes are a 12-byte header plus 70 doubles of 8 bytes each (12 + 560).
    QByteArray raw(572, '\0');
    // Kind 1 and the two stations are written as qint32 at offsets 0, 4 and 8.
    const qint32 head[3] = {1, von, bis};
    std::memcpy(raw.data(), head, sizeof head);
    for (int k = 1; k <= 70; ++k) {
        const double v = values.value(k, -1.0);
        // The last value, k = 70, starts at 12 + 8 * 69 = 564 and ends exactly at 572.
        std::memcpy(raw.data() + 12 + 8 * (k - 1), &v, sizeof v);
    }
    typGsgkAbschnittWerte record;
    // This copies sizeof record bytes out of raw, so the record must fit in the 572 bytes built
    // above.
    std::memcpy(&record, raw.constData(), sizeof record);
    return record;
}

// The core's values 1..8 for [11] = 1, [12] = 2, [13] = 3, [14] = 4,
// [16] = 5, [17] = 6, [19] = 7, [20] = 8.
QMap<int, double> ascendingMainValues()
{
    // Per coreValuesLandOnTheirCodes, core index 1 goes to code 19, 2 to 16, 3 to 11, 4 to 13, 5
    // to 12, 6 to 14, 7 to 17 and 8 to 20, so these inputs give codes 11 to 20 the values listed
    // above.
    return {{1, 7}, {2, 5}, {3, 1}, {4, 3}, {5, 2}, {6, 4}, {7, 6}, {8, 8}};
}

QMap<int, double> uniformMainValues(double v)
{
    QMap<int, double> values;
    for (int k = 1; k <= 8; ++k)
        values.insert(k, v);
    return values;
}

BandSection receive(const typGsgkAbschnittWerte &record)
{
    std::vector<BandSection> sections;
    SectionCollector collector(sections);
    SectionCollector::callback()(record);
    // Exactly one record is collected. at(0) throws std::out_of_range if the callback added no
    // section.
    return sections.at(0);
}

QByteArray fixture(const QString &caseName)
{
    QFile file(QStringLiteral(FLUV_TEST_DATA_DIR "/") + caseName + QStringLiteral("/expected.txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}
}

class TestBandFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coreValuesLandOnTheirCodes_data();
    void coreValuesLandOnTheirCodes();
    void callbackTakesStationsAndAnswersTrue();
    void derivedValues_data();
    void derivedValues();
    void lateralPositions_data();
    void lateralPositions();
    void formatValue_data();
    void formatValue();
    void formatValueIgnoresLocale();
    void writerBytes_data();
    void writerBytes();
    void fileFromCoreRecords_data();
    void fileFromCoreRecords();
    void writeReplacesFile();
    void writeReportsUnwritablePath();
};

void TestBandFile::coreValuesLandOnTheirCodes_data()
{
    // Core indices 1 to 8 are the main values and land on codes 11 to 20 in the order shown.
    // Indices 21 to 50 are single values and land on index + 20, for example 35 on 55.
    QTest::addColumn<int>("coreIndex");
    QTest::addColumn<int>("code");
    QTest::newRow("1 UMFELDLINKS") << 1 << 19;
    QTest::newRow("2 HP5L") << 2 << 16;
    QTest::newRow("3 LAUFENTW") << 3 << 11;
    QTest::newRow("4 SOHLE") << 4 << 13;
    QTest::newRow("5 LAENGSPROFIL") << 5 << 12;
    QTest::newRow("6 QUERPROFIL") << 6 << 14;
    QTest::newRow("7 HP5R") << 7 << 17;
    QTest::newRow("8 UMFELDRECHTS") << 8 << 20;
    QTest::newRow("21 first single value") << 21 << 41;
    QTest::newRow("35 list 310") << 35 << 55;
    QTest::newRow("43 parameter 5.2 left") << 43 << 63;
    QTest::newRow("50 last single value") << 50 << 70;
}

void TestBandFile::coreValuesLandOnTheirCodes()
{
    QFETCH(int, coreIndex);
    QFETCH(int, code);
    QMap<int, double> values = uniformMainValues(2.0);
    // Unique values everywhere so a shifted index shows.
    for (int k = 1; k <= 70; ++k)
        values.insert(k, 1000.0 + k);
    const BandSection section = receive(coreRecord(0, 10, values));
    // werte is indexed by band code.
    QCOMPARE(section.werte[code], 1000.0 + coreIndex);
}

void TestBandFile::callbackTakesStationsAndAnswersTrue()
{
    std::vector<BandSection> sections;
    SectionCollector collector(sections);
    // Stations pass through unchanged, including a negative one and the qint32 maximum. The
    // callback answers FluvBool(1) for each record.
    QCOMPARE(SectionCollector::callback()(coreRecord(-5, 2147483647, {})), FluvBool(1));
    QCOMPARE(SectionCollector::callback()(coreRecord(120, 340, {})), FluvBool(1));
    QCOMPARE(sections.size(), std::size_t(2));
    QCOMPARE(sections[0].vonStation, -5);
    QCOMPARE(sections[0].bisStation, 2147483647);
    QCOMPARE(sections[1].vonStation, 120);
    QCOMPARE(sections[1].bisStation, 340);
}

void TestBandFile::derivedValues_data()
{
    QTest::addColumn<CoreValues>("coreValues");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("expected");

    const QMap<int, double> ascending = ascendingMainValues();
    // Only results are given here. For example, codes 7 and 8 give 6.0 and 7.0, which are (5 + 7)
    // / 2 and (6 + 8) / 2 of codes 16 and 19 and of codes 17 and 20.
    QTest::newRow("ascending, 4 Sohle") << ascending << 4 << 2.0;
    QTest::newRow("ascending, 2 Links") << ascending << 2 << 4.25;
    QTest::newRow("ascending, 3 Rechts") << ascending << 3 << 4.75;
    QTest::newRow("ascending, 7 Land Ufer links") << ascending << 7 << 6.0;
    QTest::newRow("ascending, 8 Land Ufer rechts") << ascending << 8 << 7.0;
    QTest::newRow("ascending, 18 Umfeld") << ascending << 18 << 7.5;
    QTest::newRow("ascending, 6 Land") << ascending << 6 << 7.5;
    QTest::newRow("ascending, 15 Uferstruktur") << ascending << 15 << 5.5;
    QTest::newRow("ascending, 5 Ufer") << ascending << 5 << 4.75;
    QTest::newRow("ascending, 9 Ufer links") << ascending << 9 << 4.5;
    QTest::newRow("ascending, 10 Ufer rechts") << ascending << 10 << 5.0;
    QTest::newRow("ascending, 1 Gesamt") << ascending << 1 << 23.0 / 6.0;

    // With all inputs equal, every derived code takes that same value.
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 18})
        QTest::addRow("all 2.0, code %d", code) << uniformMainValues(2.0) << code << 2.0;
    // Missing-data marks of the core count like any value.
    for (int code : {1, 4, 5})
        QTest::addRow("all -1, code %d", code) << uniformMainValues(-1.0) << code << -1.0;
    QMap<int, double> oneMissing = uniformMainValues(3.0);
    oneMissing.insert(2, -1.0); // HP5L
    QTest::newRow("HP5L missing, 2 Links") << oneMissing << 2 << (4 * 3.0 - 2.0 + 2 * 3.0) / 8.0;
    // 1.0 is (-1 + 3) / 2, because -1 enters the sum like any other value.
    QTest::newRow("HP5L missing, 15 Uferstruktur") << oneMissing << 15 << 1.0;
}

void TestBandFile::derivedValues()
{
    QFETCH(CoreValues, coreValues);
    QFETCH(int, code);
    QFETCH(double, expected);
    QCOMPARE(receive(coreRecord(0, 100, coreValues)).werte[code], expected);
}

void TestBandFile::lateralPositions_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("positions");
    // Positions run in descending order, the reverse of the dialog preview's ascending labels.
    // Even counts skip 0, and thirty gives 15..1 followed by -1..-15.
    QTest::newRow("none") << 0 << QList<int>{};
    QTest::newRow("one") << 1 << QList<int>{0};
    QTest::newRow("two") << 2 << QList<int>{1, -1};
    QTest::newRow("three") << 3 << QList<int>{1, 0, -1};
    QTest::newRow("four") << 4 << QList<int>{2, 1, -1, -2};
    QTest::newRow("five") << 5 << QList<int>{2, 1, 0, -1, -2};
    QTest::newRow("eight") << 8 << QList<int>{4, 3, 2, 1, -1, -2, -3, -4};
    QList<int> thirty;
    for (int p = 15; p >= -15; --p)
        if (p != 0)
            thirty.append(p);
    QTest::newRow("thirty") << 30 << thirty;
}

void TestBandFile::lateralPositions()
{
    QFETCH(int, count);
    QFETCH(QList<int>, positions);
    QCOMPARE(BandCodes::lateralPositions(count), positions);
}

void TestBandFile::formatValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Three spaces, then the number right-aligned in 7 characters with three decimals. 2.5 gives 5
    // spaces plus "2.500", while 1234.5 needs 8 characters and widens the text to 11.
    QTest::newRow("-1") << -1.0 << QStringLiteral("    -1.000");
    QTest::newRow("1234.5 widens") << 1234.5 << QStringLiteral("   1234.500");
    QTest::newRow("2.5") << 2.5 << QStringLiteral("     2.500");
    QTest::newRow("0") << 0.0 << QStringLiteral("     0.000");
    QTest::newRow("23/6 rounds") << 23.0 / 6.0 << QStringLiteral("     3.833");
    QTest::newRow("2/3 rounds up") << 2.0 / 3.0 << QStringLiteral("     0.667");
    QTest::newRow("fills field") << 123.25 << QStringLiteral("   123.250");
    QTest::newRow("negative fills field") << -12.5 << QStringLiteral("   -12.500");
    QTest::newRow("negative widens") << -123.5 << QStringLiteral("   -123.500");
}

void TestBandFile::formatValue()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(BandFileWriter::formatValue(value), text);
}

void TestBandFile::formatValueIgnoresLocale()
{
    const QLocale previous;
    // German formatting would use a comma. The default locale is restored before the comparison,
    // so a failing QCOMPARE cannot leave it changed for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = BandFileWriter::formatValue(3.25);
    QLocale::setDefault(previous);
    QCOMPARE(text, QStringLiteral("     3.250"));
}

void TestBandFile::writerBytes_data()
{
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QList<int>>("codes");
    // caseName is also the name of the fixture directory.
    QTest::addColumn<QList<QList<double>>>("sections"); // von, bis, then one value per band

    QTest::newRow("two bands") << QStringLiteral("zwei-baender") << QList<int>{2, 3}
                               << QList<QList<double>>{{0, 100, 2.5, 3.25}};
    QTest::newRow("single parameters, umlauts, wide values")
        << QStringLiteral("einzelparameter-umlaute") << QList<int>{43, 41, 67}
        << QList<QList<double>>{{0, 100, -1.0, 1234.5, 0.0}, {100, 250, 7.0, 2.3456, 20.0 / 3.0}};
}

void TestBandFile::writerBytes()
{
    QFETCH(QString, caseName);
    QFETCH(QList<int>, codes);
    QFETCH(QList<QList<double>>, sections);

    std::vector<BandSection> input;
    for (const QList<double> &row : sections) {
        BandSection section;
        section.vonStation = qint32(row[0]);
        section.bisStation = qint32(row[1]);
        for (int i = 0; i < codes.size(); ++i)
            section.werte[codes[i]] = row[2 + i];
        input.push_back(section);
    }
    // bytes builds the file content in memory, and it is compared byte for byte with expected.txt.
    QCOMPARE(BandFileWriter(codes).bytes(input), fixture(caseName));
}

void TestBandFile::fileFromCoreRecords_data()
{
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("preset 5") << QStringLiteral("fuenf-baender") << QList<int>{19, 9, 4, 10, 20};
    // Both rows share the two collected records and differ only in the codes written.
    QTest::newRow("preset 1") << QStringLiteral("gesamt") << QList<int>{1};
}

void TestBandFile::fileFromCoreRecords()
{
    QFETCH(QString, caseName);
    QFETCH(QList<int>, codes);

    std::vector<BandSection> sections;
    {
        // The collector lives only inside this block. The sections vector outlives it and is what
        // write receives.
        SectionCollector collector(sections);
        SectionCollector::callback()(coreRecord(0, 100, ascendingMainValues()));
        SectionCollector::callback()(coreRecord(100, 180, uniformMainValues(2.0)));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("band.txt"));
    QVERIFY(BandFileWriter(codes).write(fileName, sections));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), fixture(caseName));
}

void TestBandFile::writeReplacesFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("band.txt"));
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is larger than the output, so every leftover byte would break the
        // comparison with the fixture.
        old.write(QByteArray(4096, 'x'));
    }
    BandSection section;
    section.vonStation = 0;
    section.bisStation = 100;
    section.werte[2] = 2.5;
    section.werte[3] = 3.25;
    QVERIFY(BandFileWriter({2, 3}).write(fileName, {section}));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), fixture(QStringLiteral("zwei-baender")));
}

void TestBandFile::writeReportsUnwritablePath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BandSection section;
    // write returns false when the target directory does not exist.
    QVERIFY(!BandFileWriter({1}).write(dir.filePath(QStringLiteral("no/such/dir/band.txt")), {section}));
}

// Same harness as the dialog tests: a GUI-less main() and the .moc for this file's Q_OBJECT class.
QTEST_GUILESS_MAIN(TestBandFile)
#include "tst_bandfile.moc"
