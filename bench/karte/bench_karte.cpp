// The map of the whole state: the state-sized database (as bench_state builds
// it) exported with a river network and a QGIS project; QGIS Server's GetMap
// of a 1:25,000 view; the PDF sheet of the longest water body. Usage:
// bench_karte [sections] (default 270,000). Needs qgis-server and python3-qgis.
#include "bench/support/benchsupport.h"
#include "core/gis/gdalumgebung.h"
#include "core/session/sitzung.h"
#include "core/store/gisabfrage.h"
#include "core/store/ravodb_datamodule.h"
#include "core/store/zustandsdaten.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// Water bodies side by side, 1.5 km apart, each a line in flow direction as
// long as its stations, in zigzag; 60 in a row, rows 60 km apart; stations
// from the line's start.
struct Lage
{
    QString gewNr;
    // Easting of the water body's line; it is shared by all vertices except the sideways swing.
    double x;
    // The greatest end station of the water body's sections in metres, and so the length its line
    // is drawn to.
    double laenge;
};

// Needs sitzung().dataModule connected, because the positions come from the sections in the
// database. Returns the positions in the same order as the written lines, and main later derives
// the row from that index.
std::vector<Lage> netzSchreiben(const QString &datei)
{
    GisAbfrage abfrage(*sitzung().dataModule);
    std::vector<Lage> lagen;
    const std::vector<GisAbfrage::Gewaesser> gewaesser = abfrage.gewaesserMitAbschnitten(-1).wert();
    for (const GisAbfrage::Gewaesser &g : gewaesser) {
        int bis = 0;
        const std::vector<GisAbfrage::Abschnitt> abschnitte = abfrage.abschnitte(g.gewNr, -1).wert();
        for (const GisAbfrage::Abschnitt &a : abschnitte)
            bis = std::max(bis, a.bis);
        // x cycles through 60 columns 1,500 m apart. Index 60 goes back to x 400,000, and its row
        // comes from k / 60 below.
        lagen.push_back({g.gewNr, 400000 + double(lagen.size() % 60) * 1500, double(bis)});
    }
    GdalUmgebung::einrichten();
    QFile::remove(datei);
    GdalDatasetPtr ds(GetGDALDriverManager()->GetDriverByName("GPKG")->Create(datei.toUtf8().constData(), 0, 0, 0,
                                                                               GDT_Unknown, nullptr));
    OGRSpatialReference utm;
    utm.importFromEPSG(25832);
    OGRLayer *layer = ds->CreateLayer("netz", &utm, wkbLineString, nullptr);
    OGRFieldDefn f("GEWNR", OFTString);
    layer->CreateField(&f);
    // All features are written inside one transaction instead of one per feature.
    ds->StartTransaction();
    for (size_t k = 0; k < lagen.size(); ++k) {
        // The row offset is 60 km per 60 water bodies. For example, index 125 lies in row 2, at y
        // 5,620,000.
        const double y0 = 5500000 + double(k / 60) * 60000;
        OGRLineString linie;
        // A vertex every 50 m, swinging 20 m sideways: as long as the stations.
        const int n = std::max(1, int(lagen[k].laenge / 50));
        // dy is sqrt(2500 − 400), about 45.83 m, so each zigzag segment is 50 m long. For example,
        // a 4,000 m water body gets 80 segments, which is 4,000 m of line.
        const double dy = std::sqrt(std::max(1.0, 50.0 * 50.0 - 20.0 * 20.0));
        for (int i = 0; i <= n; ++i)
            linie.addPoint(lagen[k].x + (i % 2) * 20.0, y0 + i * dy);
        OGRFeatureUniquePtr feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
        feature->SetField(0, lagen[k].gewNr.toUtf8().constData());
        feature->SetGeometry(&linie);
        if (layer->CreateFeature(feature.get()) != OGRERR_NONE)
            std::fprintf(stderr, "network line of %s not written\n", qPrintable(lagen[k].gewNr));
    }
    ds->CommitTransaction();
    return lagen;
}

struct Lauf
{
    // -1 stands for a crash or a start failure, because only a normal exit reports its own code.
    int rc = -1;
    double sekunden = 0;
    QByteArray fehler;
};

