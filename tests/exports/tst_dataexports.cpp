/*
 * Runs the core library's data exports against a database built by the session fixture and checks
 * what their callbacks receive. The callbacks are plain function pointers without a context
 * argument, so they append to the global g_empfangen, and init resets it together with the dialog
 * answer and the dialog counter before every test function. The archive dialog that key -2 opens
 * is answered by dialogBeantworten through the DialogAntwort object that init creates and cleanup
 * destroys; g_antwort picks the button. The cases cover section listings by archive key, record
 * values against a fresh evaluation, the archive list, water body counts, cutting of long texts, a
 * closed session and failing statements.
 */
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/assessment/abschnittauswertung.h"
#include "core/exports/gsk_dataexports.h"
#include "core/platform/cp1252.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/session/sitzung.h"
#include "core/workbench/historydefform.h"
#include "core/workbench/historytablemodel.h"
#include "tests/support/sessionfixture.h"

#include <QPushButton>
#include <QTest>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

// A value of the packed record, read without a misaligned reference.
double wert(const typGsgkAbschnittWerte &r, int index)
{
    // Index i starts 8 × i bytes after the start of werte; index 2, for example, is read at
    // offsetof(werte) + 16.
    double v;
    std::memcpy(&v, reinterpret_cast<const char *>(&r) + offsetof(typGsgkAbschnittWerte, werte) + sizeof v * size_t(index),
                sizeof v);
    return v;
}

// What the callbacks received.
struct Empfangen
{
    // Kept in callback order; the tests pair entry i with the i-th stored row ordered by station.
    std::vector<typGsgkAbschnittWerte> abschnitte;
    std::vector<std::pair<int, QByteArray>> archive;
    // Raw bytes exactly as the export passed them, so texts are compared in Windows-1252 and not
    // as Unicode.
    struct Gewaesser
    {
        QByteArray nummer;
        QByteArray name;
        int von;
        int bis;
        int anzahl;
    };
    std::vector<Gewaesser> gewaesser;
};
// Global because the callbacks cannot receive a pointer to test state; init clears it.
Empfangen g_empfangen;

FluvBool FLUV_STDCALL abschnittProc(typGsgkAbschnittWerte w)
{
    g_empfangen.abschnitte.push_back(w);
    return 1;
}

FluvBool FLUV_STDCALL archivProc(std::int32_t key, const char *text)
{
    g_empfangen.archive.emplace_back(key, QByteArray(text));
    return 1;
}

FluvBool FLUV_STDCALL gewaesserProc(const char *nr, const char *name, std::int32_t von, std::int32_t bis,
                                    std::int32_t anzahl)
{
    g_empfangen.gewaesser.push_back({QByteArray(nr), QByteArray(name), von, bis, anzahl});
    return 1;
}

// The archive dialog answered by the test: choose the row of a key, then
// "übernehmen" or "abbrechen".
enum class Antwort { Keine, Uebernehmen2006, Abbrechen };
// Keine marks a data row with no intended answer; sectionListing turns it into a cancel.
Antwort g_antwort = Antwort::Keine;
int g_dialogLaeufe = 0;

// Counts each run, moves the cursor to the last row whose key is 2006, clicks OK for
// Uebernehmen2006 and Close otherwise, and returns the dialog's result.
int dialogBeantworten(THistoryDefForm &dialog)
{
    ++g_dialogLaeufe;
    HistoryTableModel *t = dialog.IBOTable1;
    for (int r = 0; r < t->rowCount(); ++r) {
        if (t->feld(r, HistoryTable::ColHistKey).toInt() == 2006)
            t->moveTo(r);
    }
    (g_antwort == Antwort::Uebernehmen2006 ? dialog.btnOk : dialog.btnClose)->click();
    return dialog.result();
}

// Start stations in the order they arrived, for comparing with the expected list.
QList<int> vonStationen(const std::vector<typGsgkAbschnittWerte> &werte)
{
    QList<int> result;
    for (const auto &w : werte)
        result << w.vonStation;
    return result;
}

// Starts of equal-length sections: stationen(12, 100) gives 0, 100, …, 1100, and stationen(5, 250)
// gives 0, 250, 500, 750, 1000.
QList<int> stationen(int anzahl, int laenge)
{
    QList<int> result;
    for (int i = 0; i < anzahl; ++i)
        result << i * laenge;
    return result;
}

