#pragma once

#include "core/store/neuberechnung.h"

#include <QString>

class QWidget;
class TRAVODB_DataModule;

// "alle Abschnitte neu rechnen und speichern" in the workbench: the question,
// the store's recomputation of one water body's version behind a progress
// dialog with cancel, and the closing messages. The window is not moved
// through the sections; the caller reloads its lists once afterwards.
class NeuberechnungsLauf
{
public:
    NeuberechnungsLauf(TRAVODB_DataModule &dm, QWidget *eltern);

    // "Alle Abschnitte berechnen und speichern?" with the water body and the
    // number of its sections, default "Nein".
    static bool bestaetigt(const QString &gewNr, const QString &gewName, int anzahl);

    // Recomputes the sections of the water body in one version (archive key,
    // -1 = current data).
    const Neuberechnung::Ergebnis &ausfuehren(const QString &gewNr, int histKey);

    // The failure (with how far the run got) or the sections left to
    // colleagues, as one box; nothing after a clean or cancelled run.
    // nachher: errors collected after the run (a reload after a lost
    // connection); they only echo the run's failure and are shown when it
    // had none.
    void ergebnisMelden(const QStringList &nachher = {}) const;

    // Sections whose stored results are their recomputation now.
    int neuBerechnet() const;
    // Of those, the ones whose results changed and were written.
    int gespeichert() const;
    // "n von m Abschnitten neu berechnet, k geändert und gespeichert".
    QString statusText() const;

private:
    TRAVODB_DataModule &m_dm;
    QWidget *m_eltern;
    Neuberechnung::Ergebnis m_ergebnis;
};
