#pragma once

#include <QString>
#include <functional>

// A database the size of a whole state's survey, for benchmarks and load
// runs: thousands of water bodies with values in every list, computed
// results, an archived earlier survey for some of them and small photos.
// The sections are copies of a few hundred evaluated prototypes, so every
// stored result is the program's own; the load is bulk (few transactions,
// change log and secondary indexes off while writing, rebuilt at the end).
namespace ZustandsDaten {

struct Umfang
{
    int gewaesser = 3000;
    int abschnitte = 270000;
    // The last water body is the longest one and carries langeGewNr().
    int laengster = 4000;
    // Every n-th water body also has its earlier survey in an archive.
    int archivJeGewaesser = 5;
    // Every n-th section has a photo object of about fotoBytes.
    int fotoJeAbschnitt = 10;
    int fotoBytes = 3000;
    unsigned seed = 2024;
};

struct Ergebnis
{
    int gewaesser = 0;
    int abschnitte = 0;        // current data
    int archivAbschnitte = 0;  // sections of the archive
    qint64 werte = 0;          // single-value rows (current data and archive)
    int listen = 0;            // lists with at least one value
    int objekte = 0;
    double sekunden = 0;
};

// The number of the longest water body.
QString langeGewNr();
// The archive key the earlier survey is stored under.
int archivSchluessel();

// Creates the database file (which must not exist) with schema, catalogue
// and data. fortschritt receives a line now and then. Throws DbError.
Ergebnis erzeugen(const QString &pfad, const QString &benutzer, const QString &passwort, const Umfang &umfang,
                  const std::function<void(const QString &)> &fortschritt = {});

// Counts what an existing database holds, as erzeugen reports it.
Ergebnis zaehlen(const QString &pfad, const QString &benutzer, const QString &passwort);

} // namespace ZustandsDaten
