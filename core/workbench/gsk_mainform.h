#pragma once

#include "core/assessment/abschnittauswertung.h"
#include "core/report/htmlbericht.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/aktionen.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/ergaenzungsblatt.h"
#include "core/workbench/hauptfensterarchiv.h"
#include "core/workbench/hauptfensterbearbeitung.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class BenutzerLayout;
class ErgebnisFaerbung;
class FotoSeite;
class GewaesserSeite;
class HauptfensterAktionen;
class HauptfensterBefehle;
class ListenNavigation;
class QAction;
class QLabel;
class QTabWidget;
class StatusLeiste;
class WertGrid;

// The workbench: water bodies, their sections, the 33 parameter grids and the
// coloured results. It builds the views and wires them to the lists
// (ListenNavigation), the menus (HauptfensterAktionen) and the read-only
// commands (HauptfensterBefehle); it edits and archives through the data module.
class TravoGsgkMainForm : public QDialog
{
    Q_OBJECT

public:
    struct Optionen
    {
        bool bearbeitbar = true;        // the user's rights row grants editing
        QString benutzer;               // the logged-in database user
        QStringList archivVerwalter{QStringLiteral("SYSDBA"), QStringLiteral("TAMIX")};
    };

    TravoGsgkMainForm(TRAVODB_DataModule &dm, const Optionen &optionen, QWidget *parent = nullptr);
    ~TravoGsgkMainForm() override;

    // Window state: the lists and what is current in them.
    ListenNavigation &navigation() { return *m_nav; }
    bool bereit() const;
    const QString &aktuelleGewNr() const;
    const QString &aktuellerGewName() const;
    int aktuelleAbschnittId() const;
    int abschnittVon() const;
    int abschnittBis() const;
    AbschnittAuswertung &auswertung() { return *m_auswertung; }
    TRAVODB_DataModule &dataModule() { return m_dm; }
    // The archive chosen in the selector; -1 for the current data.
    int gewaehlterArchivSchluessel() const;
    // The report, spreadsheet, check, comparison, statistics and map commands.
    HauptfensterBefehle &befehle() { return *m_befehle; }

    // Loads the 33 lists of the current section and evaluates it.
    void AbschnittLaden();
    void GewaesserWechsel();
    void ArchivListeNeuLaden();
    void btnBerechnenClick();
    // Reopens the water-body list and moves to the given water number.
    void GewaesserNeuLaden(const QString &gewNr = QString());

    // Unsaved entries: the 33 lists and the section's supplement and potential;
    // the water body's supplement sheet.
    bool abschnittGeaendert();
    bool ergaenzungsblattGeaendert() const;
    // What a move would reload: the current section only, or the water body too.
    enum class Umfang { Abschnitt, Gewaesser };
    // Before unsaved entries would be lost: asks Ja (save, false when that
    // fails), Nein (discard) or Abbrechen (false, nothing changes). During a
    // grid's row change the lists are reopened after the change.
    bool aenderungenSichern(Umfang umfang, bool waehrendZeilenwechsel = false);

    // Editing water bodies and sections, the clipboard and the batch.
    HauptfensterBearbeitung &bearbeitung() { return *m_bearbeitung; }
    bool NeuesGewaesser() { return m_bearbeitung->NeuesGewaesser(); }
    bool NeuerAbschnitt() { return m_bearbeitung->NeuerAbschnitt(); }
    int AbschnittKlonen(bool fragen) { return m_bearbeitung->AbschnittKlonen(fragen); }
    // Saves water-body main data, the 33 lists and the results in one
    // transaction; false (with a message, entries kept) when nothing was written.
    bool btnSpeichernClick();
    // The same without reading the saved rows again, asking before
    // overwriting a colleague's save.
    bool speichern();
    void btnVerwerfenClick();
    void GewaesserHauptDatenAusDbHolen();
    // The shown section's version as loaded (none when it did not load).
    GeladeneVersion abschnittVersion() const;
    // The title of the shown section ("<number> <name> Abschnitt <from> - <to>").
    QString abschnittTitel() const;
    // A passing note in the status bar's last panel.
    void statusMeldung(const QString &text, int millisekunden);
    // Archive operations, and a planning scenario as a new archive version.
    HauptfensterArchiv &archiv() { return *m_archiv; }
    // Shows a finding: its water body, its section and the parameter's page
    // (typId a list, n × 100 a main parameter, 0 the section).
    bool ZuBefundGehen(const QString &gewNr, int abschnittId, int typId);
    // The report of the current section.
    bool btnHTMLClick();
    // What the report of the current section shows.
    BerichtDaten berichtDaten() const;

    // Menu entries, registered once by id.
    QAction *aktion(AktionId id) const;
    // The same, found by caption (for scripts and tests).
    QAction *aktion(const QString &caption) const;
    // A result panel by name ("Panel_1", "PanelBar1", …).
    QLabel *panel(const QString &name) const;
    // The 33 parameter grids by type number.
    const std::map<int, WertGrid *> &grids() const { return m_grids; }

public Q_SLOTS:
    // Closing asks first when entries are unsaved.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Controls, named as the program's documentation names them.
    QTabWidget *PageControl1 = nullptr;
    QLabel *GewNrAbschnLabel = nullptr;
    std::map<int, WertGrid *> m_grids;

    void oberflaecheAufbauen();
    void navigationVerbinden();
    void statusZeileFuellen();
    bool istArchivVerwalter() const;
    typGewaesserHauptDaten gewaesserHauptDaten() const;
    bool gewaesserHauptDatenGeaendert() const;
    // After a save: the saved section's and water body's rows read again.
    void gespeichertesAuffrischen(int abschnittId);
    // The status line and the supplement sheet from the current water-body row, as loaded.
    void gewaesserZeileZeigen();
    void aenderungenVergessen(Umfang umfang);
    void eingabenAlsGeladenMerken();
    void lesemodusErklaeren();
    TRAVODB_DataModule &m_dm;
    Optionen m_optionen;
    std::unique_ptr<AbschnittAuswertung> m_auswertung;
    ListenNavigation *m_nav = nullptr;
    std::unique_ptr<HauptfensterBefehle> m_befehle;
    std::unique_ptr<HauptfensterBearbeitung> m_bearbeitung;
    std::unique_ptr<HauptfensterArchiv> m_archiv;
    HauptfensterAktionen *m_aktionen = nullptr;

    QString m_geschriebenesGewaesser; // the water body whose main data the last save wrote
    int m_abschnittVersion = -1;
    bool m_abschnittGeladen = false;
    // The supplement texts and potentials as loaded or last saved: what
    // counts as unchanged.
    struct Ergaenzungen
    {
        typErgaenzung gewaesser;
        typErgaenzung abschnitt;
    };
    Ergaenzungen m_geladen;
    bool m_lesemodusErklaert = false;

    GewaesserSeite *m_gewaesserSeite = nullptr; // the lists, the section's header and supplement
    std::unique_ptr<ErgebnisFaerbung> m_faerbung;
    ErgaenzungsBlatt *m_ergaenzungsBlatt = nullptr;
    StatusLeiste *m_statusLeiste = nullptr; // StatusBar1
    std::unique_ptr<BenutzerLayout> m_benutzerLayout;
    FotoSeite *m_fotoSeite = nullptr;
};