// Waits without a time limit until the program ends. The run counts the time from start to finish
// and keeps stderr for the failure message.
Lauf starten(const QString &programm, const QStringList &args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(programm, args);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, double(t.elapsed()) / 1000, p.readAllStandardError()};
}

// One HTTP GET on loopback; the seconds until the whole answer is in, and its size.
std::pair<double, qint64> holen(int port, const QByteArray &pfad)
{
    QTcpSocket s;
    QElapsedTimer t;
    t.start();
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!s.waitForConnected(5000))
        return {-1, 0};
    // With an HTTP/1.0 request the server closes the connection after its answer, and the read
    // loop below relies on that close to end.
    s.write("GET " + pfad + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray antwort;
    // The loop reads until the peer closes and nothing is left, or until no data arrives for 60 s.
    while (s.waitForReadyRead(60000) || s.bytesAvailable())
        antwort += s.readAll();
    const double sekunden = double(t.nsecsElapsed()) / 1e9;
    // Any answer other than status 200 returns -1 seconds. The size includes the HTTP headers.
    return {antwort.startsWith("HTTP/1.0 200") || antwort.startsWith("HTTP/1.1 200") ? sekunden : -1, antwort.size()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ZustandsDaten::Umfang umfang;
    if (argc > 1) {
        // A non-number or a non-positive value both end in the usage message, because toInt gives
        // 0 for text.
        umfang.abschnitte = QString::fromLocal8Bit(argv[1]).toInt();
        if (umfang.abschnitte <= 0) {
            std::printf("usage: bench_karte [sections]\n");
            return 2;
        }
        // The other sizes are derived from the section count. For example, 9,000 sections give 100
        // water bodies and a longest water body of 900. 270,000 gives 3,000 and 4,000 because of
        // the cap.
        umfang.gewaesser = std::max(2, umfang.abschnitte / 90);
        umfang.laengster = std::min(4000, std::max(1, umfang.abschnitte / 10));
    }
    const QString dir = Bench::directory();
    QDir().mkpath(dir);
    const QString pfad = dir + QStringLiteral("/zustand-%1.fdb").arg(umfang.abschnitte);
    if (!QFileInfo::exists(pfad)) {
        std::printf("building the state-sized database in %s …\n", qPrintable(pfad));
        std::fflush(stdout);
        // Built under ".neu" and renamed when done, so an interrupted build is not taken for a
        // finished database on the next run.
        const QString neu = pfad + QStringLiteral(".neu");
        QFile::remove(neu);
        ZustandsDaten::erzeugen(neu, TestDatabase::user(), TestDatabase::password(), umfang,
                                [](const QString &zeile) { std::printf("  %s\n", qPrintable(zeile)); std::fflush(stdout); });
        QFile::rename(neu, pfad);
    }
    const QString netz = dir + QStringLiteral("/zustand-%1-netz.gpkg").arg(umfang.abschnitte);
    // The session is open only while the network is derived from the sections, and it is closed
    // before fluvgis opens the same file.
    sitzung().dataModule = TestDatabase::connected(pfad);
    const std::vector<Lage> lagen = netzSchreiben(netz);
    SitzungSchliessen();

    const QString fluvgis = QCoreApplication::applicationDirPath() + QStringLiteral("/fluvgis");
    const QString gpkg = dir + QStringLiteral("/karte-%1.gpkg").arg(umfang.abschnitte);
    const QString projekt = dir + QStringLiteral("/karte-%1.qgz").arg(umfang.abschnitte);
    // Firebird clients read ISC_USER and ISC_PASSWORD from the environment. The fluvgis child
    // processes inherit them, so they can open the database.
    qputenv("ISC_USER", TestDatabase::user().toUtf8());
    qputenv("ISC_PASSWORD", TestDatabase::password().toUtf8());
    const QStringList netzArgs{"--netz", netz, "--gewnr-feld", "GEWNR", "--richtung", "anfang"};
    const Lauf exportLauf = starten(fluvgis, QStringList{pfad, gpkg} + netzArgs + QStringList{"--projekt", projekt});
    if (exportLauf.rc != 0) {
        std::printf("export failed (%d): %s\n", exportLauf.rc, exportLauf.fehler.constData());
        return 1;
    }
    std::printf("export of %zu water bodies with --projekt: %.1f s, GeoPackage %.0f MB\n", lagen.size(),
                exportLauf.sekunden, QFileInfo(gpkg).size() / 1e6);

    // QGIS Server on a free port.
    int port = 0;
    {
        // Listening on port 0 lets the system choose a free port. The socket closes at the end of
        // the scope, so the port is free again when qgis_mapserver binds to it.
        QTcpServer frei;
        frei.listen(QHostAddress::LocalHost);
        port = frei.serverPort();
    }
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the server render without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("qgis_mapserver"), {QStringLiteral("-p"), projekt, QStringLiteral("127.0.0.1:%1").arg(port)});
    QElapsedTimer warten;
    warten.start();
    // Polls GetCapabilities every 250 ms until one returns 200, for at most 120 s. Nothing checks
    // after the loop, so a server that never answers shows up as -1 times below.
    while (holen(port, "/?SERVICE=WMS&REQUEST=GetCapabilities").first < 0 && warten.elapsed() < 120000)
        QThread::msleep(250);
    // 1,000 x 800 pixels at 1:25,000 (0.28 mm pixels: 7 km x 5.6 km) over
    // several water bodies, at places spread over the network.
    std::vector<double> zeiten;
    // Eight views start at evenly spaced indexes. For example, 3,000 water bodies give 0, 375, 750
    // and so on, up to 2,625.
    for (int i = 0; i < 8; ++i) {
        const Lage &l = lagen[(lagen.size() * size_t(i)) / 8];
        // The view starts 1 km above the start of the chosen water body's row. The box is 7,000 m
        // × 5,600 m, which fits 1,000 × 800 pixels at 7 m per pixel.
        const double y0 = 5500000 + double(((lagen.size() * size_t(i)) / 8) / 60) * 60000 + 1000;
        const QByteArray pfad = QStringLiteral("/?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&LAYERS=abschnitte,baender&STYLES=,"
                                               "&CRS=EPSG:25832&BBOX=%1,%2,%3,%4&WIDTH=1000&HEIGHT=800&FORMAT=image/png")
                                    .arg(l.x - 1000, 0, 'f', 0).arg(y0, 0, 'f', 0).arg(l.x + 6000, 0, 'f', 0).arg(y0 + 5600, 0, 'f', 0)
                                    .toLatin1();
        const auto [sekunden, groesse] = holen(port, pfad);
        std::printf("  GetMap 1:25,000 at %s: %.3f s, %lld bytes\n", qPrintable(l.gewNr), sekunden, static_cast<long long>(groesse));
        // The first request is printed but kept out of the median and the slowest time, since it
        // also pays the server's first load.
        if (i > 0)
            zeiten.push_back(sekunden);
    }
    // The server is killed instead of stopped, and waitForFinished makes sure it is gone before
    // the PDF run.
    server.kill();
    server.waitForFinished();
    std::printf("GetMap of a 1:25,000 view: median %.3f s, slowest %.3f s (first request not counted; target <= 1 s)\n",
                Bench::median(zeiten), Bench::slowest(zeiten));

    const QString lang = ZustandsDaten::langeGewNr();
    const QString pdf = dir + QStringLiteral("/karte-%1.pdf").arg(lang);
    // The second fluvgis run exports only the longest water body, into its own
    // karte-<number>.gpkg, with the same network options. Its time covers both the export and the
    // PDF print.
    const Lauf pdfLauf = starten(fluvgis, QStringList{pfad, dir + QStringLiteral("/karte-%1.gpkg").arg(lang)} + netzArgs
                                              + QStringList{"--gewnr", lang, "--pdf", pdf});
    if (pdfLauf.rc != 0) {
        std::printf("PDF failed (%d): %s\n", pdfLauf.rc, pdfLauf.fehler.constData());
        return 1;
    }
    std::printf("PDF of water body %s (export and QGIS's print): %.1f s, %.1f MB (target <= 30 s)\n", qPrintable(lang),
                pdfLauf.sekunden, QFileInfo(pdf).size() / 1e6);
    return 0;
}
