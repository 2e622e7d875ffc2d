/*
 * Implements the Bench helpers: timing figures, Linux /proc and getrusage readings, the bench
 * directory, the index-statistics refresh, the generator helpers and SectionListing.
 * strgHoleAbschnitte calls back through a plain function, which reaches the listing through the
 * file-scope pointer g_listing. list() sets that pointer only for the duration of the call, so one
 * listing can be in progress at a time, and the callback expects to run only inside list().
 */
#include "bench/support/benchsupport.h"

#include "core/db/database.h"
#include "core/db/sqlquery.h"
#include "core/exports/gsk_dataexports.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sys/resource.h>

namespace Bench {

double ms(const QElapsedTimer &t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Sorts a copy. For {1, 2, 3, 4} it returns v[2], which is 3.
    return v.empty() ? 0 : v[v.size() / 2];
}

double slowest(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QStringLiteral("?");
}

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Returns true only when the file opened and its single byte was written.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

long peakResidentKb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    // On Linux, ru_maxrss is in kB.
    return r.ru_maxrss;
}

double cpuMs()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    const auto zeit = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return zeit(r.ru_utime) + zeit(r.ru_stime);
}

QString directory()
{
    return qEnvironmentVariable("FLUV_BENCH_DIR", QDir::tempPath() + QStringLiteral("/fluv-bench"));
}

void refreshIndexStatistics(Database &db)
{
    // Firebird's SET STATISTICS is run on every index that is not a system index.
    SqlQuery indizes(db, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    const DataSet namen = indizes.open();
    for (const auto &r : namen.rows())
        db.executeImmediate(QStringLiteral("SET STATISTICS INDEX ") + r[0].toString());
}

QStringList sectionColumns(Database &db, const QStringList &except)
{
    // Columns with computed BLR are left out, so only stored columns remain.
    SqlQuery q(db, QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                  "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                  "WHERE RF.RDB$RELATION_NAME = 'GSKGEWPARTS' AND F.RDB$COMPUTED_BLR IS NULL"));
    const DataSet felder = q.open();
    QStringList spalten;
    for (const auto &r : felder.rows())
        if (!except.contains(r[0].toString()))
            spalten << r[0].toString();
    return spalten;
}

std::vector<int> sectionIds(Database &db, const QString &gewNr)
{
    SqlQuery ids(db, QStringLiteral("SELECT ID FROM GSKGEWPARTS WHERE GEWNR = :NR ORDER BY VONSTATION"));
    ids.setParam(QStringLiteral("NR"), gewNr);
    const DataSet zeilen = ids.open();
    std::vector<int> ergebnis;
    for (const auto &r : zeilen.rows())
        ergebnis.push_back(r[0].toInt());
    return ergebnis;
}

void deleteWaterBody(Database &db, const QString &gewNr)
{
    // Sections are deleted before their water body. Neither delete is committed here.
    SqlQuery weg(db, QStringLiteral("DELETE FROM GSKGEWPARTS WHERE GEWNR = :NR"));
    weg.setParam(QStringLiteral("NR"), gewNr);
    weg.execute();
    SqlQuery gweg(db, QStringLiteral("DELETE FROM GSKGEWAESSER WHERE GEWNR = :NR"));
    gweg.setParam(QStringLiteral("NR"), gewNr);
    gweg.execute();
}

namespace {

// The export calls back through a plain function: the listing under way.
SectionListing *g_listing = nullptr;

FluvBool FLUV_STDCALL delivered(typGsgkAbschnittWerte werte)
{
    // g_listing must be set; list() does this before strgHoleAbschnitte can call back.
    ++g_listing->sections;
    if (g_listing->eachSection)
        g_listing->eachSection(werte);
    return 1;
}

} // namespace

int SectionListing::list(const QByteArray &gewNr, int histKey)
{
    g_listing = this;
    const int result = strgHoleAbschnitte(gewNr.constData(), histKey, &delivered);
    // Cleared so that no later callback reaches a listing that may be gone.
    g_listing = nullptr;
    return result;
}

} // namespace Bench
