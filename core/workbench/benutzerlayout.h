#pragma once

#include "core/workbench/layoutdesigner.h"
#include "core/workbench/spaltenlayout.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class QTableView;
class QWidget;

// The user's own arrangement of the main window: the column sets of the
// water-body grid (gewgrid.ixi) and the section grid (abschngrid.ixi), and
// the designer layout of the grids and splitters (strgdlg.ini), all in the
// settings folder <documents>/tamix/ravo/strg/. Nothing is stored unless
// speichern() is called.
//
// The window owns one instance for its lifetime (destroy it before the
// controls, e.g. as a member of the window) and calls:
// - anwenden() once during its start-up, after all controls exist;
// - spaltenAnwenden() after it has given a reopened grid its own column
//   defaults (it may call it after every reopen);
// - dialogAnpassen(checked) from "Dialog anpassen";
// - speichern() from "Einstellungen " → "speichern";
// - verwerfen() from "Einstellungen " → "verwerfen".
class BenutzerLayout
{
public:
    BenutzerLayout(QWidget *form, const QList<QWidget *> &editierbar, QTableView *gewGrid, QTableView *abschnGrid);
    ~BenutzerLayout();

    // The settings folder with a trailing separator.
    static QString einstellungsVerzeichnis();

    const QString &verzeichnis() const { return m_verzeichnis; }
    QString gewGridDatei() const;
    QString abschnGridDatei() const;
    QString designerDatei() const;

    // Start-up: creates the settings folder, loads the column files that
    // exist and applies the designer layout. Returns a short German text for
    // the status bar when a file could not be used (fully or in part), else "".
    QString anwenden();
    void spaltenAnwenden();
    // Switches the designer and sets the caption "Strukturgütekartierung * ".
    void dialogAnpassen(bool aktiv);
    // Writes the three files; errors are swallowed (false then), the caption
    // is restored in every case.
    bool speichern();
    // Asks which files to remove, removes them and says so. The window keeps
    // its present layout until it is next created.
    void verwerfen();

    LayoutDesigner &designer() { return m_designer; }
    SpaltenLayout &gewSpalten() { return *m_gewSpalten; }
    SpaltenLayout &abschnSpalten() { return *m_abschnSpalten; }

private:
    QPointer<QWidget> m_form;
    QString m_verzeichnis;
    LayoutDesigner m_designer;
    std::unique_ptr<SpaltenLayout> m_gewSpalten;
    std::unique_ptr<SpaltenLayout> m_abschnSpalten;
};
