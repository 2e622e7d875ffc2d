// Archive versions in the workbench: the archive list, copying and moving
// sections between versions, deleting a water body's archive data, scenarios.
#include "core/workbench/hauptfensterarchiv.h"

#include "core/platform/messageservice.h"
#include "core/pruefung/szenario.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/historydefform.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/standpruefung.h"

#include <QHash>
#include <QTableView>

// The form's data module and navigation are held by reference, so the form must outlive this
// object.
HauptfensterArchiv::HauptfensterArchiv(TravoGsgkMainForm &form)
    : m_form(form), m_dm(form.dataModule()), m_nav(form.navigation())
{
}

void HauptfensterArchiv::ArchivVerwalten()
{
    // The key the dialog returns is not used. The list is reloaded in any case, so archives added
    // or removed in the dialog appear.
    THistoryDefForm::ArchivWaehlen(m_dm, &m_form);
    m_nav.ArchivListeNeuLaden();
}

void HauptfensterArchiv::ArchivGewaesserLoeschen()
{
    const int archiv = m_nav.gewaehlterArchivSchluessel();
    if (archiv < 0 || m_nav.gewNr().isEmpty() || !m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return;
    if (!Messages::question(QStringLiteral("Gewässer ") + m_nav.gewNr() + QStringLiteral(" aus Archiv ") + QString::number(archiv)
                                + QStringLiteral(" entfernen?"),
                            MsgButton::Nein))
        return;
    // The sections as listed: one a colleague saved or moved there since is not deleted unasked.
    QHash<int, int> geladen;
    const Tabelle &liste = m_nav.abschnittModel()->dataSet();
    const int cId = liste.fieldIndex(QStringLiteral("ID"));
    const int cVersion = liste.fieldIndex(QStringLiteral("ROWVERSION"));
    // If either the ID or the ROWVERSION column is missing, no versions are collected.
    for (int r = 0; cId >= 0 && cVersion >= 0 && r < liste.recordCount(); ++r)
        geladen.insert(liste.value(r, cId).toInt(), liste.value(r, cVersion).toInt());
    // Without a ROWVERSION column, nullopt is passed. Otherwise a map from listed section ID to
    // row version goes to the store, for example section 17 at version 3 becomes 17→3.
    Ergebnis<void> geloescht = m_dm.ArchivGewaesserLoeschen(m_nav.gewNr(), archiv,
                                                            cVersion >= 0 ? std::optional<QHash<int, int>>(geladen) : std::nullopt);
    // Geaendert means the store refused because the archive no longer matches the list. The user
    // may then delete everything there now, with no versions passed.
    const bool geaendert = !geloescht && geloescht.art() == FehlerArt::Geaendert;
    if (geaendert
        && Messages::question(geloescht.text()
                                  + QStringLiteral("\rWollen Sie alle Abschnitte des Gewässers, die jetzt im Archiv sind, "
                                                   "trotzdem löschen?"),
                              MsgButton::Nein))
        geloescht = m_dm.ArchivGewaesserLoeschen(m_nav.gewNr(), archiv);
    // A Geaendert result is never shown as an error, because the user has either declined or
    // already been asked.
    if (!geloescht && geloescht.art() != FehlerArt::Geaendert)
        Messages::error(QStringLiteral("Die Archivdaten konnten nicht gelöscht werden.\r") + geloescht.text());
    // The chosen archive stays chosen (now empty for this water body); its key
    // leaves the selector the next time the list is read.
    m_nav.GewaesserWechsel();
}

void HauptfensterArchiv::AbschnitteInArchivKopieren(const QList<int> &ids)
{
    // The versions as listed: a section a colleague saved since is not moved unasked.
    QHash<int, int> geladen;
    const Tabelle &liste = m_nav.abschnittModel()->dataSet();
    const int cId = liste.fieldIndex(QStringLiteral("ID"));
    const int cVersion = liste.fieldIndex(QStringLiteral("ROWVERSION"));
    // Collects the listed version of each section, keyed by section ID.
    for (int r = 0; cVersion >= 0 && r < liste.recordCount(); ++r)
        geladen.insert(liste.value(r, cId).toInt(), liste.value(r, cVersion).toInt());
    // When only the open section is copied, the version loaded in the form replaces the list's
    // entry for it.
    if (ids.size() == 1 && ids.first() == m_nav.abschnittId() && m_form.abschnittVersion())
        geladen.insert(m_nav.abschnittId(), *m_form.abschnittVersion());
    // The lists are read anew afterwards.
    if (!m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return;
    // A negative key ends the command without copying.
    const int archiv = THistoryDefForm::ArchivWaehlen(m_dm, &m_form);
    if (archiv < 0)
        return;
    // Stays -1 unless the store reports a result. The section list is reloaded with this value in
    // every outcome past the archive choice.
    int letzteKopie = -1;
    {
        // The wait cursor lasts only for the write and is gone before the list is reloaded.
        Sanduhr sanduhr;
        // The shown version keeps identical copies; the sources move into the archive; all or nothing.
        const StandAusgang ausgang = mitStandPruefung(
            [&](GeladeneVersion v) -> Ergebnis<void> {
                // When the check hands over a false GeladeneVersion, an empty map is sent instead
                // of the listed versions.
                const Ergebnis<int> kopie = m_dm.AbschnitteInArchivKopieren(ids, archiv, v ? geladen : QHash<int, int>());
                if (!kopie)
                    return kopie.fehler();
                letzteKopie = *kopie;
                return {};
            },
            0, QStringLiteral("Wollen Sie die Abschnitte mit dessen Änderungen in das Archiv kopieren?"));
        // Only the Fehler outcome produces a message.
        if (ausgang == Schreibausgang::Fehler)
            Messages::error(QStringLiteral("Die Abschnitte konnten nicht in das Archiv kopiert werden.\r") + ausgang.fehler.text);
    }
    m_nav.AbschnittListeNeuLaden(letzteKopie);
}

void HauptfensterArchiv::AbschnittInArchivKopieren()
{
    // An id of 0 means no current section, and the command does nothing.
    if (m_nav.abschnittId() == 0)
        return;
    AbschnitteInArchivKopieren({m_nav.abschnittId()});
    // AbschnitteInArchivKopieren has already reloaded the section list. The archive list is read
    // here as well.
    m_nav.ArchivListeNeuLaden();
}

void HauptfensterArchiv::AlleAbschnitteInArchivKopieren()
{
    QList<int> ids;
    const Tabelle &a = m_nav.abschnittModel()->dataSet();
    for (int r = 0; r < a.recordCount(); ++r)
        ids << a.value(r, QStringLiteral("ID")).toInt();
    // The save check comes before the row change, so a cancel leaves the selection untouched.
    if (ids.isEmpty() || !m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return;
    m_nav.zeileSetzen(m_nav.abschnittGrid(), 0);
    AbschnitteInArchivKopieren(ids);
    m_nav.ArchivListeNeuLaden();
}

void HauptfensterArchiv::AbschnittInArchivVerschieben()
{
    if (m_nav.abschnittId() == 0 || !m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return;
    const int archiv = THistoryDefForm::ArchivWaehlen(m_dm, &m_form);
    if (archiv < 0)
        return;
    Sanduhr sanduhr;
    const int id = m_nav.abschnittId();
    // GeladeneVersion comes from the check and is passed on to the store together with the new
    // archive key.
    const StandAusgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittArchivSetzen(id, archiv, v); },
                                                  m_form.abschnittVersion(),
                                                  QStringLiteral("Wollen Sie ihn mit dessen Änderungen verschieben?"));
    if (ausgang == Schreibausgang::Fehler)
        Messages::error(QStringLiteral("Der Abschnitt konnte nicht verschoben werden.\r") + ausgang.fehler.text);
    m_nav.ArchivListeNeuLaden();
    m_nav.GewaesserWechsel();
}

void HauptfensterArchiv::AbschnittInAktuelleVerschieben()
{
    if (m_nav.abschnittId() == 0 || !m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return;
    const int id = m_nav.abschnittId();
    // The archive key -1 is passed for the current data, and no wait cursor is shown here.
    const StandAusgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittArchivSetzen(id, -1, v); },
                                                  m_form.abschnittVersion(),
                                                  QStringLiteral("Wollen Sie ihn mit dessen Änderungen verschieben?"));
    if (ausgang == Schreibausgang::Fehler)
        Messages::error(QStringLiteral("Der Abschnitt konnte nicht verschoben werden.\r") + ausgang.fehler.text);
    // Unlike moving a section into an archive, the archive list is not reloaded.
    m_nav.GewaesserWechsel();
}

bool HauptfensterArchiv::SzenarioAnlegen()
{
    if (m_nav.gewNr().isEmpty() || !m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return false;
    // The archive dialog has no word of its own about what it is asked for here.
    Messages::information(QStringLiteral("Das Szenario wird als Archiv angelegt. Im folgenden Fenster „Archiv verwalten“ "
                                         "bitte mit „Datensatz einfügen“ eine neue Zeile anlegen (Schlüssel und "
                                         "Beschreibung) oder ein noch leeres Archiv wählen und mit „übernehmen“ schließen."));
    const int archiv = THistoryDefForm::ArchivWaehlen(m_dm, &m_form);
    if (archiv < 0)
        return false;
    // The result is the number of sections copied, which the status line reports.
    const Ergebnis<int> kopiert = Szenario(m_dm).anlegen(m_nav.gewNr(), archiv, QStringLiteral("Szenario ") + m_nav.gewNr());
    if (!kopiert) {
        Messages::error(kopiert.text());
        return false;
    }
    m_nav.ArchivListeNeuLaden();
    // The new scenario is what the user wants to work on next.
    m_nav.archivZeigen(archiv);
    m_form.statusMeldung(QStringLiteral("Szenario: %1 Abschnitte in Archiv %2 kopiert").arg(*kopiert).arg(archiv), 10000);
    return true;
}

