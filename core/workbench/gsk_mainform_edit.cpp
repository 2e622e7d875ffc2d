// Editing in the workbench: water bodies and sections, save and discard,
// the parameter clipboard, cloning and the batch recomputation.
#include "core/workbench/gsk_mainform.h"

#include "core/assessment/gsk_stddefs.h"
#include "core/platform/messageservice.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/abschnittergaenzung.h"
#include "core/workbench/abschnittkopf.h"
#include "core/workbench/auswahlgruppe.h"
#include "core/workbench/gewaessernummerfrage.h"
#include "core/workbench/gsk_form_gew_abschnitt.h"
#include "core/workbench/gsk_texte.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/neuberechnungslauf.h"
#include "core/workbench/wertgrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <utility>

namespace {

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
    FehlerSammler() : m_weiter(MessageService::current()), m_scope(this) {}

    MsgButton show(const MessageRequest &request) override
    {
        if (request.kind != MsgKind::Fehler)
            return m_weiter.show(request);
        m_fehler << request.text;
        return escapeAnswer(request.buttons);
    }
    std::optional<QString> input(const InputRequest &request) override { return m_weiter.input(request); }

    const QStringList &fehler() const { return m_fehler; }

private:
    MessageService &m_weiter;
    ScopedMessageService m_scope;
    QStringList m_fehler;
};

} // namespace

typGsgkAbschnittStruc TravoGsgkMainForm::datensatzAusListen() const
{
    typGsgkAbschnittStruc rec;
    if (m_nav->gewaesserModel()->dataSet().recNo() >= 0)
        m_dm.AbschnittStrucLesen(1, rec, m_nav->gewaesserModel()->dataSet());
    if (m_nav->abschnittModel()->dataSet().recNo() >= 0) {
        typGsgkAbschnittStruc abschnitt;
        m_dm.AbschnittStrucLesen(2, abschnitt, m_nav->abschnittModel()->dataSet());
        abschnitt.GewNr = rec.GewNr;
        abschnitt.GewName = rec.GewName;
        abschnitt.GewVon = rec.GewVon;
        abschnitt.GewBis = rec.GewBis;
        rec = abschnitt;
    }
    return rec;
}

void TravoGsgkMainForm::GewaesserBearbeiten()
{
    if (aktuelleGewNr().isEmpty() && m_nav->gewaesserModel()->rowCount() == 0)
        return;
    if (!aenderungenSichern(Umfang::Gewaesser))
        return;
    typGsgkAbschnittStruc rec;
    m_dm.AbschnittStrucLesen(1, rec, m_nav->gewaesserModel()->dataSet());
    const QString schluessel = rec.GewNr;
    if (GewAbschnittDialog(0, rec, this)) {
        // The key stays the water number that was edited.
        rec.GewNr = schluessel;
        const Schreibausgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.GewaesserAendern(rec, v); },
                                                        m_nav->gewaesserVersion(),
                                                        QStringLiteral("Wollen Sie dessen Änderungen mit Ihren Angaben überschreiben?"));
        if (ausgang == Schreibausgang::Fehler)
            fehlerZeigen(QStringLiteral("Das Gewässer konnte nicht gespeichert werden."), m_dm.letzterFehler());
    }
    m_nav->listenNeuLaden(aktuelleAbschnittId());
}

bool TravoGsgkMainForm::NeuesGewaesser()
{
    if (!aenderungenSichern(Umfang::Gewaesser))
        return false;
    typGsgkAbschnittStruc rec;
    if (!GewAbschnittDialog(0, rec, this))
        return false;
    const bool ok = m_dm.GewaesserAnlegen(rec);
    if (!ok)
        fehlerZeigen(QStringLiteral("Das Gewässer ") + rec.GewNr + QStringLiteral(" konnte nicht angelegt werden."),
                     m_dm.letzterFehler());
    m_nav->listenNeuLaden(aktuelleAbschnittId());
    return ok;
}

