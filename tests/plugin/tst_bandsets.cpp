/*
 * Checks the band-set store: defaults when the INI file is missing, a save that writes 24 keys in
 * three sections, reading those keys back, and trimming and case-insensitive lookup when reading.
 * It also checks the helpers for single INI values, trailing separators and the location of the
 * installation file. Before each test, init points FLUV_WINDIR at a temporary directory and
 * deletes ravo32.ini, so one test's file does not leak into the next. The data functions supply
 * rows that the test of the same name reads back with QFETCH.
 */
#include "core/platform/inifile.h"
#include "plugin/bandsets.h"
#include "plugin/pluginservices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Writes raw bytes so a test controls the encoding and line endings exactly. qFatal aborts the
// whole run if the file cannot be opened, because every later comparison would then be
// meaningless.
void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(fileName));
    file.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray readBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class TestBandSets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void defaultsKeepTheirBlanks_data();
    void defaultsKeepTheirBlanks();
    void missingFileGivesDefaultsAndSaveWritesEveryKey();
    void savedSetsReadBack();
    void storedValues_data();
    void storedValues();
    void readIniValue_data();
    void readIniValue();
    void withTrailingBackslash_data();
    void withTrailingBackslash();
    void programDirectory();
    void installationFileInAnyCase();

private:
    // One temporary directory serves the whole test object; init only deletes the INI file inside
    // it, so a test that writes any other file must remove that file itself.
    QTemporaryDir m_dir;
    QString m_ini;
};

void TestBandSets::init()
{
    QVERIFY(m_dir.isValid());
    m_ini = m_dir.filePath(QStringLiteral("ravo32.ini"));
    QFile::remove(m_ini);
    // The trailing slash and this variable decide where the installation file is looked for;
    // programDirectory expects InstallationIniPath to be this directory plus "/ravo32.ini".
    qputenv("FLUV_WINDIR", QFile::encodeName(m_dir.path() + QLatin1Char('/')));
}

void TestBandSets::defaultsKeepTheirBlanks_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("bezeichnung");
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("kommentar");
    // These rows pin down the defaults exactly, including the double and triple blanks inside the
    // comments, so any trimming or collapsing of inner whitespace in the defaults fails here.
    QTest::newRow("1") << 1 << "SUL" << "STRG1_" << "1. Mittelwert gesamt (alle Gütewerte)  (1 Band) SUL";
    QTest::newRow("4 with asterisk")
        << 4 << "S_Ulr_Llr" << "STRG4_"
        << "4. Sohle / Mittelwert Ufer links u. rechts / Mittelwert Land links u. rechts (3 Bänder)*  S_Ulr_Llr";
    QTest::newRow("5 triple blanks")
        << 5 << "Li_Ul_S_Ur_Lr" << "STRG5_"
        << "5. Land links / Ufer links / Sohle / Ufer rechts / Land rechts  (5 Bänder)   Li_Ul_S_Ur_Lr";
    QTest::newRow("8") << 8 << "Struktur-Benutzerdef" << "STRG8_"
                       << "8. benutzerdefinierte Bänderdarstellung: benutzerdefiniert";
}

void TestBandSets::defaultsKeepTheirBlanks()
{
    QFETCH(int, n);
    QFETCH(QString, bezeichnung);
    QFETCH(QString, datei);
    QFETCH(QString, kommentar);
    BandSets sets;
    // Loading from a path that does not exist must leave the defaults in place instead of failing
    // or emptying the sets.
    sets.load(m_ini); // no file
    QCOMPARE(sets.set(n).Bezeichnung, bezeichnung);
    QCOMPARE(sets.set(n).Datei, datei);
    QCOMPARE(sets.set(n).Kommentar, kommentar);
}

