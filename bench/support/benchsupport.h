#pragma once

#include "core/exports/gsk_exporttypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Database;

// What the benchmarks share: timing and memory figures, where they keep their
// databases, and the listing through strgHoleAbschnitte they measure against.
// They create and connect databases with the tests' TestDatabase.
namespace Bench {

double ms(const QElapsedTimer &t);
// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> v);
double slowest(const std::vector<double> &v);
// The system's load average as /proc/loadavg gives it, "?" where unreadable.
QString loadAverage();

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 where missing.
long statusKb(const char *key);
// Resets VmHWM so that it covers only what follows (Linux 4.0 and later).
bool resetPeakResident();
// The peak resident set of the process so far (getrusage), in kB.
long peakResidentKb();

// Processor time of the process so far (all threads, user and system), in
// ms. On a machine shared with other work a steadier figure than the clock:
// ratios of both are worth quoting.
double cpuMs();
// $FLUV_BENCH_DIR, by default fluv-bench in the temporary directory.
QString directory();

// As after a restore: index statistics that fit the data, not the empty
// tables of creation time.
void refreshIndexStatistics(Database &db);

// For generators that copy a demo river's sections into long water bodies:
// the stored (not computed) columns of GSKGEWPARTS but the given ones, the
// section ids of a water body in station order, and deleting a water body
// with its sections (in the caller's transaction).
QStringList sectionColumns(Database &db, const QStringList &except);
std::vector<int> sectionIds(Database &db, const QString &gewNr);
void deleteWaterBody(Database &db, const QString &gewNr);

// Water bodies listed through strgHoleAbschnitte as a GIS host does; the
// session's data module must be set. Counts the sections delivered.
class SectionListing
{
public:
    // Called for each section delivered, e.g. for a checksum that keeps the
    // work from being optimised away.
    std::function<void(const typGsgkAbschnittWerte &)> eachSection;
    long sections = 0;

    // strgHoleAbschnitte's result for one water body.
    int list(const QByteArray &gewNr, int histKey = -1);
};

} // namespace Bench
