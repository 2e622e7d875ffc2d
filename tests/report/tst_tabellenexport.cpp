/*
 * Writes overview workbooks and tab-separated text exports from Tabelle data, either built by hand
 * or read from a fresh demo database. The workbooks are read back with XlsxLeser to check cell
 * types, values, fills and number formats, and the text files are compared byte by byte. Failed
 * writes are checked through a scripted message service. UebersichtNachExcel is run with a desktop
 * that handles only text/csv, so its log of opened files shows which export was opened. The
 * DesktopUmgebung created in initTestCase is shared by all tests and supplies both the output
 * folder and that log.
 */
#include "core/assessment/gsk_scale.h"
#include "core/db/database.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"
#include "core/report/tabellenexport.h"
#include "core/store/demodaten.h"
#include "core/store/ravodb_datamodule.h"
#include "desktopumgebung.h"
#include "tests/support/testdatabase.h"
#include "xlsxleser.h"

#include <QtTest>
#include <memory>

// The overview workbook read back cell by cell, and the text fallback byte by
// byte. The private desktop opens ".csv" but has no application for ".xlsx".
class TestTabellenExport : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase, which must run first; mappe and several tests use its folder and
    // log.
    std::unique_ptr<DesktopUmgebung> m_desktop;

    // Joins the name directly onto verzeichnis(), so "palette" becomes <verzeichnis>palette.xlsx.
    QString mappe(const QString &name) const { return m_desktop->verzeichnis() + name + QStringLiteral(".xlsx"); }

    // A fresh database of its own for the data module.
    static void oeffnen(TRAVODB_DataModule &dm)
    {
        TestDatabase::connect(dm, TestDatabase::freshCopy());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Only "text/csv" gets an application, so ".xlsx" has nowhere to open.
        m_desktop = std::make_unique<DesktopUmgebung>(QStringList{QStringLiteral("text/csv")});
        QVERIFY(m_desktop->gueltig());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Each row gives a result value and the fill its class must get. 1.5 and 1.8 fall into
    // different classes, as do 6.3 and 6.5, while 0 and negative values get the white fill.
    void palette_data()
    {
        QTest::addColumn<double>("wert");
        QTest::addColumn<QString>("farbe");
        QTest::newRow("0 no class: white") << 0.0 << QStringLiteral("FFFFFF");
        QTest::newRow("1.5 class 1") << 1.5 << QStringLiteral("0000FF");
        QTest::newRow("1.8 class 2") << 1.8 << QStringLiteral("CCCCFF");
        QTest::newRow("3.0 class 3") << 3.0 << QStringLiteral("008000");
        QTest::newRow("4.0 class 4") << 4.0 << QStringLiteral("00FF00");
        QTest::newRow("5.0 class 5") << 5.0 << QStringLiteral("FFFF00");
        QTest::newRow("6.3 class 6") << 6.3 << QStringLiteral("FF9900");
        QTest::newRow("6.5 class 7") << 6.5 << QStringLiteral("FF0000");
        QTest::newRow("negative: white") << -2.0 << QStringLiteral("FFFFFF");
    }

    // Each result cell carries the palette colour of its class.
    void palette()
    {
        QFETCH(double, wert);
        QFETCH(QString, farbe);
        // One record with VON 0 and GESAMT wert. The title is in row 1 and the header in row 3, so
        // the value lands in B4.
        Tabelle set({QStringLiteral("VON"), QStringLiteral("GESAMT")}, {{0, wert}});
        const QString datei = mappe(QStringLiteral("palette"));
        QString fehler;
        QVERIFY2(UebersichtArbeitsmappeSchreiben(datei, QStringLiteral("T Titel"), set, &fehler), qPrintable(fehler));
        XlsxLeser leser;
        QVERIFY2(leser.laden(datei), qPrintable(leser.fehler()));
        // "n" marks a numeric cell, and "#,##0.00" is the number format expected on every result
        // cell.
        QCOMPARE(leser.typ(QStringLiteral("B4")), QStringLiteral("n"));
        QCOMPARE(leser.wert(QStringLiteral("B4")).toDouble(), wert);
        QCOMPARE(leser.fuellung(QStringLiteral("B4")), farbe);
        QCOMPARE(leser.zahlenformat(QStringLiteral("B4")), QStringLiteral("#,##0.00"));
    }

    void aufbau()
    {
        // The second record leaves MWLINKS null. The cursor is moved to record 1 before writing,
        // and the checks after writing expect it on record 0 with the table not frozen.
        Tabelle set({QStringLiteral("VON"), QStringLiteral("BIS"), QStringLiteral("GESAMT"), QStringLiteral("CONSTANT"),
                     QStringLiteral("MWLINKS"), QStringLiteral("ID")},
                    {{0, 100, 0.0, 0, 1.5, 17}, {100, 250, 6.5, 0, QVariant(), 18}});
        set.moveTo(1);
        const QString datei = mappe(QStringLiteral("aufbau"));
        QVERIFY(UebersichtArbeitsmappeSchreiben(datei, QStringLiteral("2734 Bach <Nebenarm> & Co"), set));
        QCOMPARE(set.recNo(), 0);
        QVERIFY(!set.frozen());

        XlsxLeser x;
        QVERIFY2(x.laden(datei), qPrintable(x.fehler()));
        QCOMPARE(x.wert(QStringLiteral("A1")), QStringLiteral("2734 Bach <Nebenarm> & Co"));
        QVERIFY(x.fett(QStringLiteral("A1")));
        // Row 1 holds only A1, and row 2 is empty.
        QCOMPARE(x.zeile(1), QStringList{QStringLiteral("A1")});
        QVERIFY(x.zeile(2).isEmpty());
        const QStringList kopf = {QStringLiteral("A3"), QStringLiteral("B3"), QStringLiteral("C3"),
                                  QStringLiteral("D3"), QStringLiteral("E3"), QStringLiteral("F3")};
        QCOMPARE(x.zeile(3), kopf);
        QStringList namen;
        for (const QString &z : kopf) {
            namen << x.wert(z);
            QVERIFY(x.fett(z));
        }
        QCOMPARE(namen, set.columns());
        // Three rows above the data plus two records give 5 as the last row.
        QCOMPARE(x.letzteZeile(), 5);

        // Stations, separators and keys are text; results are coloured numbers.
        for (const QString &z : {QStringLiteral("A4"), QStringLiteral("B5"), QStringLiteral("D4"), QStringLiteral("F5")}) {
            QCOMPARE(x.typ(z), QStringLiteral("s"));
            QCOMPARE(x.zahlenformat(z), QStringLiteral("@"));
            QVERIFY(x.fuellung(z).isEmpty());
        }
        QCOMPARE(x.wert(QStringLiteral("B5")), QStringLiteral("250"));
        QCOMPARE(x.wert(QStringLiteral("F4")), QStringLiteral("17"));
        // GESAMT 0.0 in C4 gets white, MWLINKS 1.5 in E4 gets the class 1 fill, and GESAMT 6.5 in
        // C5 gets the class 7 fill, matching the palette rows.
        QCOMPARE(x.fuellung(QStringLiteral("C4")), QStringLiteral("FFFFFF"));
        QCOMPARE(x.fuellung(QStringLiteral("E4")), QStringLiteral("0000FF"));
        QCOMPARE(x.fuellung(QStringLiteral("C5")), QStringLiteral("FF0000"));
        // An empty result is a white, empty number cell.
        QCOMPARE(x.typ(QStringLiteral("E5")), QString());
        QCOMPARE(x.fuellung(QStringLiteral("E5")), QStringLiteral("FFFFFF"));
        QCOMPARE(x.zahlenformat(QStringLiteral("E5")), QStringLiteral("#,##0.00"));
    }

    void ohneAbschnitte()
    {
        // With no records, the header row 3 is also the last row.
        Tabelle set({QStringLiteral("VON"), QStringLiteral("GESAMT")}, {});
        const QString datei = mappe(QStringLiteral("leer"));
        QVERIFY(UebersichtArbeitsmappeSchreiben(datei, QStringLiteral("9 Leer"), set));
        XlsxLeser x;
        QVERIFY2(x.laden(datei), qPrintable(x.fehler()));
        QCOMPARE(x.wert(QStringLiteral("A1")), QStringLiteral("9 Leer"));
        QCOMPARE(x.zeile(3), (QStringList{QStringLiteral("A3"), QStringLiteral("B3")}));
        QCOMPARE(x.letzteZeile(), 3);
    }

    // The overview of the data module: its result columns arrive as
    // floating-point fields, stations and keys do not.
    void uebersichtAusDatenbank()
    {
        TRAVODB_DataModule dm;
        oeffnen(dm);
        DemoDaten::gewaesserErzeugen(dm, {QStringLiteral("T1"), QStringLiteral("Testbach"), 3, 100}, 7);
        Tabelle set;
        Ergebnis<Tabelle> setGelesen = dm.UebersichtLesen(QStringLiteral("T1"), -1);
        QVERIFY(setGelesen);
        set = std::move(setGelesen).wert();
        // The created water is expected to yield three overview records.
        QCOMPARE(set.recordCount(), 3);

        const QString datei = mappe(QStringLiteral("datenbank"));
        QVERIFY(UebersichtArbeitsmappeSchreiben(datei, QStringLiteral("T1 Testbach"), set));
        XlsxLeser x;
        QVERIFY2(x.laden(datei), qPrintable(x.fehler()));
        // The three rows above the data plus three records give 6.
        QCOMPARE(x.letzteZeile(), 6);
        QCOMPARE(x.zeile(3).size(), set.columnCount());
        const int gesamt = set.fieldIndex(QStringLiteral("GESAMT"));
        const int von = set.fieldIndex(QStringLiteral("VON"));
        QVERIFY(gesamt >= 0 && von >= 0);
        for (int r = 0; r < 3; ++r) {
            const QString zeile = QString::number(r + 4);
            // Turns the field index into a column letter; index 2 gives "C", and row r is sheet
            // row r + 4.
            const QString g = QString(QChar(u'A' + gesamt)) + zeile;
            const double wert = set.value(r, gesamt).toDouble();
            QCOMPARE(x.typ(g), QStringLiteral("n"));
            QCOMPARE(x.wert(g).toDouble(), wert);
            // Builds the expected fill by passing the class colour through ExcelPaletteFarbe and
            // writing it as six upper-case hex digits padded with zeros, so 0xFF becomes "0000FF".
            QCOMPARE(x.fuellung(g), QStringLiteral("%1").arg(ExcelPaletteFarbe(KlassenExcelFarbe(wert)), 6, 16, QLatin1Char('0')).toUpper());
            const QString v = QString(QChar(u'A' + von)) + zeile;
            QCOMPARE(x.typ(v), QStringLiteral("s"));
            QCOMPARE(x.wert(v), set.value(r, von).toString());
        }
    }

    // NULLs carry no type of their own: the column's declared type decides.
    void nullFelderNachIhrerSpalte()
    {
        TRAVODB_DataModule dm;
        oeffnen(dm);
        DemoDaten::gewaesserErzeugen(dm, {QStringLiteral("T2"), QStringLiteral("Leerbach"), 2, 100}, 7);
        // Blanks a text field and a result field in every section of T2 directly in the database.
        dm.datenbank().executeImmediate(
            QStringLiteral("UPDATE GSKGEWPARTS SET TKBLATTNR = NULL, GESAMT = NULL WHERE GEWNR = 'T2'"));

        Tabelle abschnitte;
        Ergebnis<Tabelle> abschnitteGelesen = dm.AbschnittListeLesen(QStringLiteral("T2"), -1);
        QVERIFY(abschnitteGelesen);
        abschnitte = std::move(abschnitteGelesen).wert();
        QCOMPARE(abschnitte.recordCount(), 2);
        const QString datei = m_desktop->verzeichnis() + QStringLiteral("leer.csv");
        QVERIFY(QueryAlsTextSpeichern(abschnitte, datei, QLatin1Char('\t'), false));
        QFile f(datei);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> zeilen = f.readAll().split('\n');
        const int tk = abschnitte.fieldIndex(QStringLiteral("TKBLATTNR"));
        const int gesamt = abschnitte.fieldIndex(QStringLiteral("GESAMT"));
        for (int r = 1; r <= 2; ++r) {
            const QList<QByteArray> felder = zeilen.at(r).trimmed().split('\t');
            // The null in the text column is written as an empty quoted string, and the null in
            // the result column as nothing at all.
            QCOMPARE(felder.value(tk), QByteArray("\"\""));
            QCOMPARE(felder.value(gesamt), QByteArray());
        }

        Tabelle uebersicht;
        Ergebnis<Tabelle> uebersichtGelesen = dm.UebersichtLesen(QStringLiteral("T2"), -1);
        QVERIFY(uebersichtGelesen);
        uebersicht = std::move(uebersichtGelesen).wert();
        const QString mappeDatei = mappe(QStringLiteral("leer"));
        QVERIFY(UebersichtArbeitsmappeSchreiben(mappeDatei, QStringLiteral("T2 Leerbach"), uebersicht));
        XlsxLeser x;
        QVERIFY2(x.laden(mappeDatei), qPrintable(x.fehler()));
        // Row 4 is the first data row of the workbook.
        const QString g = QString(QChar(u'A' + uebersicht.fieldIndex(QStringLiteral("GESAMT")))) + QStringLiteral("4");
        // A result field that is empty everywhere is still a coloured number cell (class 0: white).
        QCOMPARE(x.fuellung(g), QStringLiteral("%1").arg(ExcelPaletteFarbe(KlassenExcelFarbe(0.0)), 6, 16, QLatin1Char('0')).toUpper());
    }

    void textDatei()
    {
        // Covers an integer, a quoted key, a double, text with CR, LF and quotes, a date, a null,
        // and a 300-character string.
        Tabelle set({QStringLiteral("VONSTATION"), QStringLiteral("GEWNR"), QStringLiteral("GESAMT"), QStringLiteral("BEMERKUNG"),
                     QStringLiteral("DATUM"), QStringLiteral("LEER")},
                    {{0, QStringLiteral("2734"), 2.35, QStringLiteral("Zeile 1\r\nZeile \"2\"\n"), QDate(2006, 3, 5), QVariant()},
                     {100, QString(300, QChar(u'ä')), 0.0, QString(), QVariant(), QVariant()}});
        const QString datei = m_desktop->verzeichnis() + QStringLiteral("export.csv");
        QVERIFY(QueryAlsTextSpeichern(set, datei, QLatin1Char('\t'), false));
        // Writing walks the records, and the cursor stays on the last one.
        QCOMPARE(set.recNo(), 1);

        QFile f(datei);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected bytes show how values are written: strings are quoted with inner quotes
        // kept as they are and CR and LF removed, the double uses a German comma (2,35), and the
        // date is 05.03.2006. A null is written as nothing, and the 300 ä become 255 bytes of
        // \xe4.
        const QByteArray erwartet = "VONSTATION\tGEWNR\tGESAMT\tBEMERKUNG\tDATUM\tLEER\r\n"
                                    "0\t\"2734\"\t2,35\t\"Zeile 1Zeile \"2\"\"\t05.03.2006\t\r\n"
                                    "100\t\"" + QByteArray(255, '\xe4') + "\"\t0\t\"\"\t\t\r\n";
        QCOMPARE(f.readAll(), erwartet);
    }

    void textDateiNichtSchreibbar()
    {
        Tabelle set({QStringLiteral("A")}, {{1}});
        // The folders in this path do not exist, so the write must fail.
        const QString datei = m_desktop->verzeichnis() + QStringLiteral("gibt/es/nicht/export.csv");
        ScriptedMessageService messages;
        {
            // While scope lives, messages go to the scripted service; it ends before the checks
            // below.
            ScopedMessageService scope(&messages);
            QVERIFY(!QueryAlsTextSpeichern(set, datei, QLatin1Char('\t'), true));
        }
        // Exactly one error message is expected, and it starts with "Die Datei " followed by the
        // path.
        QCOMPARE(messages.shown().size(), std::size_t(1));
        QCOMPARE(messages.shown().front().request.kind, MsgKind::Fehler);
        QVERIFY(messages.shown().front().request.text.startsWith(QStringLiteral("Die Datei ") + datei));
    }

    // The fallback writes the section list as read for the window, with its
    // own fields only: the row version it carries for the saves stays out.
    void ohneTabellenprogrammNurDieFelderDerAbschnittsliste()
    {
        TRAVODB_DataModule dm;
        oeffnen(dm);
        DemoDaten::gewaesserErzeugen(dm, {QStringLiteral("T3"), QStringLiteral("Feldbach"), 3, 100}, 7);
        Tabelle uebersicht;
        Tabelle abschnitte;
        Ergebnis<Tabelle> uebersichtGelesen = dm.UebersichtLesen(QStringLiteral("T3"), -1);
        QVERIFY(uebersichtGelesen);
        uebersicht = std::move(uebersichtGelesen).wert();
        Ergebnis<Tabelle> abschnitteGelesen = dm.AbschnittListeLesen(QStringLiteral("T3"), -1);
        QVERIFY(abschnitteGelesen);
        abschnitte = std::move(abschnitteGelesen).wert();
        QCOMPARE(abschnitte.recordCount(), 3);
        // The list as read does carry ROWVERSION, so the header check below proves the export
        // leaves it out.
        QVERIFY(abschnitte.fieldIndex(QStringLiteral("ROWVERSION")) >= 0);

        // Counts the log entries first, so the wait below is for exactly one new open.
        const int vorher = int(m_desktop->protokoll().size());
        QVERIFY(UebersichtNachExcel(QStringLiteral("T3"), QStringLiteral("Feldbach"), uebersicht, abschnitte));
        QVERIFY(m_desktop->warteAufProtokoll(vorher + 1));
        QFile f(PlatformDirs::privateTempDirectory() + QStringLiteral("queryexport.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> zeilen = f.readAll().split('\n');
        QCOMPARE(zeilen.size(), 5); // header, three sections, the end after the last line break
        const QByteArray kopf = "VONSTATION\tBISSTATION\tGEWNR\tGESAMT\tMITTELWERTLINKS\tMITTELWERTRECHTS\tSOHLEGESAMT\t"
                                "UFERGESAMT\tLANDGESAMT\tLU_L\tLU_R\tUFERLINKS\tUFERRECHTS\tLAUFENTW\tLAENGSPROFIL\t"
                                "SOHLENSTRUKTUR\tQUERPROFIL\tHP5\tHP5L\tHP5R\tHP6\tHP6L\tHP6R\tID\tLAGELINKS\tLAGERECHTS\t"
                                "NUTZUNG\tGROESSENKL\tGEWTYP\tDATUMERHBG\tTKBLATTNR\tRDL\tERGAENZPOT\tPOTENTIAL\r";
        QCOMPARE(zeilen.at(0), kopf);
        // The number of fields follows from the header: its tabs plus one.
        const int felder = int(kopf.count('\t')) + 1;
        for (int r = 0; r < 3; ++r) {
            // chopped(1) drops the CR that ends each line before splitting on tabs.
            const QList<QByteArray> werte = zeilen.at(r + 1).chopped(1).split('\t');
            QCOMPARE(werte.size(), felder);
            QCOMPARE(werte.at(0), abschnitte.value(r, QStringLiteral("VONSTATION")).toString().toLatin1());
            // Field 23 is ID in the header above.
            QCOMPARE(werte.at(23), abschnitte.value(r, QStringLiteral("ID")).toString().toLatin1());
            QCOMPARE(werte.at(2), QByteArray("\"T3\""));
        }
    }

    // Nothing takes ".xlsx" here: the section list goes to "queryexport.csv",
    // which is opened, and no workbook is left behind.
    void ohneTabellenprogramm()
    {
        Tabelle uebersicht({QStringLiteral("VON"), QStringLiteral("GESAMT")}, {{0, 2.0}, {100, 3.0}});
        Tabelle abschnitte({QStringLiteral("VONSTATION"), QStringLiteral("GEWNR"), QStringLiteral("GESAMT")},
                           {{0, QStringLiteral("2734"), 2.0}, {100, QStringLiteral("2734"), 3.0}});
        int abschnittWechsel = 0;
        // Counts cursor moves, so the test can see the export walking the sections.
        abschnitte.setChangeListener([&] { ++abschnittWechsel; });
        const int vorher = int(m_desktop->protokoll().size());
        ScriptedMessageService messages;
        {
            ScopedMessageService scope(&messages);
            QVERIFY(UebersichtNachExcel(QStringLiteral("2734"), QStringLiteral("Mühlenbach"), uebersicht, abschnitte));
        }
        QVERIFY(messages.shown().empty());
        const QString csv = PlatformDirs::privateTempDirectory() + QStringLiteral("queryexport.csv");
        QVERIFY(m_desktop->warteAufProtokoll(vorher + 1));
        // Only the CSV file is opened, once.
        QCOMPARE(m_desktop->protokoll().mid(vorher), QStringList{csv});
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The doubles 2.0 and 3.0 are written without decimals.
        QCOMPARE(f.readAll(), QByteArray("VONSTATION\tGEWNR\tGESAMT\r\n0\t\"2734\"\t2\r\n100\t\"2734\"\t3\r\n"));
        // The walk passes every section and stops on the last one.
        QCOMPARE(abschnitte.recNo(), 1);
        QVERIFY(abschnittWechsel >= 2);
        // Checks the private temp folder for any workbook left behind.
        QVERIFY(QDir(PlatformDirs::privateTempDirectory()).entryList({QStringLiteral("*.xlsx")}, QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestTabellenExport)
#include "tst_tabellenexport.moc"