void TravoGsgkMainForm::GewaesserNummerAendernClick()
{
    if (aktuelleGewNr().isEmpty())
        return;
    if (!aenderungenSichern(Umfang::Gewaesser))
        return;
    const QString alt = aktuelleGewNr();
    const std::optional<QString> neu = NeueGewaesserNummerErfragen(alt);
    if (!neu)
        return;
    const Schreibausgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.GewaesserUmbenennen(alt, *neu, v); },
                                                    m_nav->gewaesserVersion(), QStringLiteral("Wollen Sie es trotzdem umbenennen?"));
    if (ausgang != Schreibausgang::Geschrieben) {
        if (ausgang == Schreibausgang::Fehler)
            fehlerZeigen(QStringLiteral("Die neue Nummer konnte nicht vergeben werden"), m_dm.letzterFehler());
        GewaesserNeuLaden(alt);
        return;
    }
    // Stay on the same row: the renamed water body may sort elsewhere.
    const int zeile = DBGridGewaesser->currentIndex().row();
    GewaesserNeuLaden();
    if (zeile >= 0 && zeile < m_nav->gewaesserModel()->rowCount() && DBGridGewaesser->currentIndex().row() != zeile)
        m_nav->zeileSetzen(DBGridGewaesser, zeile);
}

void TravoGsgkMainForm::GewaesserLoeschen()
{
    if (aktuelleGewNr().isEmpty())
        return;
    if (!Messages::question(QStringLiteral("Gewässer ") + aktuelleGewNr() + QStringLiteral(" löschen?")))
        return;
    const QString gewNr = aktuelleGewNr();
    const Schreibausgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.GewaesserEntfernen(gewNr, v); },
                                                    m_nav->gewaesserVersion(), QStringLiteral("Wollen Sie es trotzdem löschen?"));
    if (ausgang == Schreibausgang::Fehler)
        Messages::error(m_dm.letzterFehler());
    GewaesserNeuLaden(ausgang == Schreibausgang::Geschrieben ? QString() : gewNr);
}

void TravoGsgkMainForm::AbschnittBearbeiten()
{
    typGsgkAbschnittStruc rec = datensatzAusListen();
    if (rec.GewNr.isEmpty() || aktuelleAbschnittId() == 0)
        return;
    // Reopening the section list reloads the section.
    if (!aenderungenSichern(Umfang::Abschnitt))
        return;
    rec = datensatzAusListen();
    if (GewAbschnittDialog(2, rec, this)) {
        rec.AbschnittId = aktuelleAbschnittId();
        const Schreibausgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittAendern(rec, v); },
                                                        abschnittVersion(),
                                                        QStringLiteral("Wollen Sie dessen Änderungen mit Ihren Angaben überschreiben?"));
        if (ausgang == Schreibausgang::Fehler)
            fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht gespeichert werden."), m_dm.letzterFehler());
    }
    m_nav->AbschnittListeNeuLaden(aktuelleAbschnittId());
}

bool TravoGsgkMainForm::NeuerAbschnitt()
{
    if (aktuelleGewNr().isEmpty())
        return false;
    if (!aenderungenSichern(Umfang::Abschnitt))
        return false;
    typGsgkAbschnittStruc rec;
    m_dm.AbschnittStrucLesen(1, rec, m_nav->gewaesserModel()->dataSet());
    if (!GewAbschnittDialog(3, rec, this)) {
        m_nav->AbschnittListeNeuLaden(aktuelleAbschnittId());
        return false;
    }
    rec.AbschnittId = 0;
    const bool ok = m_dm.AbschnittAnlegen(rec);
    if (!ok)
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht angelegt werden."), m_dm.letzterFehler());
    // The section that was current stays current.
    m_nav->AbschnittListeNeuLaden(aktuelleAbschnittId());
    return ok;
}

void TravoGsgkMainForm::AbschnittLoeschen()
{
    if (aktuelleAbschnittId() == 0)
        return;
    if (!Messages::question(QStringLiteral("aktuellen Abschnitt löschen?")))
        return;
    // Only the section list is read anew: typed supplement text of the water body stays.
    const int id = aktuelleAbschnittId();
    const Schreibausgang ausgang = mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittEntfernen(id, v); },
                                                    abschnittVersion(), QStringLiteral("Wollen Sie ihn trotzdem löschen?"));
    if (ausgang == Schreibausgang::Fehler)
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht gelöscht werden."), m_dm.letzterFehler());
    m_nav->AbschnittListeNeuLaden(ausgang == Schreibausgang::Geschrieben ? 0 : id);
}

