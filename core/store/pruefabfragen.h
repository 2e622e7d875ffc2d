#pragma once

#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/gsk_records.h"
#include "core/store/ergebnis.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Database;
class TRAVODB_DataModule;

// The reads of the acceptance check and the comparison, and the scenario
// copy. Everything a whole version of a water body needs comes with a few
// set-wide statements, so checking a river costs about what listing it does.
class PruefAbfragen
{
public:
    struct Gewaesser
    {
        QString gewNr;
        QString name;
        std::optional<int> von;
        std::optional<int> bis;
    };

    // One section row with its stored results (NULL read as 0).
    struct Abschnitt
    {
        int id = 0;
        QString gewNr;
        int von = 0;
        int bis = 0;
        std::optional<QDate> erhebungsdatum;
        typAbschnittErgebnisse gespeichert;
    };

    // Names of the result columns in the order of typAbschnittErgebnisse.
    static const QStringList &ergebnisSpalten();
    static double &ergebnisFeld(typAbschnittErgebnisse &e, int spalte);
    static double ergebnisFeld(const typAbschnittErgebnisse &e, int spalte);

    explicit PruefAbfragen(TRAVODB_DataModule &dm);
    explicit PruefAbfragen(Database &db) : m_db(db) {}

    // The 33 catalogues (withdrawn options left out), one per type number.
    Ergebnis<std::vector<typGsgkTypKatalog>> kataloge();

    // One water body, or all (empty number), ordered by number.
    Ergebnis<std::vector<Gewaesser>> gewaesser(const QString &gewNr = QString());

    // Sections of a water body in one version (negative key: current data),
    // ordered by VONSTATION, BISSTATION, ID.
    Ergebnis<std::vector<Abschnitt>> abschnitte(const QString &gewNr, int histKey);

    // The single values of those sections, ordered by section key. platz:
    // rows to make room for at once (an estimate; more still fit).
    Ergebnis<std::vector<typGsgkSulgGelesen>> werte(const QString &gewNr, int histKey, size_t platz = 0);

    // Stations of the water body's photos and objects, ascending.
    Ergebnis<std::vector<int>> objektStationen(const QString &gewNr);

    // Whether GSKHISTORY has the key; its description when it has.
    Ergebnis<bool> archivVorhanden(int histKey, QString *beschreibung = nullptr);
    // Number of sections of the water body that carry the key.
    Ergebnis<int> abschnitteImArchiv(const QString &gewNr, int histKey);

    // Copies every current section of the water body with all its single
    // values into archive histKey, in one transaction: the archive row is
    // created (with beschreibung and today's date) when missing, each copy
    // gets a fresh key. Refuses (FehlerArt::Abgelehnt) when the archive
    // already holds sections of the water body or the water body has none;
    // any database error rolls everything back. The number of sections copied.
    Ergebnis<int> szenarioKopieren(const QString &gewNr, int histKey, const QString &beschreibung);

private:
    bool archivLesen(int histKey, QString *beschreibung);
    int anzahlImArchiv(const QString &gewNr, int histKey);
    // Stored, non-computed columns of a table except the ones named.
    QStringList kopierSpalten(const QString &tabelle, const QStringList &ohne);

    Database &m_db;
};
