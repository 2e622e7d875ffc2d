// Editing in the workbench: water bodies and sections, the parameter
// clipboard, cloning and the batch recomputation.
#include "core/workbench/hauptfensterbearbeitung.h"

#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/datasetmodel.h"
#include "core/workbench/gewaessernummerfrage.h"
#include "core/workbench/gsk_form_gew_abschnitt.h"
#include "core/workbench/gsk_mainform.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/neuberechnungslauf.h"
#include "core/workbench/standpruefung.h"

#include <QTableView>

namespace {

// Puts the headline and the detail into one error box, separated by a carriage return as the other
// messages in this file are.
void fehlerZeigen(const QString &was, const QString &meldung)
{
    Messages::error(was + QLatin1Char('\r') + meldung);
}

// Holds back the error boxes of a batch: a failing save and the reloads after
// it (lists, section, photos) would each show one while the connection is
// down. The batch shows what it collected as one box at its end; questions
// and other boxes go through unchanged.
class FehlerSammler : public MessageService
{
public:
    // m_weiter is declared before m_scope, so it takes the service that was current before m_scope
    // is built with this collector.
    FehlerSammler() : m_weiter(MessageService::current()), m_scope(this) {}

    // Errors are only recorded and get the escape answer of their buttons, so the caller goes on
    // as if the box had been dismissed; any other kind goes to the service found at construction.
    MsgButton show(const MessageRequest &request) override
    {
        if (request.kind != MsgKind::Fehler)
            return m_weiter.show(request);
        m_fehler << request.text;
        return escapeAnswer(request.buttons);
    }
    // Input prompts are never held back.
    std::optional<QString> input(const InputRequest &request) override { return m_weiter.input(request); }

    const QStringList &fehler() const { return m_fehler; }

private:
    // The service active before this collector; it must outlive the collector.
    MessageService &m_weiter;
    ScopedMessageService m_scope;
    // The held-back error texts, in the order they arrived.
    QStringList m_fehler;
};

} // namespace

HauptfensterBearbeitung::HauptfensterBearbeitung(TravoGsgkMainForm &form)
    : m_form(form), m_dm(form.dataModule()), m_nav(form.navigation())
{
}

// Builds one record from the lists: the current water row, then, when a section row is current,
// the section row with the water's fields copied in. A recNo() below 0 means that list has no
// current row, so with no section row the record carries only water fields.
typGsgkAbschnittStruc HauptfensterBearbeitung::datensatzAusListen() const
{
    typGsgkAbschnittStruc rec;
    if (m_nav.gewaesserModel()->dataSet().recNo() >= 0)
        m_dm.AbschnittStrucLesen(StrucTeil::Gewaesser, rec, m_nav.gewaesserModel()->dataSet());
    if (m_nav.abschnittModel()->dataSet().recNo() >= 0) {
        typGsgkAbschnittStruc abschnitt;
        m_dm.AbschnittStrucLesen(StrucTeil::Abschnitt, abschnitt, m_nav.abschnittModel()->dataSet());
        // Reading the section part does not fill the water fields, so the water's number, name and
        // range are carried over before the section record replaces rec.
        abschnitt.GewNr = rec.GewNr;
        abschnitt.GewName = rec.GewName;
        abschnitt.GewVon = rec.GewVon;
        abschnitt.GewBis = rec.GewBis;
        rec = abschnitt;
    }
    return rec;
}

void HauptfensterBearbeitung::GewaesserBearbeiten()
{
    // Returns only when there is neither a water number nor any row; a list with rows but no
    // chosen number still goes on.
    if (m_nav.gewNr().isEmpty() && m_nav.gewaesserModel()->rowCount() == 0)
        return;
    // A false answer stops the command before the dialog opens.
    if (!m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return;
    typGsgkAbschnittStruc rec;
    m_dm.AbschnittStrucLesen(StrucTeil::Gewaesser, rec, m_nav.gewaesserModel()->dataSet());
    const QString schluessel = rec.GewNr;
    // The dialog is opened in mode 0 and edits rec in place; nothing is written unless it returns
    // true.
    if (GewAbschnittDialog(0, rec, &m_form)) {
        // The key stays the water number that was edited.
        rec.GewNr = schluessel;
        // The write gets the version loaded with the water row, and the question text is handed to
        // mitStandPruefung for its prompt.
        const StandAusgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.GewaesserAendern(rec, v); },
                                                        m_nav.gewaesserVersion(),
                                                        QStringLiteral("Wollen Sie dessen Änderungen mit Ihren Angaben überschreiben?"));
        if (ausgang == Schreibausgang::Fehler)
            fehlerZeigen(QStringLiteral("Das Gewässer konnte nicht gespeichert werden."), ausgang.fehler.text);
    }
    // The lists are reloaded after a cancel, a refusal or a failure too, keeping the current
    // section.
    m_nav.listenNeuLaden(m_nav.abschnittId());
}