typGewaesserHauptDaten TravoGsgkMainForm::gewaesserHauptDaten() const
{
    // The header controls show the current section's values; the water body's row receives those.
    typGewaesserHauptDaten d = m_abschnittKopf->kopf();
    const typErgaenzung blatt = m_ergaenzungsBlatt->ergaenzung();
    d.ErgaenzAllg = blatt.allgemein;
    d.ErgaenzPot = blatt.potentialText;
    d.Potential = blatt.potential;
    return d;
}

GeladeneVersion TravoGsgkMainForm::abschnittVersion() const
{
    return m_abschnittGeladen && m_abschnittVersion >= 0 ? GeladeneVersion(m_abschnittVersion) : std::nullopt;
}

TravoGsgkMainForm::Schreibausgang
TravoGsgkMainForm::mitStandPruefung(const std::function<bool(GeladeneVersion)> &schreiben, GeladeneVersion geladen,
                                    const QString &frage, const StandTexte &texte)
{
    if (schreiben(geladen))
        return Schreibausgang::Geschrieben;
    switch (m_dm.letzterFehlerArt()) {
    case FehlerArt::Geloescht:
        Messages::error(texte.geloescht.isEmpty() ? m_dm.letzterFehler() + QStringLiteral("\rDie Listen werden neu geladen.")
                                                  : texte.geloescht);
        return Schreibausgang::Geloescht;
    case FehlerArt::Geaendert:
        if (!Messages::question(texte.geaendert.isEmpty()
                                    ? m_dm.letzterFehler() + QLatin1Char('\r') + frage
                                          + QStringLiteral("\r(Nein: die gespeicherten Daten werden neu geladen, Ihre Angaben verworfen.)")
                                    : texte.geaendert,
                                MsgButton::Nein))
            return Schreibausgang::Verworfen;
        return schreiben(std::nullopt) ? Schreibausgang::Geschrieben : Schreibausgang::Fehler;
    default:
        return Schreibausgang::Fehler;
    }
}

