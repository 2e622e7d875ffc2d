/*
 * Builds the workbench's menu bar and the context menus of its three grids. Each entry is made by
 * neueAktion, which records the QAction under its AktionId in m_aktionen. verbinden also enables
 * the entry according to the rights and connects triggered to a lambda, with the form as the
 * context object. The lambdas capture the form or the command object by pointer and pass the work
 * on to the form's archive, editing and navigation parts. After a water body's lists are read,
 * listenGelesen turns the two delete entries on or off from those lists.
 */
#include "core/workbench/hauptfensteraktionen.h"

#include "core/platform/dialogausfuehrung.h"
#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"
#include "core/session/versionsinfodlgform.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/benutzerlayout.h"
#include "core/workbench/einspielfenster.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/hauptfensterbefehle.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/menuesymbole.h"
#include "core/workbench/protokollfenster.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

// The form becomes the QObject parent, so the form deletes this object. The rights are copied in
// once, so later changes to the caller's Rechte never reach the menus.
HauptfensterAktionen::HauptfensterAktionen(TravoGsgkMainForm &form, HauptfensterBefehle &befehle, const Rechte &rechte)
    : QObject(&form), m_form(form), m_befehle(befehle), m_rechte(rechte)
{
}

QAction *HauptfensterAktionen::neueAktion(QMenu *menu, AktionId id)
{
    // Caption and picture index come from the shared description table. A negative bild means the
    // entry has no icon.
    const AktionBeschreibung &b = aktionBeschreibung(id);
    QAction *a = menu->addAction(b.caption());
    if (b.bild >= 0)
        a->setIcon(MenueSymbol(b.bild, m_form.style()));
    // A second action with the same id replaces the map entry, so aktion(id) then finds the newer
    // one.
    m_aktionen[id] = a;
    return a;
}

template<class Slot>
QAction *HauptfensterAktionen::verbinden(QMenu *menu, AktionId id, bool erlaubt, Slot slot)
{
    QAction *a = neueAktion(menu, id);
    a->setEnabled(erlaubt);
    // With the form as context object, the connection ends when the form is destroyed.
    connect(a, &QAction::triggered, &m_form, slot);
    return a;
}

QAction *HauptfensterAktionen::aktion(AktionId id) const
{
    const auto it = m_aktionen.find(id);
    // Returns nullptr for ids whose menu has not been built yet, so callers must check the result.
    return it == m_aktionen.end() ? nullptr : it->second;
}

QAction *HauptfensterAktionen::aktion(const QString &caption) const
{
    // Searches every action in AktionId order and returns the first match. Only the argument is
    // trimmed, so the stored captions must match without blanks at either end.
    for (const auto &[id, a] : m_aktionen)
        if (aktionBeschreibung(id).caption() == caption.trimmed())
            return a;
    return nullptr;
}