// Returns true only when the water body was created; false after a declined save, a cancelled
// dialog or a failed insert.
bool HauptfensterBearbeitung::NeuesGewaesser()
{
    if (!m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return false;
    typGsgkAbschnittStruc rec;
    if (!GewAbschnittDialog(0, rec, &m_form))
        return false;
    const Ergebnis<void> angelegt = m_dm.GewaesserAnlegen(rec);
    if (!angelegt)
        fehlerZeigen(QStringLiteral("Das Gewässer ") + rec.GewNr + QStringLiteral(" konnte nicht angelegt werden."),
                     angelegt.text());
    // Reloaded on failure as well, so the lists show what is stored.
    m_nav.listenNeuLaden(m_nav.abschnittId());
    return angelegt.ok();
}

void HauptfensterBearbeitung::GewaesserNummerAendernClick()
{
    if (m_nav.gewNr().isEmpty())
        return;
    if (!m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return;
    const QString alt = m_nav.gewNr();
    // No value means the number was not given, and nothing is written.
    const std::optional<QString> neu = NeueGewaesserNummerErfragen(alt);
    if (!neu)
        return;
    const StandAusgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.GewaesserUmbenennen(alt, *neu, v); },
                                                    m_nav.gewaesserVersion(), QStringLiteral("Wollen Sie es trotzdem umbenennen?"));
    // When not written, the lists are reloaded on the old number, so the same water body stays
    // chosen.
    if (ausgang != Schreibausgang::Geschrieben) {
        if (ausgang == Schreibausgang::Fehler)
            fehlerZeigen(QStringLiteral("Die neue Nummer konnte nicht vergeben werden"), ausgang.fehler.text);
        m_nav.GewaesserNeuLaden(alt);
        return;
    }
    // Stay on the same row: the renamed water body may sort elsewhere.
    const int zeile = m_nav.gewaesserGrid()->currentIndex().row();
    m_nav.GewaesserNeuLaden();
    // Moves only when that row still exists and the reload left a different row current.
    if (zeile >= 0 && zeile < m_nav.gewaesserModel()->rowCount() && m_nav.gewaesserGrid()->currentIndex().row() != zeile)
        m_nav.zeileSetzen(m_nav.gewaesserGrid(), zeile);
}

void HauptfensterBearbeitung::GewaesserLoeschen()
{
    if (m_nav.gewNr().isEmpty())
        return;
    if (!Messages::question(QStringLiteral("Gewässer ") + m_nav.gewNr() + QStringLiteral(" löschen?")))
        return;
    const QString gewNr = m_nav.gewNr();
    const StandAusgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.GewaesserEntfernen(gewNr, v); },
                                                    m_nav.gewaesserVersion(), QStringLiteral("Wollen Sie es trotzdem löschen?"));
    if (ausgang == Schreibausgang::Fehler)
        Messages::error(ausgang.fehler.text);
    // After a delete nothing is chosen; otherwise the same water number is shown again.
    m_nav.GewaesserNeuLaden(ausgang == Schreibausgang::Geschrieben ? QString() : gewNr);
}

void HauptfensterBearbeitung::AbschnittBearbeiten()
{
    typGsgkAbschnittStruc rec = datensatzAusListen();
    // Leaves when no water is chosen or no section is current (id 0).
    if (rec.GewNr.isEmpty() || m_nav.abschnittId() == 0)
        return;
    // Reopening the section list reloads the section.
    if (!m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Abschnitt))
        return;
    // Read again after the save so the dialog starts from the reloaded values, not those read
    // before it.
    rec = datensatzAusListen();
    if (GewAbschnittDialog(2, rec, &m_form)) {
        // The key comes from the list, whatever the dialog left in the record.
        rec.AbschnittId = m_nav.abschnittId();
        const StandAusgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittAendern(rec, v); },
                                                        m_form.abschnittVersion(),
                                                        QStringLiteral("Wollen Sie dessen Änderungen mit Ihren Angaben überschreiben?"));
        if (ausgang == Schreibausgang::Fehler)
            fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht gespeichert werden."), ausgang.fehler.text);
    }
    m_nav.AbschnittListeNeuLaden(m_nav.abschnittId());
}

bool HauptfensterBearbeitung::NeuerAbschnitt()
{
    if (m_nav.gewNr().isEmpty())
        return false;
    if (!m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Abschnitt))
        return false;
    typGsgkAbschnittStruc rec;
    // The new section starts from the water fields only.
    m_dm.AbschnittStrucLesen(StrucTeil::Gewaesser, rec, m_nav.gewaesserModel()->dataSet());
    if (!GewAbschnittDialog(3, rec, &m_form)) {
        // The list is reloaded on a cancelled dialog too.
        m_nav.AbschnittListeNeuLaden(m_nav.abschnittId());
        return false;
    }
    // Key 0 so the record carries no existing section key into the insert.
    rec.AbschnittId = 0;
    const Ergebnis<void> angelegt = m_dm.AbschnittAnlegen(rec);
    const bool ok = angelegt.ok();
    if (!ok)
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht angelegt werden."), angelegt.text());
    // The section that was current stays current.
    m_nav.AbschnittListeNeuLaden(m_nav.abschnittId());
    return ok;
}

