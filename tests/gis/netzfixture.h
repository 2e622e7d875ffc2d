#pragma once

#include <QList>
#include <QString>
#include <vector>

// Hand-made river networks for tests, written with GDAL into a GeoPackage.
namespace NetzFixture {

struct Stuetzpunkt
{
    double x;
    double y;
    double m = 0;
};

struct Linie
{
    Linie(QString nr, std::vector<Stuetzpunkt> p, bool m = false, std::vector<std::vector<Stuetzpunkt>> teile = {})
        : gewNr(std::move(nr)), punkte(std::move(p)), mitM(m), weitereTeile(std::move(teile))
    {
    }

    QString gewNr;
    std::vector<Stuetzpunkt> punkte;
    bool mitM = false;
    // More than one part: a multi-line of these parts.
    std::vector<std::vector<Stuetzpunkt>> weitereTeile;
};

// Writes a network layer "netz" (EPSG:25832) with the GEWNR field named
// feld; returns the file name.
QString schreiben(const QString &datei, const QList<Linie> &linien, const QString &feld = QStringLiteral("GEWNR"));

}
