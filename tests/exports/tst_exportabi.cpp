// A separate C program loads the built core library with dlopen and lists a
// demo water body through the exports; its bytes must be the ones the
// exports produce in this process, at the offsets the record defines.
#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/exports/gsk_dataexports.h"
#include "core/platform/inifile.h"
#include "core/session/sitzung.h"
#include "tests/support/sessionfixture.h"
#include "tests/support/testdatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cstring>

namespace {

// Raw bytes of each received record, in arrival order.
std::vector<QByteArray> g_records;

FluvBool FLUV_STDCALL abschnittProc(typGsgkAbschnittWerte w)
{
    // Copies the record's whole sizeof bytes as laid out in this process, so they can be compared
    // byte for byte with the child's output.
    g_records.emplace_back(reinterpret_cast<const char *>(&w), int(sizeof w));
    return 1;
}

// Reads a value of type T at a byte offset in native byte order, with memcpy so no alignment is
// assumed.
template <typename T>
T lesen(const QByteArray &bytes, int offset)
{
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

} // namespace

class TestExportAbi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void probeListsThroughLoadedCore()
    {
        // Paths of the probe program and the built core library; the test fails with a message if
        // either is unset.
        const QString probe = qEnvironmentVariable("FLUV_DLOPEN_PROBE");
        const QString core = qEnvironmentVariable("FLUV_CORE_LIBRARY");
        QVERIFY2(!probe.isEmpty() && !core.isEmpty(), "FLUV_DLOPEN_PROBE and FLUV_CORE_LIBRARY must be set");

        QString path;
        std::vector<std::array<double, 8>> gespeichert;
        std::vector<std::pair<int, int>> stationen;
        {
            SessionFixture f;
            f.demoGewaesser();
            path = f.path();
            // Stored columns of the five archived sections, ordered by station like the export, so
            // entry i pairs with record i.
            SqlQuery q(f.dm().datenbank(),
                       QStringLiteral("SELECT VONSTATION, BISSTATION, UMFELDLINKS, HP5L, LAUFENTW, SOHLE, LAENGSPROFIL, "
                                      "QUERPROFIL, HP5R, UMFELDRECHTS FROM GSKGEWPARTS "
                                      "WHERE GEWNR = '583412' AND HISTKEY = 2006 ORDER BY VONSTATION"));
            const DataSet rows = q.open();
            for (int r = 0; r < rows.recordCount(); ++r) {
                stationen.emplace_back(rows.value(r, 0).toInt(), rows.value(r, 1).toInt());
                std::array<double, 8> werte{};
                for (int k = 0; k < 8; ++k)
                    werte[size_t(k)] = rows.value(r, 2 + k).toDouble();
                gespeichert.push_back(werte);
            }
        } // the child opens the file alone
        QCOMPARE(stationen.size(), size_t(5));

        // The child gets a config file in a temporary directory named by FLUV_WINDIR, with
        // STRGSERVER set to the fixture's database file.
        QTemporaryDir windir;
        IniFile ini(windir.filePath(QStringLiteral("RAVODBINI.CFX")));
        ini.writeString(QStringLiteral("RAVO"), QStringLiteral("SERVER"), QStringLiteral("lokal"));
        ini.writeString(QStringLiteral("RAVO"), QStringLiteral("STRGSERVER"), path);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FLUV_WINDIR"), windir.path());
        // The database credentials and the offscreen Qt platform are passed through the
        // environment of the child.
        env.insert(QStringLiteral("ISC_USER"), TestDatabase::user());
        env.insert(QStringLiteral("ISC_PASSWORD"), TestDatabase::password());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(probe, {core, QStringLiteral("583412"), QStringLiteral("2006")});
        // The child is given up to 120 seconds.
        QVERIFY(p.waitForFinished(120000));
        // Standard error is read first so it can serve as the failure message when no RESULT line
        // arrives.
        const QByteArray err = p.readAllStandardError();
        QCOMPARE(p.exitCode(), 0);
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');

        QList<QByteArray> gewaesser;
        QList<QByteArray> archive;
        QList<QByteArray> ergebnisse;
        std::vector<QByteArray> records;
        for (const QByteArray &line : lines) {
            if (line.startsWith("GEW|"))
                gewaesser << line;
            else if (line.startsWith("ARCHIV|"))
                archive << line;
            else if (line.startsWith("RESULT|"))
                ergebnisse << line;
            else if (line.startsWith("ABSCHNITT|"))
                records.push_back(QByteArray::fromHex(line.mid(10)));
        }
        QVERIFY2(!ergebnisse.isEmpty(), err.constData());
        QCOMPARE(ergebnisse, (QList<QByteArray>{"RESULT|strgHoleGewaesser|1", "RESULT|strgHoleArchivListe|1",
                                                "RESULT|strgHoleAbschnitte|1"}));
        // "Mühlenbach" in Windows-1252, 12 current and 5 archived sections.
        QCOMPARE(gewaesser, (QList<QByteArray>{"GEW|" + QByteArray("583412").toHex() + "|"
                                               + QByteArray("M\xfchlenbach").toHex() + "|0|1200|17"}));
        QCOMPARE(archive, (QList<QByteArray>{"ARCHIV|-1|" + QByteArray("aktuelle Daten").toHex(),
                                             "ARCHIV|2006|" + QByteArray("Archiv 2006").toHex()}));

        QCOMPARE(records.size(), stationen.size());
        const QByteArray minusEins = QByteArray::fromHex("000000000000f0bf");
        for (size_t i = 0; i < records.size(); ++i) {
            const QByteArray &r = records[i];
            // 572 = 12 + 70 × 8 bytes; value k lies at offset 12 + 8 × (k - 1), so k = 9 starts at
            // 76 and k = 70 ends at 572.
            QCOMPARE(r.size(), 572);
            // The kind field is checked as raw bytes, not as an integer.
            QCOMPARE(r.left(4), QByteArray::fromHex("01000000"));
            QCOMPARE(lesen<std::int32_t>(r, 4), stationen[i].first);
            QCOMPARE(lesen<std::int32_t>(r, 8), stationen[i].second);
            for (int k = 1; k <= 8; ++k)
                QCOMPARE(lesen<double>(r, 12 + 8 * (k - 1)), gespeichert[i][size_t(k - 1)]);
            for (int k = 9; k <= 20; ++k)
                QCOMPARE(r.mid(12 + 8 * (k - 1), 8), minusEins);
            for (int k = 51; k <= 70; ++k)
                QCOMPARE(r.mid(12 + 8 * (k - 1), 8), minusEins);
        }

        // The same listing in this process gives the same bytes.
        sitzung().dataModule = TestDatabase::connected(path);
        g_records.clear();
        QCOMPARE(strgHoleAbschnitte("583412", 2006, &abschnittProc), 1);
        SitzungSchliessen();
        QCOMPARE(g_records.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i)
            QCOMPARE(records[i].toHex(), g_records[i].toHex());
    }
};

QTEST_MAIN(TestExportAbi)
#include "tst_exportabi.moc"