void HauptfensterBearbeitung::AbschnittLoeschen()
{
    if (m_nav.abschnittId() == 0)
        return;
    if (!Messages::question(QStringLiteral("aktuellen Abschnitt löschen?")))
        return;
    // Only the section list is read anew: typed supplement text of the water body stays.
    const int id = m_nav.abschnittId();
    const StandAusgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittEntfernen(id, v); },
                                                    m_form.abschnittVersion(), QStringLiteral("Wollen Sie ihn trotzdem löschen?"));
    if (ausgang == Schreibausgang::Fehler)
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht gelöscht werden."), ausgang.fehler.text);
    // A deleted section leaves id 0 to reload with; otherwise the same section stays current.
    m_nav.AbschnittListeNeuLaden(ausgang == Schreibausgang::Geschrieben ? 0 : id);
}

void HauptfensterBearbeitung::AbschnittParameterMerken()
{
    // The label only names the source for the later question; e.g. number 12, name Bach, from 0 to
    // 1500 gives "12 Bach 0 - 1500".
    m_gemerktesLabel = m_nav.gewNr() + QLatin1Char(' ') + m_nav.gewName() + QLatin1Char(' ') + QString::number(m_nav.abschnittVon())
                       + QStringLiteral(" - ") + QString::number(m_nav.abschnittBis());
    // Id 0 means nothing is remembered; AbschnittKlonen sets this too.
    m_gemerkteId = m_nav.abschnittId();
}

void HauptfensterBearbeitung::AbschnittParameterEinfuegen()
{
    // The same message covers both an empty clipboard and pasting a section onto itself.
    if (m_gemerkteId == 0 || m_gemerkteId == m_nav.abschnittId()) {
        Messages::error(QStringLiteral("Kein Abschnitt gemerkt..."));
        return;
    }
    if (!Messages::question(QStringLiteral("Kopiere von ") + m_gemerktesLabel + QStringLiteral("\n\r") + QStringLiteral("nach ")
                            + m_form.abschnittTitel()))
        return;
    const int quelle = m_gemerkteId;
    const int ziel = m_nav.abschnittId();
    const StandAusgang ausgang =
        mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittWerteKopieren(quelle, ziel, v); }, m_form.abschnittVersion(),
                         QStringLiteral("Wollen Sie dessen Werte trotzdem durch die kopierten ersetzen?"));
    if (ausgang == Schreibausgang::Fehler)
        fehlerZeigen(QStringLiteral("Die Parameter konnten nicht kopiert werden."), ausgang.fehler.text);
    // Load what is stored now, then store it with its new results.
    m_form.AbschnittLaden();
    // The form is saved only when the copy was written; after a refusal or a failure the reload
    // alone shows the section as stored.
    if (ausgang == Schreibausgang::Geschrieben)
        m_form.btnSpeichernClick();
}

int HauptfensterBearbeitung::AbschnittKlonen(bool fragen)
{
    if (m_nav.abschnittId() == 0)
        return -1;
    if (fragen && !Messages::question(QStringLiteral("Klonen von ") + m_form.abschnittTitel() + QStringLiteral("?")))
        return -1;
    const int quelle = m_nav.abschnittId();
    // The clipboard points at the source from here on, even if the save or the clone fails below.
    m_gemerkteId = quelle;
    // The source's pending entries first, so the copy carries them; a
    // colleague's save of the source meanwhile is asked about, as on saving.
    if (!m_form.speichern()) {
        // A failed or declined save reloads the lists on the source and gives -1.
        m_nav.listenNeuLaden(quelle);
        return -1;
    }
    const Ergebnis<int> geklont = m_dm.AbschnittKlonen(quelle);
    if (!geklont) {
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht geklont werden."), geklont.text());
        return -1;
    }
    // The returned key of the copy; the lists are not moved to it.
    const int neu = *geklont;
    // The water body is shown anew from its first section.
    m_nav.listenNeuLaden(0);
    return neu;
}

int HauptfensterBearbeitung::AlleAbschnitteNeuRechnen()
{
    // The count shown in the question is taken before any save.
    if (!NeuberechnungsLauf::bestaetigt(m_nav.gewNr(), m_nav.gewName(), m_nav.abschnittModel()->rowCount()))
        return 0;
    // The run reads the stored sections: pending entries are saved first.
    if (!m_form.aenderungenSichern(TravoGsgkMainForm::Umfang::Gewaesser))
        return 0;
    // Checked after the save, which may have reloaded the section list; an empty list gives 0
    // without a run.
    if (m_nav.abschnittModel()->rowCount() == 0)
        return 0;
    NeuberechnungsLauf lauf(m_dm, &m_form);
    lauf.ausfuehren(m_nav.gewNr(), m_nav.gewaehlterArchivSchluessel());
    QStringList nachher;
    {
        // Back to the first section, as after choosing the water body. After a
        // lost connection this fails too; its boxes would only repeat the cause.
        FehlerSammler sammler;
        m_nav.listenNeuLaden(0);
        nachher = sammler.fehler();
    }
    lauf.ergebnisMelden(nachher);
    m_form.statusMeldung(lauf.statusText(), 10000);
    // The number of sections the run saved; each early exit above returns 0.
    return lauf.gespeichert();
}
