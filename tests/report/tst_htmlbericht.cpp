/*
 * Builds one assessed section from a fresh test database and fixed read values, then renders HTML
 * reports for several header data sets and compares each saved file with the expected one, line by
 * line and then byte by byte. initTestCase must run first, because every bericht row reads the
 * shared m_auswertung. The other tests check how NotizZeilen splits memo text, that the list of
 * report folders starts with the program's folder, and that saving moves on to the next folder
 * when one cannot take the file.
 */
#include "core/assessment/abschnittauswertung.h"
#include "core/report/htmlbericht.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(BerichtDaten)

namespace {

// Builds one read value for part 1 with KEINEDATEN 0; std::nullopt in l, m or r leaves WERT_L,
// WERT_M or WERT_R empty.
typGsgkSulgGelesen wert(int typ, int templateId, std::optional<int> l, std::optional<int> m, std::optional<int> r)
{
    typGsgkSulgGelesen s;
    s.GEWPARTID = 1;
    s.TYPID = typ;
    s.TEMPLATEID = templateId;
    s.WERT_L = l;
    s.WERT_M = m;
    s.WERT_R = r;
    s.KEINEDATEN = 0;
    return s;
}

// One surveyed section on the sample catalogue: entries in most lists, a
// few lists left empty, percentages that do not add up to 100 on one bank,
// and catalogue texts that hold "<" and ">".
std::vector<typGsgkSulgGelesen> abschnittWerte()
{
    const std::nullopt_t x = std::nullopt;
    // Each call gives the type id, the template id, and then the left, middle and right values, in
    // that order.
    return {
        wert(110, 11003, x, 3, x),   wert(120, 12002, x, 2, x),   wert(130, 13002, x, 2, x),
        wert(131, 13101, x, 2, x),   wert(131, 13103, x, 1, x),   wert(210, 21003, x, 3, x),
        wert(210, 21011, x, 7, x),   wert(250, 25002, x, 2, x),   wert(251, 25102, x, 1, x),
        wert(310, 31002, x, 2, x),   wert(410, 41001, x, 1, x),   wert(410, 41008, x, 4, x),
        wert(510, 51001, 60, x, x),  wert(510, 51008, 40, x, x),  wert(510, 51003, x, x, 100),
        wert(520, 52009, x, x, 50),  wert(610, 61003, 100, x, x), wert(610, 61007, x, x, 100),
        wert(620, 62002, 100, x, x), wert(620, 62005, x, x, 100), wert(630, 63001, 7, x, x),
        wert(630, 63003, x, x, 3),
    };
}

QStringList zeilenVon(const QByteArray &bytes)
{
    // Latin-1 turns each byte into exactly one character, so the comparison sees the raw
    // Windows-1252 bytes without any codec; "a\r\nb\r\n" splits into "a", "b" and "", and the
    // trailing empty entry is dropped below.
    QStringList zeilen = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    return zeilen;
}

} // namespace

