#pragma once

#include "core/store/ergebnis.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

class Database;
class TRAVODB_DataModule;

// Sections and objects whose water number has no water body: what databases
// made before the delete guard may hold. Finds them and gives them their water
// body back.
class VerwaisteAbschnitte
{
public:
    // Everything of one water number that lacks its water body.
    struct Gruppe
    {
        QString gewNr;
        bool ohneNummer = false;       // GEWNR empty (NULL): no water body can take these
        int abschnitte = 0;
        bool aktuelleDaten = false;    // sections without an archive key (or a negative one)
        QList<int> archive;            // archive keys of the other sections, ascending
        std::optional<int> von, bis;   // lowest from-station, highest to-station of the sections
        int objekte = 0;
        std::optional<int> objektVon, objektBis; // station range of the objects

        // One line for a report, e.g. "4711: 35 Abschnitte (aktuelle Daten, Archiv 2006),
        // Station 0 bis 3500; 2 Objekte".
        QString beschreibung() const;
    };

    // Name of a water body recreated for orphans.
    static QString wiederhergestelltName();

    explicit VerwaisteAbschnitte(TRAVODB_DataModule &dm);
    explicit VerwaisteAbschnitte(Database &db) : m_db(db) {}

    // All orphans, grouped by water number (ordered by number, empty last).
    Ergebnis<std::vector<Gruppe>> suchen();

    // Creates the water body of gewNr, its stations spanning its sections (or,
    // without sections, its objects), in one transaction. Refused
    // (FehlerArt::Abgelehnt) when the number has no orphans or already has its
    // water body.
    Ergebnis<void> gewaesserAnlegen(const QString &gewNr);

private:
    std::vector<Gruppe> gruppenLesen();

    Database &m_db;
};