bool TravoGsgkMainForm::speichern()
{
    if (aktuelleGewNr().isEmpty())
        return false;
    for (auto &[typ, grid] : m_grids)
        grid->liste()->verlassen();

    const int id = aktuelleAbschnittId();
    if (id > 0 && !m_abschnittGeladen) {
        Messages::error(QStringLiteral("Der Abschnitt ist nicht vollständig geladen und wird nicht gespeichert.\r"
                                       "Er wird jetzt neu geladen."));
        AbschnittLaden();
        return false;
    }
    const QString nichtGespeichert = QStringLiteral("Die Daten konnten nicht gespeichert werden. Ihre Eingaben bleiben erhalten.");
    auto fehlerText = [this] {
        switch (m_dm.letzterFehlerArt()) {
        case FehlerArt::Verbindung:
            return QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.\r"
                                  "Speichern Sie erneut, sobald die Datenbank wieder erreichbar ist.\r")
                   + m_dm.letzterFehler();
        case FehlerArt::Sperre:
            return QStringLiteral("Der Abschnitt oder das Gewässer wird gerade von einem anderen Benutzer bearbeitet.\r"
                                  "Bitte versuchen Sie es in einem Moment noch einmal.\r")
                   + m_dm.letzterFehler();
        default:
            return m_dm.letzterFehler();
        }
    };

    // The water body's main data: only when it changed, checked against the
    // row as loaded. False when it was not written.
    auto gewaesserSchreiben = [&](const QString &fehlerAnfang) {
        if (!gewaesserHauptDatenGeaendert())
            return true;
        const QString gewNr = aktuelleGewNr();
        const typGewaesserHauptDaten daten = gewaesserHauptDaten();
        const Schreibausgang ausgang = mitStandPruefung(
            [&](GeladeneVersion v) { return m_dm.GewaesserHauptDatenSchreiben(gewNr, daten, v); }, m_nav->gewaesserVersion(),
            QStringLiteral("Wollen Sie dessen Änderungen mit den Gewässerdaten dieses Fensters überschreiben?"));
        if (ausgang == Schreibausgang::Fehler) {
            fehlerZeigen(fehlerAnfang, fehlerText());
            return false;
        }
        if (ausgang != Schreibausgang::Geschrieben) {
            GewaesserNeuLaden(gewNr);
            return false;
        }
        m_geschriebenesGewaesser = gewNr;
        return true;
    };

    if (id == 0)
        // Only the water body's own data can have changed.
        return gewaesserSchreiben(nichtGespeichert);

    const typErgaenzung ergaenzung = m_abschnittErgaenzung->ergaenzung();
    int neueVersion = -1;
    StandTexte texte;
    texte.geaendert = QStringLiteral("Der Abschnitt ") + GewNrAbschnLabel->text()
                      + QStringLiteral(" wurde nach dem Laden von einem anderen Benutzer gespeichert.\r"
                                       "Wollen Sie dessen Daten mit Ihren Eingaben überschreiben?\r"
                                       "(Nein: die gespeicherten Daten werden neu geladen, Ihre Eingaben verworfen.)");
    texte.geloescht = QStringLiteral("Der Abschnitt wurde inzwischen von einem anderen Benutzer gelöscht.\r"
                                     "Ihre Eingaben wurden nicht gespeichert.");
    const Schreibausgang ausgang = mitStandPruefung(
        [&](GeladeneVersion v) {
            return m_dm.AbschnittSpeichern(id, v.value_or(m_abschnittVersion), v.has_value(), *m_auswertung,
                                           ergaenzung.potentialText, ergaenzung.potential, neueVersion)
                   == SpeicherStatus::Gespeichert;
        },
        m_abschnittVersion, QString(), texte);
    if (ausgang == Schreibausgang::Verworfen) {
        m_nav->listenNeuLaden(id);
        btnVerwerfenClick();
        return false;
    }
    if (ausgang == Schreibausgang::Fehler)
        fehlerZeigen(nichtGespeichert, fehlerText());
    if (ausgang != Schreibausgang::Geschrieben)
        return false;
    m_abschnittVersion = neueVersion;
    // The water body's main data goes in a short transaction of its own, and
    // only when it changed: two surveyors saving sections of the same river
    // must not lock each other out through the shared water-body row.
    gewaesserSchreiben(QStringLiteral("Der Abschnitt ist gespeichert, die Gewässerdaten (Ergänzungsblatt) aber nicht.\r"
                                      "Bitte speichern Sie in einem Moment noch einmal."));
    return true;
}

bool TravoGsgkMainForm::gewaesserHauptDatenGeaendert() const
{
    const DataSet &g = m_nav->gewaesserModel()->dataSet();
    if (g.recNo() < 0)
        return false;
    const typGewaesserHauptDaten d = gewaesserHauptDaten();
    return g.fieldInt(QStringLiteral("LAGELINKS")) != d.LageLinks || g.fieldInt(QStringLiteral("LAGERECHTS")) != d.LageRechts
        || g.fieldInt(QStringLiteral("NUTZUNG")) != d.Nutzung || g.fieldInt(QStringLiteral("GROESSENKL")) != d.Groessenklasse
        || g.fieldInt(QStringLiteral("GEWTYP")) != d.Gewaessertyp
        || g.field(QStringLiteral("DATUMERHBG")).toDate() != d.Erhebungsdatum
        || g.fieldString(QStringLiteral("TKBLATTNR")) != d.TkBlatt
        || g.fieldInt(QStringLiteral("RDL")) != (d.Verrohrt ? 1 : 0)
        || g.fieldString(QStringLiteral("ERGAENZALLG")) != d.ErgaenzAllg
        || g.fieldString(QStringLiteral("ERGAENZPOT")) != d.ErgaenzPot
        || g.fieldInt(QStringLiteral("POTENTIAL")) != d.Potential;
}

bool TravoGsgkMainForm::btnSpeichernClick()
{
    const int id = aktuelleAbschnittId();
    if (!speichern())
        return false;
    gespeichertesAuffrischen(id);
    return true;
}

