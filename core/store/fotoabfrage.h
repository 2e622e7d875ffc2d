#pragma once

#include "core/store/ergebnis.h"
#include "core/store/tabelle.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class SqlQuery;

class TRAVODB_DataModule;

// The photo and object statements: the filtered list of a water body's
// entries and the reads and writes of single entries, on the data module's
// connection.
class FotoAbfrage
{
public:
    struct Filter
    {
        QString gewNr;
        int stationVon = 0;
        int stationBis = 0;
        int richtungVon = 0;
        int richtungBis = 5;
        QDate zeitVon;
        QDate zeitBis;
    };

    explicit FotoAbfrage(TRAVODB_DataModule &dm);
    ~FotoAbfrage();
    FotoAbfrage(const FotoAbfrage &) = delete;
    FotoAbfrage &operator=(const FotoAbfrage &) = delete;

    // Gives the photo query its text, one item a line.
    void FotoAbfrageAufbauen();

    // All columns of the matching GSKOBJECT rows, highest station first and by
    // direction within a station; entries without date pass every time range.
    Ergebnis<Tabelle> FotosLesen(const Filter &filter);

    // Date values of "no time limit": the whole range a DATE column holds,
    // so that an entry is listed whatever its date.
    static QDate ohneZeitVon();
    static QDate ohneZeitBis();
    // Day 0 of the program's date numbers, stored by old versions for "no date".
    static QDate tagNull();

    // Inserts an entry with ID -1 (the database assigns the key).
    Ergebnis<void> ObjektEinfuegen(const QString &gewNr, int station, const QString &dateiname, const QByteArray &inhalt,
                         int richtung, const QString &bemerkung, const QDate &datum);
    // The same with the content read from a device in segments (memory stays
    // flat for any size); fortschritt as with BlobStrom: false stops, fails
    // and stores nothing.
    Ergebnis<void> ObjektEinfuegen(const QString &gewNr, int station, const QString &dateiname, QIODevice &inhalt,
                         int richtung, const QString &bemerkung, const QDate &datum,
                         const std::function<bool(qint64 geschrieben, qint64 gesamt)> &fortschritt);
    // What a write given the loaded row version came to.
    enum class Stand { Geschrieben, Geaendert, Geloescht };
    // Changes station, remarks, date and direction of an entry. Given the row
    // version loaded (ROWVERSION of the list), writes nothing when another
    // user changed or deleted the entry since.
    Ergebnis<Stand> ObjektAendern(int id, int station, const QString &bemerkung, const QDate &datum, int richtung,
                        std::optional<int> geladen = std::nullopt);
    // The German text for a refused write of entry id.
    static QString standText(Stand stand, int id);
    // Deletes an entry in a transaction of its own (rolled back on a failure).
    Ergebnis<void> ObjektLoeschen(int id);
    // The stored content of one entry (empty when there is none).
    Ergebnis<QByteArray> ObjektLesen(int id);
    // Writes the stored content of one entry to ziel in segments, without
    // holding it whole; nothing for an entry without content. Fails also when
    // ziel refuses a segment (ziel's error then says why).
    Ergebnis<void> ObjektSchreiben(int id, QIODevice &ziel);

private:
    bool ObjektVorhanden(int id);

    struct Anweisungen;
    TRAVODB_DataModule &m_dm;
    std::unique_ptr<Anweisungen> m_q;
};
