#pragma once

#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/evaluationobserver.h"
#include "core/report/htmlbericht.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/aktionen.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/ergaenzungsblatt.h"

#include <QDialog>
#include <QTimer>
#include <QHash>
#include <map>

class QAction;
class AbschnittErgaenzung;
class AbschnittKopf;
class PruefungsFenster;
class VergleichsFenster;
class StatistikFenster;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class StatusLeiste;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class TRAVODB_DataModule;
class BenutzerLayout;
class DatensatzNavigator;
class FotoSeite;
class WertGrid;

// The workbench: water bodies, their sections, the 33 parameter grids and the
// coloured results. It wires views to the data module's lists and to the
// section evaluation; the work itself lives there.
class TravoGsgkMainForm : public QDialog, public EvaluationObserver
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

    // Window state.
    bool bereit() const { return m_bereit; }
    const QString &aktuelleGewNr() const { return m_gewNr; }
    const QString &aktuellerGewName() const { return m_gewName; }
    int aktuelleAbschnittId() const { return m_abschnittId; }
    int abschnittVon() const { return m_abschnittVon; }
    int abschnittBis() const { return m_abschnittBis; }
    AbschnittAuswertung &auswertung() { return *m_auswertung; }
    TRAVODB_DataModule &dataModule() { return m_dm; }
    // The archive chosen in the selector; -1 for the current data.
    int gewaehlterArchivSchluessel() const;

    // Loads the 33 lists of the current section and evaluates it.
    void AbschnittLaden();
    void GewaesserWechsel();
    void AbschnittWechsel();
    void UebersichtZeileWechsel(int row);
    void ArchivListeNeuLaden();
    void btnBerechnenClick();
    // Reopens the water-body list and moves to the given water number.
    void GewaesserNeuLaden(const QString &gewNr = QString());
    // Reopens the section list and the overview of the current water body and
    // moves to the given section (the first when it is not there).
    void AbschnittListeNeuLaden(int abschnittId);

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

    // Editing (water bodies, sections, save and discard, clipboard, batch).
    void GewaesserBearbeiten();
    bool NeuesGewaesser();
    void GewaesserNummerAendernClick();
    void GewaesserLoeschen();
    void AbschnittBearbeiten();
    bool NeuerAbschnitt();
    void AbschnittLoeschen();
    // Saves water-body main data, the 33 lists and the results in one
    // transaction; false (with a message, entries kept) when nothing was written.
    bool btnSpeichernClick();
    void btnVerwerfenClick();
    void GewaesserHauptDatenAusDbHolen();
    void AbschnittParameterMerken();
    void AbschnittParameterEinfuegen();
    // The new section's key, -1 when declined or failed.
    int AbschnittKlonen(bool fragen);
    // Recomputes every shown section; returns how many changed and were saved.
    int AlleAbschnitteNeuRechnen();
    // Archive operations.
    void ArchivVerwalten();
    void ArchivGewaesserLoeschen();
    void AbschnitteInArchivKopieren(const QList<int> &ids);
    void AbschnittInArchivKopieren();
    void AlleAbschnitteInArchivKopieren();
    void AbschnittInArchivVerschieben();
    void AbschnittInAktuelleVerschieben();
    // Acceptance check of the shown water body (or of all) in the chosen
    // version, comparison of the current data with the chosen archive, and a
    // planning scenario as a new archive version.
    PruefungsFenster *Pruefen(bool alle);
    VergleichsFenster *MitArchivVergleichen();
    // The class statistics window for the shown water body and the chosen version.
    StatistikFenster *StatistikZeigen();
    bool SzenarioAnlegen();
    // The shown water body's sections and bands (preset 5) of the chosen
    // version as a GeoPackage for QGIS, cut out of the river network beside
    // the database ("<name>-netz.gpkg") when there is one; with progress.
    bool GeoPaketExportieren(const QString &datei);
    // The file name offered for it: the water number and the version shown.
    QString GeoPaketDateiVorschlag() const;
    // The map sheet of the shown water body, printed by QGIS into datei;
    // opened when oeffnen.
    bool KarteAlsPdf(const QString &datei, bool oeffnen = true);
    // Shows a finding: its water body, its section and the parameter's page
    // (typId a list, n × 100 a main parameter, 0 the section).
    bool ZuBefundGehen(const QString &gewNr, int abschnittId, int typId);
    // Report and spreadsheet.
    bool btnHTMLClick();
    // What the report of the current section shows.
    BerichtDaten berichtDaten() const;
    bool NachExcelExportieren();
    const QString &gemerktesLabel() const { return m_gemerktesLabel; }
    int gemerkteId() const { return m_gemerkteId; }

    // Controls, named as the program's documentation names them.
    QTabWidget *PageControl1 = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QTableView *DBGridGewaesser = nullptr;
    QTableView *DBGridUebersicht = nullptr;
    QTableView *DBGridAbschnitte = nullptr;
    QComboBox *DBlookupCbBoxUSEDHISTKEYS = nullptr;
    QLabel *GewNrAbschnLabel = nullptr;
    QLabel *HeaderBand = nullptr;
    QPushButton *btnBerechnen = nullptr;
    QPushButton *btnVerwerfen = nullptr;
    QPushButton *btnHTML = nullptr;
    QPushButton *btnSpeichern = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QHash<QString, QLabel *> panels;  // result panels by name ("Panel_1", "PanelBar1", …)
    std::map<int, WertGrid *> grids;  // by type number

    // Menu entries, registered once by id.
    QAction *aktion(AktionId id) const;
    // The same, found by caption (for scripts and tests).
    QAction *aktion(const QString &caption) const;
    QLabel *panel(const QString &name) const { return panels.value(name); }

    // EvaluationObserver
    void mainParameterShown(const MainParameterDisplay &display) override;
    void overallShown(const OverallDisplay &display) override;

    // A readable text colour on a class colour.
    static void panelFaerben(QLabel *panel, const RgbColor &farbe, const QString &text, bool mitText);