// A NULL result column counts as 0.0, the value the export sends for a section without stored
// results.
double spalte(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

class TestDataExports : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogAntwort<THistoryDefForm>> m_archivDialog;

private Q_SLOTS:
    void init()
    {
        // Every test function starts with empty listings, no dialog answer and a run count of
        // zero.
        g_empfangen = {};
        g_antwort = Antwort::Keine;
        g_dialogLaeufe = 0;
        // A new answerer for each test function; cleanup destroys it again.
        m_archivDialog = std::make_unique<DialogAntwort<THistoryDefForm>>(&dialogBeantworten);
    }

    void cleanup() { m_archivDialog.reset(); }

    void sectionListing_data()
    {
        QTest::addColumn<QString>("gewNr");
        QTest::addColumn<int>("histKey");
        QTest::addColumn<int>("antwort");
        QTest::addColumn<int>("ergebnis");
        QTest::addColumn<QList<int>>("von");
        QTest::addColumn<int>("dialogLaeufe");

        // The demo water 583412 has 12 current sections 100 apart and 5 sections under archive key
        // 2006 that are 250 apart.
        const QList<int> aktuell = stationen(12, 100);
        const QList<int> archiv = stationen(5, 250);
        QTest::newRow("current data only") << "583412" << -1 << int(Antwort::Keine) << 1 << aktuell << 0;
        QTest::newRow("archive key") << "583412" << 2006 << int(Antwort::Keine) << 1 << archiv << 0;
        // An archive key with no sections and an unknown water number both still return 1, with no
        // record.
        QTest::newRow("key nobody uses") << "583412" << 77 << int(Antwort::Keine) << 1 << QList<int>() << 0;
        QTest::newRow("unknown water body") << "999" << -1 << int(Antwort::Keine) << 1 << QList<int>() << 0;
        QTest::newRow("number matched exactly, not as prefix") << "58341" << -1 << int(Antwort::Keine) << 1 << QList<int>() << 0;
        // Keys below -2 return 0 at once; the dialog answer is set to accept, yet the count stays
        // 0.
        QTest::newRow("key below -2: nothing, no dialog") << "583412" << -3 << int(Antwort::Uebernehmen2006) << 0 << QList<int>() << 0;
        // Key -2 asks through the dialog; accepting the row of key 2006 lists that archive's five
        // sections.
        QTest::newRow("dialog chooses archive") << "583412" << -2 << int(Antwort::Uebernehmen2006) << 1 << archiv << 1;
        QTest::newRow("dialog cancelled") << "583412" << -2 << int(Antwort::Abbrechen) << 0 << QList<int>() << 1;
    }

    void sectionListing()
    {
        QFETCH(QString, gewNr);
        QFETCH(int, histKey);
        QFETCH(int, antwort);
        SessionFixture f;
        f.demoGewaesser();
        // A dialog left unanswered counts as cancelled.
        g_antwort = Antwort(antwort);
        // An unexpected dialog in a row without a set answer is cancelled, and the run count still
        // shows it.
        if (g_antwort == Antwort::Keine)
            g_antwort = Antwort::Abbrechen;
        // The export takes a Windows-1252 byte string, so the number is converted first.
        QTEST(int(strgHoleAbschnitte(Cp1252::fromUnicode(gewNr).constData(), histKey, &abschnittProc)), "ergebnis");
        QTEST(vonStationen(g_empfangen.abschnitte), "von");
        QTEST(g_dialogLaeufe, "dialogLaeufe");
    }

    // The record of every section equals what the main window's evaluation
    // of that section alone gives, and the stored result columns the demo
    // generator wrote from that evaluation.
    void valuesMatchMainWindowEvaluation()
    {
        SessionFixture f;
        f.demoGewaesser();
        TRAVODB_DataModule &dm = f.dm();
        // Key -1 lists the current sections.
        QCOMPARE(strgHoleAbschnitte("583412", -1, &abschnittProc), 1);

        // Same filter and order as the export's current listing, so row i belongs to record i.
        SqlQuery stored(dm.datenbank(),
                        QStringLiteral("SELECT ID, VONSTATION, BISSTATION, UMFELDLINKS, HP5L, LAUFENTW, SOHLE, "
                                       "LAENGSPROFIL, QUERPROFIL, HP5R, UMFELDRECHTS FROM GSKGEWPARTS "
                                       "WHERE GEWNR = '583412' AND HISTKEY IS NULL ORDER BY VONSTATION"));
        const DataSet rows = stored.open();
        QCOMPARE(int(g_empfangen.abschnitte.size()), rows.recordCount());

        // One evaluation is reused; AbschnittLaden loads each section's own rows before its
        // results are read.
        AbschnittAuswertung auswertung(dm.AlleKatalogeLaden().wert());
        // Maps a 1-based value number k to a list type and which result of that list it holds.
        struct Quelle
        {
            int k;
            int typ;
            char seite; // M result, L left, R right, l maxL, r maxR, 3/4 third list of HP5 left/right
        };
        const Quelle quellen[] = {{21, 110, 'M'}, {22, 120, 'M'}, {23, 130, 'M'}, {24, 140, 'M'}, {25, 250, 'M'},
                                  {26, 260, 'M'}, {27, 240, 'M'}, {28, 210, 'M'}, {29, 220, 'M'}, {30, 230, 'M'},
                                  {31, 410, 'M'}, {32, 430, 'M'}, {33, 440, 'M'}, {34, 420, 'M'}, {35, 310, 'M'},
                                  {36, 320, 'M'}, {37, 330, 'M'}, {38, 340, 'M'}, {39, 350, 'M'}, {40, 510, 'L'},
                                  {41, 510, 'R'}, {42, 530, 'M'}, {43, 5, '3'},   {44, 5, '4'},   {45, 620, 'L'},
                                  {46, 620, 'R'}, {47, 610, 'L'}, {48, 610, 'R'}, {49, 630, 'l'}, {50, 630, 'r'}};
        bool einDritterWert = false;
        for (int i = 0; i < rows.recordCount(); ++i) {
            const typGsgkAbschnittWerte &w = g_empfangen.abschnitte[size_t(i)];
            const int id = rows.value(i, 0).toInt();
            auswertung.AbschnittLaden(id, dm.SulgZeilenLaden(id).wert());
            const typAbschnittErgebnisse e = auswertung.AbschnittErgebnisse();

            // Value k sits at index k - 1; values 1–8 match query columns 3–10 (column 2 + k), so
            // k = 1 is UMFELDLINKS.
            QCOMPARE(w.art, 1);
            QCOMPARE(w.vonStation, rows.value(i, 1).toInt());
            QCOMPARE(w.bisStation, rows.value(i, 2).toInt());
            const double gespeichert[8] = {e.UMFELDLINKS, e.HP5L, e.LAUFENTW, e.SOHLE,
                                           e.LAENGSPROFIL, e.QUERPROFIL, e.HP5R, e.UMFELDRECHTS};
            for (int k = 1; k <= 8; ++k) {
                QCOMPARE(wert(w, k - 1), spalte(rows.value(i, 2 + k)));
                QCOMPARE(wert(w, k - 1), gespeichert[k - 1]);
            }
            // Values 9–20 and 51–70 hold -1 in every record.
            for (int k = 9; k <= 20; ++k)
                QCOMPARE(wert(w, k - 1), -1.0);
            for (int k = 51; k <= 70; ++k)
                QCOMPARE(wert(w, k - 1), -1.0);
            for (const Quelle &q : quellen) {
                double erwartet = 0;
                // The '3' and '4' values come from the HP result of type 5, all others from the
                // list of their type.
                if (q.seite == '3' || q.seite == '4') {
                    const typHPErgebnis &hp = auswertung.hpErgebnis(q.typ);
                    erwartet = q.seite == '3' ? hp.dritterLinks : hp.dritterRechts;
                    einDritterWert = einDritterWert || erwartet != 0;
                } else {
                    const clAbschnWertFooList *l = auswertung.liste(q.typ);
                    switch (q.seite) {
                    case 'M': erwartet = l->ergebnisMitte(); break;
                    case 'L': erwartet = l->ergebnisLinks(); break;
                    case 'R': erwartet = l->ergebnisRechts(); break;
                    case 'l': erwartet = l->statistik().maxL; break;
                    case 'r': erwartet = l->statistik().maxR; break;
                    }
                }
                // QFAIL with a built message names the section and value number, which a bare
                // comparison inside the loop would not show.
                if (wert(w, q.k - 1) != erwartet)
                    QFAIL(qPrintable(QStringLiteral("section %1, value %2: %3, expected %4")
                                         .arg(i).arg(q.k).arg(wert(w, q.k - 1)).arg(erwartet)));
            }
        }
        // The demo values reach the bank rules, so the comparison above saw real numbers.
        QVERIFY(einDritterWert);
    }

    void sectionWithoutStoredResults()
    {
        SessionFixture f;
        f.demoGewaesser();
        // One section without results at 5000–5100; after the 12 demo sections it is the 13th,
        // last by station.
        f.leererAbschnitt(QStringLiteral("583412"), 5000, 5100);
        QCOMPARE(strgHoleAbschnitte("583412", -1, &abschnittProc), 1);
        QCOMPARE(g_empfangen.abschnitte.size(), size_t(13));
        const typGsgkAbschnittWerte &w = g_empfangen.abschnitte.back();
        QCOMPARE(w.art, 1);
        QCOMPARE(w.vonStation, 5000);
        QCOMPARE(w.bisStation, 5100);
        // With NULL stored results, values 1–8 come out as 0.
        for (int k = 1; k <= 8; ++k)
            QCOMPARE(wert(w, k - 1), 0.0);
        for (int k = 9; k <= 20; ++k)
            QCOMPARE(wert(w, k - 1), -1.0);
        for (int k = 51; k <= 70; ++k)
            QCOMPARE(wert(w, k - 1), -1.0);
        // Empty lists evaluate to no result.
        for (int k = 21; k <= 50; ++k)
            QCOMPARE(wert(w, k - 1), 0.0);
    }

    void archiveList_data()
    {
        // Sections by archive key (-1: current data); GSKHISTORY rows as key → description.
        QTest::addColumn<QList<int>>("abschnittsArchive");
        QTest::addColumn<QList<int>>("historie");
        QTest::addColumn<int>("ergebnis");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<QByteArray>>("texte");

        // Without sections the list is empty and the result is 0, although a GSKHISTORY row
        // exists.
        QTest::newRow("empty section table") << QList<int>{} << QList<int>{2006} << 0 << QList<int>{} << QList<QByteArray>{};
        // Two current sections give one entry, key -1, with the fixed text.
        QTest::newRow("only current data") << QList<int>{-1, -1} << QList<int>{2006} << 1 << QList<int>{-1}
                                           << QList<QByteArray>{"aktuelle Daten"};
        // Sections under keys 2010, -1, 2006, 0, 2006 give four entries in ascending key order: -1
        // with the fixed text, an entry for the section under key 0 reported as -1 with an empty
        // text, 2006 with its GSKHISTORY description, and 2010 with an empty text because it has
        // no GSKHISTORY row.
        QTest::newRow("archives with and without description")
            << QList<int>{2010, -1, 2006, 0, 2006} << QList<int>{2006} << 1 << QList<int>{-1, -1, 2006, 2010}
            << QList<QByteArray>{"aktuelle Daten", "", "Archiv 2006", ""};
    }

    void archiveList()
    {
        QFETCH(QList<int>, abschnittsArchive);
        QFETCH(QList<int>, historie);
        SessionFixture f;
        f.gewaesserEinfuegen(QStringLiteral("1"), QStringLiteral("Bach"));
        for (int key : historie)
            f.historieEinfuegen(key, QStringLiteral("Archiv %1").arg(key));
        int von = 0;
        for (int key : abschnittsArchive)
            f.leererAbschnitt(QStringLiteral("1"), von, von + 100, key), von += 100;
        QTEST(int(strgHoleArchivListe(&archivProc)), "ergebnis");
        QList<int> keys;
        QList<QByteArray> texte;
        for (const auto &[key, text] : g_empfangen.archive)
            keys << key, texte << text;
        QTEST(keys, "keys");
        QTEST(texte, "texte");
    }

    void waterBodiesCountAllVersions()
    {
        SessionFixture f;
        f.demoGewaesser();
        f.gewaesserEinfuegen(QStringLiteral("58342"), QStringLiteral("Erlenbach"));
        f.leererAbschnitt(QStringLiteral("58342"), 0, 100);
        f.leererAbschnitt(QStringLiteral("58342"), 100, 200, 2006);
        f.gewaesserEinfuegen(QStringLiteral("0815"), QStringLiteral("Graben"));
        // Entries come in byte order of the number: "0815", then "583412" before "58342", because
        // '1' < '2' at the fifth character.
        QCOMPARE(strgHoleGewaesser(&gewaesserProc), 1);
        QCOMPARE(g_empfangen.gewaesser.size(), size_t(3));
        const auto &g = g_empfangen.gewaesser;
        QCOMPARE(g[0].nummer, QByteArray("0815"));
        // A water body without sections is still listed, with a count of 0.
        QCOMPARE(g[0].anzahl, 0);
        QCOMPARE(g[1].nummer, QByteArray("583412"));
        QCOMPARE(g[1].name, QByteArray("M\xfchlenbach"));
        QCOMPARE(g[1].von, 0);
        QCOMPARE(g[1].bis, 1200);
        // 17 = 12 current + 5 archived sections, so the count includes every version.
        QCOMPARE(g[1].anzahl, 17);
        QCOMPARE(g[2].nummer, QByteArray("58342"));
        // One current and one archived section give 2.
        QCOMPARE(g[2].anzahl, 2);
    }

    void longTextsAreCut_data()
    {
        QTest::addColumn<int>("laenge");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("255 characters pass") << 255 << 255;
        QTest::newRow("256 characters are cut") << 256 << 255;
        QTest::newRow("300 characters are cut") << 300 << 255;
    }

    // Cut after the conversion: every "ä" is one byte on the other side.
    void longTextsAreCut()
    {
        QFETCH(int, laenge);
        QFETCH(int, erwartet);
        SessionFixture f;
        // The columns are widened to 400 so that even the 300-character text can be stored before
        // the export cuts it.
        f.sql(QStringLiteral("ALTER TABLE GSKGEWAESSER ALTER COLUMN GEWNAME TYPE VARCHAR(400)"));
        f.sql(QStringLiteral("ALTER TABLE GSKHISTORY ALTER COLUMN BESCHREIBUNG TYPE VARCHAR(400)"));
        const QString text = QString(laenge, QChar(0xe4));
        f.gewaesserEinfuegen(QStringLiteral("1"), text);
        f.historieEinfuegen(7, text);
        f.leererAbschnitt(QStringLiteral("1"), 0, 100, 7);

        QCOMPARE(strgHoleGewaesser(&gewaesserProc), 1);
        QCOMPARE(strgHoleArchivListe(&archivProc), 1);
        QCOMPARE(g_empfangen.gewaesser.size(), size_t(1));
        QCOMPARE(g_empfangen.archive.size(), size_t(1));
        // 255 bytes is the limit for both the name and the archive description.
        const QByteArray bytes(erwartet, '\xe4');
        QCOMPARE(g_empfangen.gewaesser[0].name, bytes);
        QCOMPARE(g_empfangen.archive[0].second, bytes);
    }

    void withoutSessionNothingIsCalled()
    {
        // With the session closed every listing returns 0, the archive management export returns
        // -1, and key -2 opens no dialog.
        SitzungSchliessen();
        QCOMPARE(strgHoleGewaesser(&gewaesserProc), 0);
        QCOMPARE(strgHoleArchivListe(&archivProc), 0);
        QCOMPARE(strgHoleAbschnitte("583412", -1, &abschnittProc), 0);
        QCOMPARE(strgHoleAbschnitte("583412", -2, &abschnittProc), 0);
        QCOMPARE(strgArchivVersionenVerwalten(), -1);
        QCOMPARE(g_dialogLaeufe, 0);
        QVERIFY(g_empfangen.gewaesser.empty());
        QVERIFY(g_empfangen.archive.empty());
        QVERIFY(g_empfangen.abschnitte.empty());
    }

    // A failing statement ends the listing with 0 instead of an exception
    // crossing the library boundary.
    void databaseErrorsStayInside()
    {
        SessionFixture f;
        f.gewaesserEinfuegen(QStringLiteral("1"), QStringLiteral("Bach"));
        f.leererAbschnitt(QStringLiteral("1"), 0, 100);
        // The change log's triggers name every column; they go first.
        f.sql(QStringLiteral("DROP TRIGGER GSKGEWPARTS_PROT"));
        f.sql(QStringLiteral("DROP TRIGGER GSKHISTORY_PROT"));
        // Statements naming the dropped columns now fail inside the exports.
        f.sql(QStringLiteral("ALTER TABLE GSKGEWPARTS DROP UMFELDLINKS"));
        f.sql(QStringLiteral("ALTER TABLE GSKHISTORY DROP BESCHREIBUNG"));
        QCOMPARE(strgHoleAbschnitte("1", -1, &abschnittProc), 0);
        QCOMPARE(strgHoleArchivListe(&archivProc), 0);
        QVERIFY(g_empfangen.abschnitte.empty());
        QVERIFY(g_empfangen.archive.empty());
    }
};

QTEST_MAIN(TestDataExports)
#include "tst_dataexports.moc"
