// Storing a large object and writing it back to its copy, as the photo tab
// does: time and peak resident memory of each step.

#include "bench/support/benchsupport.h"
#include "core/platform/dateioeffnen.h"
#include "core/store/fotoabfrage.h"
#include "core/store/ravodb_datamodule.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {

// A file of megabytes without repeating blocks, written a megabyte at a time.
bool dateiSchreiben(const QString &pfad, int megabytes)
{
    // Reuses an existing file of exactly the requested size. For example, 300 MB means 314,572,800
    // bytes.
    QFile f(pfad);
    if (f.exists() && f.size() == qint64(megabytes) * 1024 * 1024)
        return true;
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // One 1 MiB buffer is refilled for each megabyte, so memory use does not grow with the file
    // size.
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    quint64 x = 0x9E3779B97F4A7C15ull;
    for (int mb = 0; mb < megabytes; ++mb) {
        for (char &c : block) {
            // Xorshift with shifts 13, 7 and 17. The state changes on every byte, so no two blocks
            // repeat.
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            // The byte is taken from bits 32 to 39 of the state.
            c = char(x >> 32);
        }
        // On a short write the partial file stays, but its size no longer matches, so the next run
        // writes it again.
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // With no argument there is nothing to parse. Otherwise toInt sets zahl.
    bool zahl = argc <= 1;
    const int megabytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt(&zahl) : 300;
    // A non-number, zero or negative size, or an extra argument prints the usage and exits with 2.
    if (!zahl || megabytes <= 0 || argc > 2) {
        std::printf("usage: bench_objekte [megabytes]\n");
        return 2;
    }
    const QString dir = Bench::directory();
    QDir().mkpath(dir);
    const QString datei = QDir(dir).filePath(QStringLiteral("objekt-%1mb.dat").arg(megabytes));
    if (!dateiSchreiben(datei, megabytes)) {
        std::printf("cannot write %s\n", qPrintable(datei));
        return 1;
    }
    auto dm = TestDatabase::connected(TestDatabase::freshCopy());
    FotoAbfrage abfrage(*dm);
    // Peak resident memory before the measurements, printed for comparison, after which the mark
    // is reset.
    const long vorher = Bench::peakResidentKb();
    Bench::resetPeakResident();

    QFile quelle(datei);
    if (!quelle.open(QIODevice::ReadOnly))
        return 1;
    qint64 meldungen = 0;
    QElapsedTimer t;
    t.start();
    // The progress callback counts its calls and always returns true. A failed insert ends the
    // bench with 1.
    if (!abfrage.ObjektEinfuegen(QStringLiteral("BENCH"), 0, datei, quelle, 0, QString(), QDate(),
                                 [&](qint64, qint64) { return ++meldungen > 0; }))
        return 1;
    const double speichern = Bench::ms(t);
    const long speichernKb = Bench::statusKb("VmHWM:");

    FotoAbfrage::Filter f;
    f.gewNr = QStringLiteral("BENCH");
    // Stations -1 to 1 enclose station 0, where the object was stored.
    f.stationVon = -1;
    f.stationBis = 1;
    f.richtungBis = 5;
    f.zeitVon = FotoAbfrage::ohneZeitVon();
    f.zeitBis = FotoAbfrage::ohneZeitBis();
    // The id of the first matching row is the one written back.
    const int id = abfrage.FotosLesen(f).wert().value(0, QStringLiteral("ID")).toInt();
    // Reset again so the write-back peak excludes the store step.
    Bench::resetPeakResident();
    t.restart();
    QString fehler;
    const QString kopie = ObjektTempDateiSchreiben(
        [&](QIODevice &ziel) {
            return abfrage.ObjektSchreiben(id, ziel).ok();
        },
        datei, id, &fehler);
    const double zurueck = Bench::ms(t);
    const long zurueckKb = Bench::statusKb("VmHWM:");
    // Source and copy are compared by size only.
    const bool gleich = QFileInfo(kopie).size() == quelle.size();
    // The temporary directory is removed after the copy's size has been read.
    ObjektTempVerzeichnisEntfernen();

    std::printf("object of %d MB (load %s), resident before %ld kB\n", megabytes, qPrintable(Bench::loadAverage()), vorher);
    std::printf("store in segments: %.0f ms, %lld progress calls, peak resident %ld kB\n", speichern, meldungen,
                speichernKb);
    std::printf("write back to its copy: %.0f ms, peak resident %ld kB, %s\n", zurueck, zurueckKb,
                gleich ? "same size" : "SIZE DIFFERS");
    std::printf("target: peak resident independent of the object's size (segments of 32 KiB)\n");
    return gleich ? 0 : 1;
}