void TestBandSets::missingFileGivesDefaultsAndSaveWritesEveryKey()
{
    BandSets sets;
    sets.load(m_ini);
    // set(n) counts from 1 while defaults() is indexed from 0, as set(1) against defaults()[0]
    // below shows.
    QCOMPARE(sets.sets(), BandSets::defaults());
    QVERIFY(sets.save(m_ini));

    const IniFile ini(m_ini);
    const QStringList expectedKeys = {"Nr1", "Nr2", "Nr3", "Nr4", "Nr5", "Nr6", "Nr7", "Nr8"};
    // Both the section order and the key order Nr1 to Nr8 are compared, so save must write them in
    // exactly that order.
    QCOMPARE(ini.sections(), (QStringList{"Bezeichnung", "Datei", "Kommentar"}));
    for (const QString &section : ini.sections())
        QCOMPARE(ini.keys(section), expectedKeys);
    QCOMPARE(ini.readString(QStringLiteral("Datei"), QStringLiteral("Nr7")), QStringLiteral("STRG7_"));

    // The text reaches the file as Windows-1252 with its inner blanks intact.
    const QByteArray bytes = readBytes(m_ini);
    // The raw bytes are compared: each non-ASCII letter is one byte and lines end in CRLF.
    // QVERIFY2 prints the whole file when the check fails.
    QVERIFY2(bytes.contains("Nr6=6. Hauptparameter 1 - 6   (Uferstruktur und Gew\xe4sserumfeld jeweils mit "
                            "LR-Mittelwert)  (6 B\xe4nder)   Hp1-6\r\n"),
             bytes.constData());
}

void TestBandSets::savedSetsReadBack()
{
    BandSets sets;
    // The braces give Bezeichnung, Datei and Kommentar in that order, the same fields that set()
    // returns.
    sets.setSet(3, {QStringLiteral("Ufer"), QStringLiteral("UFER3_"), QStringLiteral("Ufer und Land, Bänder")});
    sets.setSet(8, {QString(), QStringLiteral("eigen_"), QStringLiteral("benutzerdefiniert")});
    QVERIFY(sets.save(m_ini));

    BandSets again;
    again.load(m_ini);
    QCOMPARE(again.sets(), sets.sets());
    QCOMPARE(again.set(8).Bezeichnung, QString()); // stored empty, not replaced by the default
    // A set that was never changed still comes back equal to its default after the save-and-load
    // round trip.
    QCOMPARE(again.set(1), BandSets::defaults()[0]);
}

void TestBandSets::storedValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("bezeichnung");
    QTest::addColumn<QString>("kommentar");

    // Each row stores a few bytes and checks one set. Expected results: an empty value stays
    // empty; outer blanks are trimmed while the inner double blank survives; an absent key falls
    // back per key, not per set; section and key names match in any case, with the single byte
    // read as the Windows-1252 letter; keys in unrelated sections are ignored.
    QTest::newRow("empty value stays empty")
        << QByteArray("[Bezeichnung]\r\nNr2=\r\n") << 2 << QString() << BandSets::defaults()[1].Kommentar;
    QTest::newRow("blanks trimmed")
        << QByteArray("[Bezeichnung]\r\nNr2=   Mitte  \r\n[Kommentar]\r\nNr2=  zwei  B\xe4nder \r\n") << 2
        << QStringLiteral("Mitte") << QStringLiteral("zwei  Bänder");
    QTest::newRow("absent key takes default")
        << QByteArray("[Bezeichnung]\r\nNr1=eins\r\n") << 2 << QStringLiteral("SULl_SULr")
        << BandSets::defaults()[1].Kommentar;
    QTest::newRow("keys and sections in any case")
        << QByteArray("[BEZEICHNUNG]\r\nnr5=f\xfcnf\r\n") << 5 << QStringLiteral("fünf")
        << BandSets::defaults()[4].Kommentar;
    // Nr3 under Configuration must not leak into the Bezeichnung of set 3, which keeps its
    // default.
    QTest::newRow("other sections ignored")
        << QByteArray("[Configuration]\r\nPath=/opt/fluv\r\nNr3=x\r\n") << 3 << QStringLiteral("ULl_S_ULr")
        << BandSets::defaults()[2].Kommentar;
}