public Q_SLOTS:
    // Closing asks first when entries are unsaved.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void oberflaecheAufbauen();
    QWidget *gewaesserSeiteAufbauen();
    QWidget *abschnitteSeiteAufbauen();
    // First, prior, next, last record of a list grid.
    DatensatzNavigator *navigatorAufbauen(QTableView *grid, QWidget *parent);
    void menuesAufbauen(QVBoxLayout *layout);
    void popupMenuesAufbauen();
    QAction *neueAktion(QMenu *menu, AktionId id, bool verfuegbar);
    std::map<AktionId, QAction *> m_aktionen;
    void statusZeileFuellen();
    void abschnittKopfZeigen();
    void abschnittLeeren();
    void uebersichtSpaltenSetzen();
    void aktuelleZeileSetzen(QTableView *view, int row);
    void bearbeitungVerbinden();
    bool istArchivVerwalter() const;
    // Saves the shown section and the water body's main data. nachfragen:
    // asks before overwriting a colleague's save. With uebersprungen (the
    // batch) such a section is skipped instead (true there, nothing written)
    // and the water body's row is left alone.
    bool speichern(bool nachfragen, bool *uebersprungen = nullptr);
    // How a write that checks the loaded row version ended.
    enum class Schreibausgang { Geschrieben, Verworfen };
    // Runs the write with the loaded version; when another user changed the
    // row since, asks (frage: what "Ja" does) and runs it again without the
    // check on "Ja". Verworfen: the user chose to reload, or the row is gone
    // (said). A failure: the caller shows its reason.
    Ergebnis<Schreibausgang> mitStandPruefung(const std::function<Ergebnis<void>(GeladeneVersion)> &schreiben,
                                              GeladeneVersion geladen, const QString &frage);
    // The water body's row version as loaded with the list (none on a
    // database without it).
    GeladeneVersion gewaesserVersion() const;
    GeladeneVersion abschnittVersion() const;
    typGsgkAbschnittStruc datensatzAusListen() const;
    typGewaesserHauptDaten gewaesserHauptDaten() const;
    bool gewaesserHauptDatenGeaendert() const;
    void listenNeuLaden(int gewZeile, int abschnittId);
    // After a save: the saved section's and water body's rows read again.
    void gespeichertesAuffrischen(int abschnittId);
    // The status line and the supplement sheet from the current water-body row, as loaded.
    void gewaesserZeileZeigen();
    void abschnittListenSetzen(Tabelle &&abschnitte, Tabelle &&uebersicht, int abschnittId);
    void aenderungenVergessen(Umfang umfang);
    void eingabenAlsGeladenMerken();
    void lesemodusErklaeren();

    TRAVODB_DataModule &m_dm;
    Optionen m_optionen;
    std::unique_ptr<AbschnittAuswertung> m_auswertung;
    DataSetModel *m_gewModel = nullptr;
    DataSetModel *m_abschnModel = nullptr;
    DataSetModel *m_uebersichtModel = nullptr;
    Tabelle m_archivListe;

    bool m_bereit = false;
    bool m_syncGuard = false;
    QString m_gewNr;
    QString m_geschriebenesGewaesser; // the water body whose main data the last save wrote
    QString m_gewName;
    int m_abschnittId = 0;
    int m_abschnittVon = 0;
    int m_abschnittBis = 0;
    QString m_gemerktesLabel;
    int m_gemerkteId = 0;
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
    int m_archivIndex = -1;  // the selector's entry the shown lists belong to
    bool m_lesemodusErklaert = false;

    // Header data of the section ("Abschnitte" tab, display only).
    AbschnittKopf *m_abschnittKopf = nullptr;
    AbschnittErgaenzung *m_abschnittErgaenzung = nullptr;
    ErgaenzungsBlatt *m_ergaenzungsBlatt = nullptr;
    StatusLeiste *m_statusLeiste = nullptr; // StatusBar1
    // A passing note in the status bar's last panel.
    void statusMeldung(const QString &text, int millisekunden);
    std::unique_ptr<BenutzerLayout> m_benutzerLayout;
    FotoSeite *m_fotoSeite = nullptr;
};

// The workbench's options for the session's user and rights.
TravoGsgkMainForm::Optionen HauptfensterOptionen();
// Shows the workbench for the session modally; true when it closed with OK.
bool HauptfensterAusfuehren();