void TravoGsgkMainForm::gespeichertesAuffrischen(int abschnittId)
{
    const QString gewNr = std::exchange(m_geschriebenesGewaesser, QString());
    if (!m_nav->zeilenAuffrischen(abschnittId, gewNr)) {
        m_nav->listenNeuLaden(abschnittId);
        return;
    }
    if (!gewNr.isEmpty() && gewNr == aktuelleGewNr())
        gewaesserZeileZeigen();
    // The shown section as stored now, as after choosing it.
    if (abschnittId > 0 && abschnittId == aktuelleAbschnittId()
        && m_nav->abschnittModel()->dataSet().fieldInt(QStringLiteral("ID")) == abschnittId)
        m_nav->AbschnittWechsel();
}

void TravoGsgkMainForm::GewaesserHauptDatenAusDbHolen()
{
    // What was loaded from the water-body row, or saved since.
    m_ergaenzungsBlatt->anzeigen(m_geladen.gewaesser);
}

void TravoGsgkMainForm::btnVerwerfenClick()
{
    for (auto &[typ, grid] : m_grids)
        grid->liste()->cancelEdit();
    AbschnittLaden();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        liste->setModified(false);
    GewaesserHauptDatenAusDbHolen();
}

// ---------------------------------------------------------------- unsaved entries

bool TravoGsgkMainForm::abschnittGeaendert()
{
    if (aktuelleAbschnittId() == 0)
        return false;
    // A value still in a cell editor counts.
    for (auto &[typ, grid] : m_grids)
        grid->liste()->verlassen();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        if (liste->isModified())
            return true;
    return m_abschnittErgaenzung->ergaenzung() != m_geladen.abschnitt;
}

bool TravoGsgkMainForm::ergaenzungsblattGeaendert() const
{
    if (aktuelleGewNr().isEmpty())
        return false;
    return m_ergaenzungsBlatt->ergaenzung() != m_geladen.gewaesser;
}

void TravoGsgkMainForm::eingabenAlsGeladenMerken()
{
    m_geladen.gewaesser = m_ergaenzungsBlatt->ergaenzung();
    m_geladen.abschnitt = m_abschnittErgaenzung->ergaenzung();
}

void TravoGsgkMainForm::aenderungenVergessen(Umfang umfang)
{
    for (auto &[typ, grid] : m_grids)
        grid->liste()->cancelEdit();
    for (clAbschnWertFooList *liste : m_auswertung->listen())
        liste->setModified(false);
    m_abschnittErgaenzung->anzeigen(m_geladen.abschnitt);
    if (umfang == Umfang::Gewaesser)
        GewaesserHauptDatenAusDbHolen();
}

bool TravoGsgkMainForm::aenderungenSichern(Umfang umfang, bool waehrendZeilenwechsel)
{
    if (!m_optionen.bearbeitbar)
        return true;
    const bool abschnitt = abschnittGeaendert();
    const bool blatt = umfang == Umfang::Gewaesser && ergaenzungsblattGeaendert();
    if (!abschnitt && !blatt)
        return true;
    QString was;
    if (abschnitt)
        was = QStringLiteral("Die Eingaben im Abschnitt ") + GewNrAbschnLabel->text();
    if (blatt)
        was += (was.isEmpty() ? QStringLiteral("Die Eingaben im Ergänzungsblatt des Gewässers ")
                              : QStringLiteral(" und im Ergänzungsblatt des Gewässers "))
               + aktuelleGewNr() + QLatin1Char(' ') + aktuellerGewName();
    MessageRequest frage;
    frage.kind = MsgKind::Bestaetigen;
    frage.caption = QStringLiteral("Änderungen speichern?");
    frage.text = was + QStringLiteral(" sind noch nicht gespeichert.\r\r"
                                      "Ja: jetzt speichern und weiter\r"
                                      "Nein: die Eingaben verwerfen und weiter\r"
                                      "Abbrechen: hier bleiben");
    frage.buttons = {MsgButton::Ja, MsgButton::Nein, MsgButton::Abbrechen};
    frage.defaultButton = MsgButton::Ja;
    switch (MessageService::current().show(frage)) {
    case MsgButton::Ja: {
        // The section the save refers to; the move that asked may change it.
        if (!speichern())
            return false;
        eingabenAlsGeladenMerken();
        // The lists still hold what was stored before. A grid in the middle
        // of moving its row must not be reset under it: then the lists are
        // reopened once the move is done, on the section it lands on.
        const int gespeichert = aktuelleAbschnittId();
        auto neuLaden = [this, gespeichert] { gespeichertesAuffrischen(gespeichert); };
        if (waehrendZeilenwechsel)
            QTimer::singleShot(0, this, neuLaden);
        else
            neuLaden();
        return true;
    }
    case MsgButton::Nein:
        aenderungenVergessen(umfang);
        return true;
    default:
        return false;
    }
}