void TestBandSets::storedValues()
{
    QFETCH(QByteArray, content);
    QFETCH(int, n);
    QFETCH(QString, bezeichnung);
    QFETCH(QString, kommentar);
    writeBytes(m_ini, content);
    BandSets sets;
    sets.load(m_ini);
    QCOMPARE(sets.set(n).Bezeichnung, bezeichnung);
    QCOMPARE(sets.set(n).Kommentar, kommentar);
}

void TestBandSets::readIniValue_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("expected");
    // ReadIniValue falls back to the given default "vorgabe" for a missing file, an empty value, a
    // value of blanks only and an absent key. Only a non-blank value is returned, and it comes
    // back trimmed.
    QTest::newRow("no file") << QByteArray() << QStringLiteral("vorgabe");
    QTest::newRow("value trimmed") << QByteArray("[Configuration]\r\nPath=  /opt/fluv  \r\n")
                                   << QStringLiteral("/opt/fluv");
    QTest::newRow("empty value") << QByteArray("[Configuration]\r\nPath=\r\n") << QStringLiteral("vorgabe");
    QTest::newRow("blank value") << QByteArray("[Configuration]\r\nPath=   \r\n") << QStringLiteral("vorgabe");
    QTest::newRow("key absent") << QByteArray("[Configuration]\r\nDATAPATH=x\r\n") << QStringLiteral("vorgabe");
}

void TestBandSets::readIniValue()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    // Empty content means no file is written; init has already deleted any earlier one.
    if (!content.isEmpty())
        writeBytes(m_ini, content);
    QCOMPARE(ReadIniValue(m_ini, QStringLiteral("Configuration"), QStringLiteral("Path"), QStringLiteral("vorgabe")),
             expected);
}

void TestBandSets::withTrailingBackslash_data()
{
    // The expectations use the platform separator rather than a fixed character.
    const QString sep = QDir::separator();
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // An empty path becomes the bare separator, and a path that already ends in one is not given a
    // second.
    QTest::newRow("empty") << QString() << sep;
    QTest::newRow("bare") << QStringLiteral("opt") << QStringLiteral("opt") + sep;
    QTest::newRow("already") << QStringLiteral("opt") + sep << QStringLiteral("opt") + sep;
}

void TestBandSets::withTrailingBackslash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(WithTrailingBackslash(path), expected);
}

void TestBandSets::programDirectory()
{
    // While no file exists, the installation path is the lower-case name inside the FLUV_WINDIR
    // directory.
    QCOMPARE(InstallationIniPath(), m_dir.path() + QStringLiteral("/ravo32.ini"));
    // No file: the plug-in's own directory (here the test program's).
    QCOMPARE(ProgramDirectory(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // Once the file holds a Path, ProgramDirectory uses it and appends the separator, so
    // "/opt/fluv" becomes "/opt/fluv/".
    writeBytes(m_ini, "[Configuration]\r\nPath=/opt/fluv\r\n");
    QCOMPARE(ProgramDirectory(), QStringLiteral("/opt/fluv/"));
}

void TestBandSets::installationFileInAnyCase()
{
    // The configuration tool writes the upper-case name; the band sets must
    // land in that file, not in a second one beside it.
    const QString upper = m_dir.filePath(QStringLiteral("RAVO32.INI"));
    writeBytes(upper, "[Configuration]\r\nPath=/opt/fluv\r\n");
    // With only the upper-case file present, InstallationIniPath must return that file, so the
    // name lookup ignores case.
    QCOMPARE(InstallationIniPath(), upper);
    QCOMPARE(ProgramDirectory(), QStringLiteral("/opt/fluv/"));
    // This removal is needed because init deletes only the lower-case name; a leftover upper-case
    // file would change later tests in the shared directory.
    QFile::remove(upper);
}

// Only a core application is created, which is enough for applicationDirPath in programDirectory;
// this test needs no widgets.
QTEST_GUILESS_MAIN(TestBandSets)
#include "tst_bandsets.moc"