QMenuBar *HauptfensterAktionen::menueLeisteAufbauen()
{
    TravoGsgkMainForm *f = &m_form;
    HauptfensterBefehle *befehle = &m_befehle;
    // Decides whether the editing entries start enabled.
    const bool b = m_rechte.bearbeitbar;
    auto *bar = new QMenuBar(f);
    QMenu *system = bar->addMenu(QStringLiteral("System"));
    QAction *anpassen = neueAktion(system, AktionId::DialogAnpassen);
    // The checked state is handed to the layout as on or off. While no layout is set, toggling
    // changes nothing but the check mark.
    anpassen->setCheckable(true);
    connect(anpassen, &QAction::toggled, f, [this](bool an) {
        if (m_layout)
            m_layout->dialogAnpassen(an);
    });
    QMenu *einstellungen = system->addMenu(QStringLiteral("Einstellungen "));
    verbinden(einstellungen, AktionId::EinstellungenSpeichern, true, [this] {
        // Without a layout, saving silently does nothing. A failed save is reported to the user.
        if (m_layout && !m_layout->speichern())
            Messages::error(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."));
    });
    verbinden(einstellungen, AktionId::EinstellungenVerwerfen, true, [this] {
        if (m_layout)
            m_layout->verwerfen();
    });
    system->addSeparator();
    verbinden(system, AktionId::ProgrammBeenden, true, [f] { f->reject(); });
    QMenu *archiv = bar->addMenu(QStringLiteral("Archiv"));
    verbinden(archiv, AktionId::ArchivVerwalten, true, [f] { f->archiv().ArchivVerwalten(); });
    QMenu *pruefung = bar->addMenu(QStringLiteral("Prüfung"));
    verbinden(pruefung, AktionId::GewaesserPruefen, true, [befehle] { befehle->Pruefen(false); });
    verbinden(pruefung, AktionId::AllePruefen, true, [befehle] { befehle->Pruefen(true); });
    pruefung->addSeparator();
    verbinden(pruefung, AktionId::MitArchivVergleichen, true, [befehle] { befehle->MitArchivVergleichen(); });
    // In the Prüfung menu only the scenario entry depends on edit rights.
    verbinden(pruefung, AktionId::SzenarioAnlegen, b, [f] { f->archiv().SzenarioAnlegen(); });
    verbinden(pruefung, AktionId::StatistikZeigen, true, [befehle] { befehle->StatistikZeigen(); });
    pruefung->addSeparator();
    verbinden(pruefung, AktionId::GeoPaketExportieren, true, [befehle] { befehle->GeoPaketExportierenFragen(); });
    verbinden(pruefung, AktionId::KarteAlsPdf, true, [befehle] { befehle->KarteAlsPdfFragen(); });
    pruefung->addSeparator();
    verbinden(pruefung, AktionId::AenderungsprotokollZeigen, true, [f] {
        ProtokollFenster::oeffnen(f->dataModule(), f->aktuelleGewNr(), f);
    });
    // A delivery may replace the shown sections: entries first, the lists anew after.
    verbinden(pruefung, AktionId::LieferungEinspielen, true, [f] {
        // If the pending changes are not saved, for example because the user cancels, nothing is
        // imported.
        if (!f->aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
            return;
        EinspielFenster fenster(f->dataModule(), f);
        // The dialog's result is not checked. The lists are reloaded whatever happened in the
        // dialog.
        DialogAusfuehren(fenster);
        // Back on the section shown before, unless the delivery took it away.
        f->navigation().listenNeuLaden(f->aktuelleAbschnittId());
    });
    QMenu *info = bar->addMenu(QStringLiteral("Info"));
    // The menu opens the window's own topic, whatever control has the focus; F1 asks the control.
    verbinden(info, AktionId::Hilfe, true, [f] { Hilfe::zeigen(5, f); });
    verbinden(info, AktionId::Ueber, true, [f] { TVersionsInfoDlgForm::Anzeigen(PlatformDirs::coreLibraryPath(), f); });
    return bar;
}

void HauptfensterAktionen::kontextMenuesAufbauen(QTableView *gewaesser, QTableView *abschnitte, QTableView *uebersicht)
{
    TravoGsgkMainForm *f = &m_form;
    const bool b = m_rechte.bearbeitbar;
    // Groups of entries, a separator after each, then "abbrechen".
    auto *gewMenu = new QMenu(f);
    verbinden(gewMenu, AktionId::GewaesserBearbeiten, b, [f] { f->bearbeitung().GewaesserBearbeiten(); });
    verbinden(gewMenu, AktionId::GewaesserNummerAendern, b, [f] { f->bearbeitung().GewaesserNummerAendernClick(); });
    verbinden(gewMenu, AktionId::GewaesserNeu, b, [f] { f->bearbeitung().NeuesGewaesser(); });
    // Offered once the water body's lists show nothing would be orphaned.
    verbinden(gewMenu, AktionId::GewaesserLoeschen, false, [f] { f->bearbeitung().GewaesserLoeschen(); });
    gewMenu->addSeparator();
    // Starts disabled. listenGelesen enables it when an archive is chosen, the overview has rows
    // and the user may edit.
    verbinden(gewMenu, AktionId::ArchivGewaesserLoeschen, false, [f] { f->archiv().ArchivGewaesserLoeschen(); });
    gewMenu->addSeparator();
    // This entry has no connection, so choosing it only closes the menu.
    gewMenu->addAction(QStringLiteral("abbrechen"));
    // The position arrives in viewport coordinates and is mapped to global coordinates for popup.
    connect(gewaesser, &QWidget::customContextMenuRequested, f,
            [gewaesser, gewMenu](const QPoint &pos) { gewMenu->popup(gewaesser->viewport()->mapToGlobal(pos)); });

    auto *abschnMenu = new QMenu(f);
    verbinden(abschnMenu, AktionId::AbschnittBearbeiten, b, [f] { f->bearbeitung().AbschnittBearbeiten(); });
    verbinden(abschnMenu, AktionId::AbschnittNeu, b, [f] { f->bearbeitung().NeuerAbschnitt(); });
    verbinden(abschnMenu, AktionId::AbschnittLoeschen, b, [f] { f->bearbeitung().AbschnittLoeschen(); });
    abschnMenu->addSeparator();
    // Remembering parameters only reads data, so it stays available without edit rights. Pasting
    // them needs those rights.
    verbinden(abschnMenu, AktionId::ParameterMerken, true, [f] { f->bearbeitung().AbschnittParameterMerken(); });
    verbinden(abschnMenu, AktionId::ParameterEinfuegen, b, [f] { f->bearbeitung().AbschnittParameterEinfuegen(); });
    verbinden(abschnMenu, AktionId::AbschnittKlonen, b, [f] { f->bearbeitung().AbschnittKlonen(true); });
    verbinden(abschnMenu, AktionId::AlleNeuRechnen, b, [f] { f->bearbeitung().AlleAbschnitteNeuRechnen(); });
    abschnMenu->addSeparator();
    verbinden(abschnMenu, AktionId::AbschnittInArchivKopieren, b, [f] { f->archiv().AbschnittInArchivKopieren(); });
    verbinden(abschnMenu, AktionId::AlleInArchivKopieren, b, [f] { f->archiv().AlleAbschnitteInArchivKopieren(); });
    verbinden(abschnMenu, AktionId::AbschnittInArchivVerschieben, b, [f] { f->archiv().AbschnittInArchivVerschieben(); });
    // Moving sections back to the current data is for the archive administrators.
    verbinden(abschnMenu, AktionId::AbschnittInAktuelleVerschieben, b && m_rechte.archivVerwalter,
              [f] { f->archiv().AbschnittInAktuelleVerschieben(); });
    abschnMenu->addSeparator();
    abschnMenu->addAction(QStringLiteral("abbrechen"));
    connect(abschnitte, &QWidget::customContextMenuRequested, f,
            [abschnitte, abschnMenu](const QPoint &pos) { abschnMenu->popup(abschnitte->viewport()->mapToGlobal(pos)); });

    auto *uebersichtMenu = new QMenu(f);
    HauptfensterBefehle *befehle = &m_befehle;
    verbinden(uebersichtMenu, AktionId::NachExcelExportieren, true, [befehle] { befehle->NachExcelExportieren(); });
    uebersichtMenu->addAction(QStringLiteral("abbrechen"));
    // This grid's context-menu policy is set here, which customContextMenuRequested needs.
    uebersicht->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(uebersicht, &QWidget::customContextMenuRequested, f, [uebersicht, uebersichtMenu](const QPoint &pos) {
        uebersichtMenu->popup(uebersicht->viewport()->mapToGlobal(pos));
    });
}

void HauptfensterAktionen::listenGelesen(const QString &gewNr, int archiv, const Tabelle &abschnitte, const Tabelle &uebersicht)
{
    // Requires an archive key of 0 or more, at least one overview row and edit rights.
    if (QAction *a = aktion(AktionId::ArchivGewaesserLoeschen))
        a->setEnabled(archiv >= 0 && !uebersicht.isEmpty() && m_rechte.bearbeitbar);
    // Sections of any version and objects keep a water body: deleting it would orphan them.
    if (QAction *a = aktion(AktionId::GewaesserLoeschen)) {
        QString grund;
        bool loeschbar = false;
        // The store is asked only when no section is listed and a water-body number is set.
        // Otherwise the entry stays off with an empty tooltip.
        if (abschnitte.isEmpty() && !gewNr.isEmpty()) {
            const Ergebnis<void> frei = m_form.dataModule().GewaesserLoeschbar(gewNr);
            loeschbar = frei.ok();
            if (!frei)
                grund = frei.text();
        }
        a->setEnabled(loeschbar && m_rechte.bearbeitbar);
        // The store's refusal text explains why the entry is greyed out. An empty text clears the
        // reason shown after a previous read.
        a->setToolTip(grund);
    }
}
