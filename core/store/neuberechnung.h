#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Database;
class TRAVODB_DataModule;

// Recomputes the stored results of many sections from their single values
// and saves the ones that changed, at about the cost of listing them.
//
// Each water body's sections and values come with one statement each; every
// section is evaluated exactly as saving it in the workbench does. Only a
// section whose 27 result columns differ from the stored ones is written
// (so its row version and the change log move), in groups that commit
// together. A group that fails is rolled back and run again section by
// section: the sections before the failing one stay saved, the run stops at
// it and writes nothing after it.
//
// Other users keep working meanwhile. A section saved by someone since it
// was read is locked, read again and recomputed from his values in the
// writing transaction; one that another user holds locked at that moment is
// left to his save (which computes the same results) and listed.
//
// Supplement and potential of a section are not results: they stay as stored.
class Neuberechnung
{
public:
    // What the run came to.
    struct Ergebnis
    {
        int gesamt = 0;      // sections to recompute
        int gelesen = 0;     // sections read and evaluated
        int geaendert = 0;   // of those, the ones whose results differed
        int geschrieben = 0; // written and committed
        // Sections dealt with, in list order, before the run ended: their
        // stored results are their recomputation now (committed), or they
        // were left to a colleague (uebersprungen).
        int erledigt = 0;
        bool abgebrochen = false;
        // The failure that stopped the run (German, naming the section), or
        // the refusal for want of the right; empty when none.
        QString fehler;
        bool keinRecht = false;
        // Sections left to another user who held them locked ("GEWNR von - bis").
        QStringList uebersprungen;

        bool ok() const { return fehler.isEmpty(); }
    };

    // Called between sections with the sections done so far and the total;
    // returning false cancels the run (what is committed stays).
    using Fortschritt = std::function<bool(int fertig, int gesamt)>;

    static constexpr int kGruppenGroesse = 200;

    // schreibrecht: whether the session may change data (the data module's
    // Schreibrecht); without it the run refuses before reading anything.
    Neuberechnung(Database &db, bool schreibrecht);
    // On the data module's connection, with its Schreibrecht.
    explicit Neuberechnung(TRAVODB_DataModule &dm);

    void setFortschritt(Fortschritt fortschritt) { m_fortschritt = std::move(fortschritt); }
    void setGruppenGroesse(int anzahl) { m_gruppe = anzahl > 0 ? anzahl : 1; }

    // One water body (or all, for an empty number) in one version (archive
    // key, negative = current data). Database failures end up in fehler;
    // nothing throws.
    Ergebnis ausfuehren(const QString &gewNr = QString(), int histKey = -1);

    // The text shown when the right to write is missing.
    static QString keinRechtText();

private:
    struct Lauf;

    Database &m_db;
    bool m_schreibrecht;
    int m_gruppe = kGruppenGroesse;
    Fortschritt m_fortschritt;
};
