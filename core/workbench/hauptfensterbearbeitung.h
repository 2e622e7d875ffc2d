#pragma once

#include "core/store/ravodb_datamodule.h"

#include <QString>

class ListenNavigation;
class TravoGsgkMainForm;

// The workbench's editing commands on water bodies and sections: the editing
// dialog, new, renumber and delete, the parameter clipboard, cloning and the
// batch recomputation. Each asks first when entries are unsaved, writes
// through the data module with the loaded row version and reloads the lists.
class HauptfensterBearbeitung
{
public:
    explicit HauptfensterBearbeitung(TravoGsgkMainForm &form);

    void GewaesserBearbeiten();
    bool NeuesGewaesser();
    void GewaesserNummerAendernClick();
    void GewaesserLoeschen();
    void AbschnittBearbeiten();
    bool NeuerAbschnitt();
    void AbschnittLoeschen();
    void AbschnittParameterMerken();
    void AbschnittParameterEinfuegen();
    // The new section's key, -1 when declined or failed.
    int AbschnittKlonen(bool fragen);
    // Recomputes every shown section; returns how many changed and were saved.
    int AlleAbschnitteNeuRechnen();
    const QString &gemerktesLabel() const { return m_gemerktesLabel; }
    int gemerkteId() const { return m_gemerkteId; }

private:
    typGsgkAbschnittStruc datensatzAusListen() const;

    TravoGsgkMainForm &m_form;
    TRAVODB_DataModule &m_dm;
    ListenNavigation &m_nav;
    QString m_gemerktesLabel;
    int m_gemerkteId = 0;
};