// The report of one section, compared line by line with the expected files
// in data/<case>/strgweb.htm (Windows-1252, CRLF).
class TestHtmlBericht : public QObject
{
    Q_OBJECT

private:
    // Built once in initTestCase and only read by every bericht row.
    std::unique_ptr<AbschnittAuswertung> m_auswertung;
    // Each case writes into its own subfolder named after the case; the temporary folder is
    // removed when the test object is destroyed.
    QTemporaryDir m_ausgabe;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any report is built, so that locale-dependent text follows German conventions
        // on any machine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TRAVODB_DataModule dm;
        TestDatabase::connect(dm, TestDatabase::freshCopy());
        // The order matters: load the catalogues, load the values of section 1, then compute the
        // results that the reports read.
        m_auswertung = std::make_unique<AbschnittAuswertung>(dm.AlleKatalogeLaden().wert());
        m_auswertung->AbschnittLaden(1, abschnittWerte());
        m_auswertung->AbschnittErgebnisse();
        QVERIFY(m_ausgabe.isValid());
    }

    // "plain" and "css" use the same data; only the case folder differs, and with it the style
    // sheet path passed to HtmlBerichtAufbauen.
    void bericht_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<BerichtDaten>("daten");

        BerichtDaten normal;
        normal.gewNr = QStringLiteral("2734");
        normal.gewName = QStringLiteral("Mühlenbach");
        normal.vonStation = 1200;
        normal.bisStation = 1300;
        normal.erhebungsdatum = QDate(2006, 3, 5);
        normal.gewaessertyp = QStringLiteral("grobmaterialreicher Mittelgebirgsbach");
        normal.potential = 3;
        normal.potentialNotizen = {QStringLiteral("Sohle verbaut,"), QStringLiteral("Ufergehölz lückig")};
        QTest::newRow("plain") << QStringLiteral("plain") << normal;
        QTest::newRow("with style sheet") << QStringLiteral("css") << normal;

        BerichtDaten notizen = normal;
        // Clears the date, the water type and the potential notes and sets the potential to 0. The
        // general notes include an empty line, an en dash and a euro sign, which exist in
        // Windows-1252.
        notizen.erhebungsdatum = QDate();
        notizen.gewaessertyp.clear();
        notizen.potential = 0;
        notizen.potentialNotizen.clear();
        notizen.allgemeineNotizen = {QStringLiteral("Begehung bei Niedrigwasser."), QString(), QStringLiteral("Fotos 12–15 (€)")};
        QTest::newRow("with notes") << QStringLiteral("notes") << notizen;

        BerichtDaten zeichen = normal;
        // Puts quotes, angle brackets and ampersands into every text field, and adds notes that
        // already contain entity text.
        zeichen.gewNr = QStringLiteral("A\"7");
        zeichen.gewName = QStringLiteral("Bach <Nebenarm> & Co");
        zeichen.gewaessertyp = QStringLiteral("Typ <5> & \"mehr\"");
        zeichen.potential = 7;
        zeichen.potentialNotizen = {QStringLiteral("<b>fett</b>")};
        zeichen.allgemeineNotizen = {QStringLiteral("a < b & c > d"), QStringLiteral("&amp; bleibt &amp;amp;")};
        QTest::newRow("HTML characters") << QStringLiteral("htmlchars") << zeichen;
    }

    void bericht()
    {
        QFETCH(QString, fall);
        QFETCH(BerichtDaten, daten);
        const QString ordner = QStringLiteral(FLUV_REPORT_DATA_DIR "/") + fall + QLatin1Char('/');

        QStringList zeilen;
        HtmlBerichtAufbauen(zeilen, daten, *m_auswertung, ordner + QStringLiteral("ravostrgstyle.css"));
        const QString ziel = m_ausgabe.path() + QLatin1Char('/') + fall;
        QString fehler;
        // Saves to the single folder ziel; an empty path means failure, and fehler then holds the
        // reason.
        const QString pfad = HtmlBerichtSpeichern(zeilen, {ziel}, &fehler);
        QVERIFY2(!pfad.isEmpty(), qPrintable(fehler));
        QCOMPARE(pfad, ziel + QStringLiteral("/strgweb.htm"));

        QFile ist(pfad);
        QFile soll(ordner + QStringLiteral("strgweb.htm"));
        QVERIFY(ist.open(QIODevice::ReadOnly));
        QVERIFY2(soll.open(QIODevice::ReadOnly), qPrintable(soll.fileName()));
        const QByteArray istBytes = ist.readAll();
        const QByteArray sollBytes = soll.readAll();
        const QStringList istZeilen = zeilenVon(istBytes);
        const QStringList sollZeilen = zeilenVon(sollBytes);
        // The shared lines are compared first, so a failure names the first differing line with
        // both texts. The count and the full bytes come next and catch what splitting hides, such
        // as a missing final CRLF.
        for (qsizetype i = 0; i < std::min(istZeilen.size(), sollZeilen.size()); ++i)
            QVERIFY2(istZeilen[i] == sollZeilen[i], qPrintable(QStringLiteral("line %1 of %2:\n  got      %3\n  expected %4")
                                                                .arg(i + 1).arg(pfad, istZeilen[i], sollZeilen[i])));
        QCOMPARE(istZeilen.size(), sollZeilen.size());
        QCOMPARE(istBytes, sollBytes);
    }

    void notizZeilen_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("zeilen");
        // These rows show that one final line break is dropped ("a\n" gives "a"), while "\n" alone
        // still gives one empty line and "\n\n" gives two; CRLF counts as a single break.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one line") << "Sohle verbaut" << QStringList{"Sohle verbaut"};
        QTest::newRow("final line break") << "Sohle verbaut\n" << QStringList{"Sohle verbaut"};
        QTest::newRow("blank line inside stays") << "a\n\nb" << QStringList{"a", "", "b"};
        QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("only a line break") << "\n" << QStringList{""};
        QTest::newRow("two line breaks") << "\n\n" << QStringList{"", ""};
    }

    void notizZeilen()
    {
        QFETCH(QString, memo);
        QFETCH(QStringList, zeilen);
        QCOMPARE(NotizZeilen(memo), zeilen);
    }

    void reportGoesBesideTheRunningProgramFirst()
    {
        // value(0) yields an empty string if the list is empty, so the comparison fails instead of
        // crashing.
        QCOMPARE(HtmlBerichtVerzeichnisse().value(0), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    }

    // The program's folder may not take the file; the next place does.
    void speichernAusweichen()
    {
        // A plain file stands where the first folder would be, so nothing can be saved below that
        // path.
        const QString blockiert = m_ausgabe.path() + QStringLiteral("/keinordner");
        QFile sperre(blockiert);
        QVERIFY(sperre.open(QIODevice::WriteOnly));
        sperre.close();
        // This folder does not exist yet, and the save is expected to succeed there.
        const QString daten = m_ausgabe.path() + QStringLiteral("/benutzer/fluv/");

        QString fehler;
        const QString pfad = HtmlBerichtSpeichern({QStringLiteral("<HTML>"), QStringLiteral("Güte")}, {blockiert, daten}, &fehler);
        QCOMPARE(pfad, daten + QStringLiteral("strgweb.htm"));
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Every line ends in CRLF, including the last, and ü is written as the single byte \xfc.
        QCOMPARE(f.readAll(), QByteArray("<HTML>\r\nG\xfcte\r\n"));

        // A path below the blocking file fails as well; the error text must name the attempted
        // file in both folders.
        const QString auchBlockiert = blockiert + QStringLiteral("/unter");
        QVERIFY(HtmlBerichtSpeichern({QStringLiteral("x")}, {blockiert, auchBlockiert}, &fehler).isEmpty());
        QVERIFY2(fehler.contains(blockiert + QStringLiteral("/strgweb.htm")) && fehler.contains(auchBlockiert + QStringLiteral("/strgweb.htm")),
                 qPrintable(fehler));
    }
};

QTEST_MAIN(TestHtmlBericht)
#include "tst_htmlbericht.moc"