void TravoGsgkMainForm::reject()
{
    if (bereit() && !aenderungenSichern(Umfang::Gewaesser))
        return;
    QDialog::reject();
}

void TravoGsgkMainForm::AbschnittParameterMerken()
{
    m_gemerktesLabel = aktuelleGewNr() + QLatin1Char(' ') + aktuellerGewName() + QLatin1Char(' ') + QString::number(abschnittVon())
                       + QStringLiteral(" - ") + QString::number(abschnittBis());
    m_gemerkteId = aktuelleAbschnittId();
}

void TravoGsgkMainForm::AbschnittParameterEinfuegen()
{
    if (m_gemerkteId == 0 || m_gemerkteId == aktuelleAbschnittId()) {
        Messages::error(QStringLiteral("Kein Abschnitt gemerkt..."));
        return;
    }
    if (!Messages::question(QStringLiteral("Kopiere von ") + m_gemerktesLabel + QStringLiteral("\n\r") + QStringLiteral("nach ")
                            + GewNrAbschnLabel->text()))
        return;
    const int quelle = m_gemerkteId;
    const int ziel = aktuelleAbschnittId();
    const Schreibausgang ausgang =
        mitStandPruefung([&](GeladeneVersion v) { return m_dm.AbschnittWerteKopieren(quelle, ziel, v); }, abschnittVersion(),
                         QStringLiteral("Wollen Sie dessen Werte trotzdem durch die kopierten ersetzen?"));
    if (ausgang == Schreibausgang::Fehler)
        fehlerZeigen(QStringLiteral("Die Parameter konnten nicht kopiert werden."), m_dm.letzterFehler());
    // Load what is stored now, then store it with its new results.
    AbschnittLaden();
    if (ausgang == Schreibausgang::Geschrieben)
        btnSpeichernClick();
}

int TravoGsgkMainForm::AbschnittKlonen(bool fragen)
{
    if (aktuelleAbschnittId() == 0)
        return -1;
    if (fragen && !Messages::question(QStringLiteral("Klonen von ") + GewNrAbschnLabel->text() + QStringLiteral("?")))
        return -1;
    const int quelle = aktuelleAbschnittId();
    m_gemerkteId = quelle;
    // The source's pending entries first, so the copy carries them; a
    // colleague's save of the source meanwhile is asked about, as on saving.
    if (!speichern()) {
        m_nav->listenNeuLaden(quelle);
        return -1;
    }
    const int neu = m_dm.AbschnittKlonen(quelle);
    if (neu < 0) {
        fehlerZeigen(QStringLiteral("Der Abschnitt konnte nicht geklont werden."), m_dm.letzterFehler());
        return -1;
    }
    // The water body is shown anew from its first section.
    m_nav->listenNeuLaden(0);
    return neu;
}

int TravoGsgkMainForm::AlleAbschnitteNeuRechnen()
{
    if (!NeuberechnungsLauf::bestaetigt(aktuelleGewNr(), aktuellerGewName(), m_nav->abschnittModel()->rowCount()))
        return 0;
    // The run reads the stored sections: pending entries are saved first.
    if (!aenderungenSichern(Umfang::Gewaesser))
        return 0;
    if (m_nav->abschnittModel()->rowCount() == 0)
        return 0;
    NeuberechnungsLauf lauf(m_dm, this);
    lauf.ausfuehren(aktuelleGewNr(), gewaehlterArchivSchluessel());
    QStringList nachher;
    {
        // Back to the first section, as after choosing the water body. After a
        // lost connection this fails too; its boxes would only repeat the cause.
        FehlerSammler sammler;
        m_nav->listenNeuLaden(0);
        nachher = sammler.fehler();
    }
    lauf.ergebnisMelden(nachher);
    statusMeldung(lauf.statusText(), 10000);
    return lauf.gespeichert();
}
