/*
 * Builds and drives the workbench window. The constructor loads the value catalogues, creates the
 * evaluation, the list navigation and the command, editing, archive and menu helpers, then builds
 * the tabs, grids, buttons and status bar and connects the navigation's signals. Those signals
 * decide what is shown: a change of water body refreshes the overview, photos, status line and
 * supplement sheet, and a change of section sets the title and calls AbschnittLaden, which reads
 * the section's values into the evaluation. The order of construction matters, because each step
 * uses objects that earlier steps created.
 */
#include "core/workbench/gsk_mainform.h"

#include "core/assessment/gsk_scale.h"
#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/platform/schriften.h"
#include "core/store/ravodb_datamodule.h"
#include "core/workbench/abschnittergaenzung.h"
#include "core/workbench/benutzerlayout.h"
#include "core/workbench/ergaenzungsblatt.h"
#include "core/workbench/ergebnisfaerbung.h"
#include "core/workbench/fotoseite.h"
#include "core/workbench/gewaesserseite.h"
#include "core/workbench/hauptfensteraktionen.h"
#include "core/workbench/hauptfensterbefehle.h"
#include "core/workbench/knopfleiste.h"
#include "core/workbench/kopfleiste.h"
#include "core/workbench/listennavigation.h"
#include "core/workbench/parameterseite.h"
#include "core/workbench/statusleiste.h"
#include "core/workbench/wertgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Tab captions indexed by main parameter number 1 to 6; index 0 is an unused filler, so
// kHpNamen[hp] needs no offset.
const char *const kHpNamen[] = {"", "1 - Laufentwicklung", "2 - Längsprofil", "3 - Querprofil", "4 - Sohlenstruktur",
                                "5 - Uferstruktur", "6 - Gewässerumfeld"};
// Order in which the main-parameter pages are added as tabs: page 4 comes before page 3, so a
// tab's position is not its parameter number minus one, and code that needs a page's tab searches
// for it instead of computing the index.
const int kTabReihenfolge[] = {1, 2, 4, 3, 5, 6};

// Type numbers of the grids on the page of main parameter hp; each is hp × 100 plus a list number
// (331 lies on page 3), which ZuBefundGehen relies on when it divides by 100. Any hp outside 1 to
// 6 yields an empty list.
std::vector<int> tabListen(int hp)
{
    switch (hp) {
    case 1: return {110, 120, 130, 140, 131, 141};
    case 2: return {210, 220, 230, 240, 241, 250, 251, 260};
    case 3: return {310, 320, 321, 330, 331, 340, 350};
    case 4: return {410, 420, 430, 440, 441};
    case 5: return {510, 520, 530, 531};
    case 6: return {610, 620, 630};
    default: return {};
    }
}

// Stores the help context number as the widget's dynamic property "helpContext".
void hilfeKontext(QWidget *w, int kontext)
{
    w->setProperty("helpContext", kontext);
}

// Formats a timestamp field as day.month.year hours:minutes; a null or non-date value gives an
// empty string, so the status line then shows only the user name and a trailing blank.
QString datumZeit(const QVariant &v)
{
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

} // namespace

// Throws std::runtime_error, carrying the data module's message, when the catalogues cannot be
// loaded, so no window exists without its value lists.
TravoGsgkMainForm::TravoGsgkMainForm(TRAVODB_DataModule &dm, const Optionen &optionen, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_optionen(optionen)
{
    setObjectName(QStringLiteral("ravoGsgkMainForm"));
    SchriftenEinrichten();
    // The window's positions and widths were designed for this font.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    hilfeKontext(this, 5);
    // The dialog gets minimize, maximize, close and context-help buttons, so it behaves like a
    // top-level window instead of a plain dialog.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    Hilfe::einrichten(this, 5);
    // 1. caption
    setWindowTitle(QStringLiteral("Strukturgütekartierung * "));

    // 8. the 33 value lists (before the widgets that show them)
    Ergebnis<std::vector<typGsgkTypKatalog>> kataloge = m_dm.AlleKatalogeLaden();
    // Without its catalogue the window cannot show a section: strgdlg reports it.
    if (!kataloge)
        throw std::runtime_error(kataloge.text().toStdString());
    // The evaluation must exist before oberflaecheAufbauen, whose parameter pages are built on it.
    m_auswertung = std::make_unique<AbschnittAuswertung>(*kataloge);
    // Owned by the window as its Qt child, unlike the helpers below, which are held in unique_ptr
    // members.
    m_nav = new ListenNavigation(m_dm, this);
    m_befehle = std::make_unique<HauptfensterBefehle>(*this);
    m_bearbeitung = std::make_unique<HauptfensterBearbeitung>(*this);
    m_archiv = std::make_unique<HauptfensterArchiv>(*this);
    // Editing comes from the options; archive administration from the case-insensitive user-name
    // match in istArchivVerwalter.
    HauptfensterAktionen::Rechte rechte;
    rechte.bearbeitbar = m_optionen.bearbeitbar;
    rechte.archivVerwalter = istArchivVerwalter();
    // Created after m_befehle, which it is given, and before oberflaecheAufbauen, which asks it
    // for the menu bar.
    m_aktionen = new HauptfensterAktionen(*this, *m_befehle, rechte);

    oberflaecheAufbauen();
    // The colouring is created only after the views exist, and is then registered as the
    // evaluation's observer; the destructor unregisters it again.
    m_faerbung = std::make_unique<ErgebnisFaerbung>(*this);
    m_auswertung->setObserver(m_faerbung.get());
    // Connected before the first archive and water-body loads, so the signals those loads emit
    // already reach the views.
    navigationVerbinden();

    // 2. archive selector
    ArchivListeNeuLaden();
    // 4. the user's own layout of grids and columns
    {
        // Every widget whose layout the user may change: the three list grids, the photo grid,
        // each parameter grid listed by listenTypen, and the water-body page itself.
        GewaesserSeite *seite = m_gewaesserSeite;
        QList<QWidget *> editierbar{seite->gewaesserGrid(), seite->uebersichtGrid(), seite->abschnittGrid(), m_fotoSeite->FotoGrid};
        for (int typ : AbschnittAuswertung::listenTypen())
            editierbar << m_grids.at(typ);
        editierbar << seite;
        m_benutzerLayout = std::make_unique<BenutzerLayout>(this, editierbar, seite->gewaesserGrid(), seite->abschnittGrid());
        m_aktionen->setBenutzerLayout(m_benutzerLayout.get());
        // A non-empty result is shown in the status bar for 15 seconds.
        const QString meldung = m_benutzerLayout->anwenden();
        if (!meldung.isEmpty())
            statusMeldung(meldung, 15000);
    }
    // 5. state
    PageControl1->setCurrentIndex(0);
    // 10. ready; opening the water-body list shows the first water body
    m_nav->setBereit(true);
    GewaesserNeuLaden();
}

TravoGsgkMainForm::~TravoGsgkMainForm()
{
    // Cleared first, so the evaluation no longer calls into the colouring object, which is
    // destroyed with the members.
    m_auswertung->setObserver(nullptr);
    // The views go first: the models and value lists they show outlive them.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

// ---------------------------------------------------------------- layout

QLabel *TravoGsgkMainForm::panel(const QString &name) const
{
    return m_faerbung->panel(name);
}

QAction *TravoGsgkMainForm::aktion(AktionId id) const
{
    return m_aktionen->aktion(id);
}

QAction *TravoGsgkMainForm::aktion(const QString &caption) const
{
    return m_aktionen->aktion(caption);
}

// Builds the menu bar, the header with the archive selector, the tab pages, the button row and the
// status bar, then hands the list views to the navigation and sizes the window.
void TravoGsgkMainForm::oberflaecheAufbauen()
{
    auto *haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(4, 0, 4, 0);
    haupt->setSpacing(3);
    haupt->setMenuBar(m_aktionen->menueLeisteAufbauen());

    auto *kopf = new KopfLeiste(this);
    GewNrAbschnLabel = kopf->GewNrAbschnLabel;
    QComboBox *archive = kopf->DBlookupCbBoxUSEDHISTKEYS;
    // Choosing another archive first asks about unsaved entries; on Abbrechen or a failed save the
    // selector goes back to the current archive with its signals blocked, so the reset triggers no
    // further handler. Re-choosing the same index skips the question.
    connect(archive, qOverload<int>(&QComboBox::activated), this, [this, archive](int index) {
        if (index != m_nav->archivIndex() && !aenderungenSichern(Umfang::Gewaesser, true)) {
            QSignalBlocker b(archive);
            archive->setCurrentIndex(m_nav->archivIndex());
            return;
        }
        m_nav->archivIndexSetzen(index);
        GewaesserWechsel();
    });
    haupt->addWidget(kopf);

    // Group box with the pages and the buttons.
    auto *gruppe = new QGroupBox(this);
    auto *gruppenLayout = new QVBoxLayout(gruppe);
    gruppenLayout->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new QTabWidget(gruppe);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    hilfeKontext(PageControl1, 600);
    // The page calls these before it leaves a water body or a section, and a false result stops
    // the move; passing true makes aenderungenSichern defer the list refresh until the row change
    // is done.
    GewaesserSeite::Waechter waechter;
    waechter.gewaesserVerlassen = [this] { return aenderungenSichern(Umfang::Gewaesser, true); };
    waechter.abschnittVerlassen = [this] { return aenderungenSichern(Umfang::Abschnitt, true); };
    m_gewaesserSeite = new GewaesserSeite(*m_nav, m_optionen.bearbeitbar, waechter);
    PageControl1->addTab(m_gewaesserSeite, QStringLiteral("Gewässer"));
    for (int hp : kTabReihenfolge) {
        auto *seite = new ParameterSeite(hp, tabListen(hp), *m_auswertung);
        // Collects each page's grids by type number; no type number appears on two pages, so none
        // is lost to a duplicate key.
        m_grids.insert(seite->grids().begin(), seite->grids().end());
        PageControl1->addTab(seite, QString::fromUtf8(kHpNamen[hp]));
    }
    m_fotoSeite = new FotoSeite(m_dm, gruppe);
    m_fotoSeite->setBearbeitbar(m_optionen.bearbeitbar);
    PageControl1->addTab(m_fotoSeite, QStringLiteral("Fotos"));
    m_ergaenzungsBlatt = new ErgaenzungsBlatt(m_optionen.bearbeitbar);
    PageControl1->addTab(m_ergaenzungsBlatt, QStringLiteral("Ergänzungsblatt"));
    gruppenLayout->addWidget(PageControl1, 1);

    auto *knoepfe = new KnopfLeiste(gruppe);
    connect(knoepfe->btnBerechnen, &QPushButton::clicked, this, &TravoGsgkMainForm::btnBerechnenClick);
    // Report and discard are always available; saving only with editing rights.
    knoepfe->btnHTML->setEnabled(true);
    connect(knoepfe->btnHTML, &QPushButton::clicked, this, [this] { btnHTMLClick(); });
    knoepfe->btnSpeichern->setEnabled(m_optionen.bearbeitbar);
    knoepfe->btnVerwerfen->setEnabled(true);
    connect(knoepfe->btnSpeichern, &QPushButton::clicked, this, [this] { btnSpeichernClick(); });
    connect(knoepfe->btnVerwerfen, &QPushButton::clicked, this, [this] { btnVerwerfenClick(); });
    gruppenLayout->addWidget(knoepfe);
    haupt->addWidget(gruppe, 1);

    m_statusLeiste = new StatusLeiste(m_dm.DatabaseName, m_optionen.bearbeitbar, this);
    m_statusLeiste->setObjectName(QStringLiteral("StatusBar1"));
    haupt->addWidget(m_statusLeiste);

    // Each parameter grid follows the editing right; in read-only mode its cells cannot be
    // changed.
    for (auto &[typ, grid] : m_grids)
        grid->setBearbeitbar(m_optionen.bearbeitbar);
    QTableView *gewaesser = m_gewaesserSeite->gewaesserGrid();
    QTableView *abschnitte = m_gewaesserSeite->abschnittGrid();
    // From here the navigation drives these three views and the archive selector.
    m_nav->ansichtenSetzen(gewaesser, m_gewaesserSeite->uebersichtGrid(), abschnitte, archive);
    m_aktionen->kontextMenuesAufbauen(gewaesser, abschnitte, m_gewaesserSeite->uebersichtGrid());
    // Double-click editing of water bodies and sections exists only with editing rights.
    if (m_optionen.bearbeitbar) {
        connect(gewaesser, &QTableView::doubleClicked, this, [this] { m_bearbeitung->GewaesserBearbeiten(); });
        connect(abschnitte, &QTableView::doubleClicked, this, [this] { m_bearbeitung->AbschnittBearbeiten(); });
    }

    // Default size 1180 × 860, shrunk to fit the primary screen's free area and centred on it;
    // without a screen the default size stays and the position is not set.
    resize(1180, 860);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect frei = screen->availableGeometry();
        resize(std::min(width(), frei.width()), std::min(height(), frei.height()));
        move(frei.center() - rect().center());
    }
}

// Empty after abschnittGeleert has cleared the label.
QString TravoGsgkMainForm::abschnittTitel() const
{
    return GewNrAbschnLabel->text();
}

void TravoGsgkMainForm::statusMeldung(const QString &text, int millisekunden)
{
    m_statusLeiste->meldung(text, millisekunden);
}

// Compares the user name with each administrator name in upper case, so "sysdba" matches "SYSDBA";
// an empty list gives false.
bool TravoGsgkMainForm::istArchivVerwalter() const
{
    for (const QString &name : m_optionen.archivVerwalter)
        if (m_optionen.benutzer.toUpper() == name.toUpper())
            return true;
    return false;
}

// ---------------------------------------------------------------- behaviour

bool TravoGsgkMainForm::bereit() const
{
    return m_nav->bereit();
}

const QString &TravoGsgkMainForm::aktuelleGewNr() const
{
    return m_nav->gewNr();
}

const QString &TravoGsgkMainForm::aktuellerGewName() const
{
    return m_nav->gewName();
}

int TravoGsgkMainForm::aktuelleAbschnittId() const
{
    return m_nav->abschnittId();
}

int TravoGsgkMainForm::abschnittVon() const
{
    return m_nav->abschnittVon();
}

int TravoGsgkMainForm::abschnittBis() const
{
    return m_nav->abschnittBis();
}

void TravoGsgkMainForm::GewaesserNeuLaden(const QString &gewNr)
{
    m_nav->GewaesserNeuLaden(gewNr);
}

void TravoGsgkMainForm::GewaesserWechsel()
{
    m_nav->GewaesserWechsel();
}

// What the window shows follows the lists' moves.
void TravoGsgkMainForm::navigationVerbinden()
{
    // Reapplies the column layout after each read of the water-body list; the null check covers
    // the reads during construction that come before m_benutzerLayout exists.
    connect(m_nav, &ListenNavigation::gewaesserGelesen, this, [this] {
        if (m_benutzerLayout)
            m_benutzerLayout->spaltenAnwenden();
    });
    connect(m_nav, &ListenNavigation::gewaesserListeLeer, this, &TravoGsgkMainForm::statusZeileFuellen);
    // A new water body: its overview, the photo page limited to its stations VONSTATION to
    // BISSTATION, then its status line and supplement sheet.
    connect(m_nav, &ListenNavigation::gewaesserGewechselt, this, [this] {
        m_gewaesserSeite->uebersichtZeigen();
        const Tabelle &g = m_nav->gewaesserModel()->dataSet();
        m_fotoSeite->setGewaesser(aktuelleGewNr(), g.fieldInt(QStringLiteral("VONSTATION")), g.fieldInt(QStringLiteral("BISSTATION")));
        gewaesserZeileZeigen();
    });
    connect(m_nav, &ListenNavigation::abschnittListeGelesen, this, [this](const Tabelle &abschnitte, const Tabelle &uebersicht) {
        m_aktionen->listenGelesen(aktuelleGewNr(), gewaehlterArchivSchluessel(), abschnitte, uebersicht);
    });
    // No section is current: the title and the supplement header are cleared, and the evaluation
    // gets id 0 and empty lists, so no values of the previous section stay on screen.
    connect(m_nav, &ListenNavigation::abschnittGeleert, this, [this] {
        GewNrAbschnLabel->clear();
        m_gewaesserSeite->abschnittErgaenzung().setKopf(QString());
        m_auswertung->AbschnittLaden(0, {});
    });
    // With an empty section list the photo page gets the range 0 to 0 before the photos are
    // queried.
    connect(m_nav, &ListenNavigation::abschnittListeGesetzt, this, [this] {
        const bool leer = m_nav->abschnittModel()->rowCount() == 0;
        m_fotoSeite->setAbschnitt(leer ? 0 : abschnittVon(), leer ? 0 : abschnittBis());
        m_fotoSeite->FotosAbfragen();
    });
    // abschnittZeigen fills the section's supplement before it is taken as the loaded state, so
    // later comparisons in abschnittGeaendert start from it. The title becomes, for example, "123
    // Bach Abschnitt 1200 - 1500"; the values are loaded last.
    connect(m_nav, &ListenNavigation::abschnittGewechselt, this, [this] {
        m_fotoSeite->setAbschnitt(abschnittVon(), abschnittBis());
        m_gewaesserSeite->abschnittZeigen(m_nav->abschnittModel()->dataSet());
        m_geladen.abschnitt = m_gewaesserSeite->abschnittErgaenzung().ergaenzung();
        const QString label = aktuelleGewNr() + QLatin1Char(' ') + aktuellerGewName() + QStringLiteral(" Abschnitt ")
                              + QString::number(abschnittVon()) + QStringLiteral(" - ") + QString::number(abschnittBis());
        GewNrAbschnLabel->setText(label);
        m_gewaesserSeite->abschnittErgaenzung().setKopf(label);
        AbschnittLaden();
    });
}

// Shows who created and who last edited the current water body, each with its timestamp.
void TravoGsgkMainForm::statusZeileFuellen()
{
    const Tabelle &g = m_nav->gewaesserModel()->dataSet();
    m_statusLeiste->gewaesserZeigen(
        aktuelleGewNr(), g.fieldString(QStringLiteral("ANGELEGT")) + QLatin1Char(' ') + datumZeit(g.field(QStringLiteral("ANGELEGTAM"))),
        g.fieldString(QStringLiteral("BEARBEITET")) + QLatin1Char(' ') + datumZeit(g.field(QStringLiteral("BEARBEITETAM"))));
}

// Also records the sheet as shown as the loaded state, which ergaenzungsblattGeaendert compares
// against.
void TravoGsgkMainForm::gewaesserZeileZeigen()
{
    const Tabelle &g = m_nav->gewaesserModel()->dataSet();
    statusZeileFuellen();
    m_ergaenzungsBlatt->anzeigen({g.fieldString(QStringLiteral("ERGAENZALLG")), g.fieldString(QStringLiteral("ERGAENZPOT")),
                                  g.fieldInt(QStringLiteral("POTENTIAL"))});
    m_geladen.gewaesser = m_ergaenzungsBlatt->ergaenzung();
}

// On a failed read m_abschnittGeladen is false and the version -1; speichern then refuses to save,
// so empty lists cannot overwrite the stored section. The evaluation is still loaded, with no
// rows, so stale values disappear.
void TravoGsgkMainForm::AbschnittLaden()
{
    Ergebnis<AbschnittWerte> werte = m_dm.AbschnittWerteLesen(aktuelleAbschnittId());
    m_abschnittGeladen = werte.ok();
    m_abschnittVersion = werte ? werte->version : -1;
    // Empty lists must never be saved over the stored section.
    if (!werte)
        Messages::error(QStringLiteral("Der Abschnitt konnte nicht geladen werden.\r") + werte.text());
    m_auswertung->AbschnittLaden(aktuelleAbschnittId(), werte ? werte->zeilen : std::vector<typGsgkSulgGelesen>());
}

// Recalculates the whole section from the 33 lists.
void TravoGsgkMainForm::btnBerechnenClick()
{
    // A pending entry in a grid counts.
    for (auto &[typ, grid] : m_grids)
        grid->liste()->verlassen();
    m_auswertung->GesamtAuswerten();
}

// The read-only explanation appears once per window, on the first show.
void TravoGsgkMainForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_optionen.bearbeitbar && !m_lesemodusErklaert) {
        m_lesemodusErklaert = true;
        // After the window is on screen, so the box has it as its parent.
        QTimer::singleShot(0, this, [this] { lesemodusErklaeren(); });
    }
}

// Explains the read-only mode and names the grant command with the user's upper-case name, or a
// placeholder when no name is known.
void TravoGsgkMainForm::lesemodusErklaeren()
{
    // As the server knows the user: his name in upper case.
    const QString benutzer = m_optionen.benutzer.toUpper();
    const QString name = benutzer.isEmpty() ? QStringLiteral("Ihr Benutzer") : QStringLiteral("Der Benutzer ") + benutzer;
    Messages::information(name + QStringLiteral(" hat in dieser Datenbank kein Bearbeitungsrecht (W_GEWRECHTE).\r"
                                                "Die Strukturgütekartierung ist deshalb nur zum Lesen geöffnet: Eingaben, "
                                                "Speichern, Anlegen, Löschen und Archivieren sind gesperrt.\r\r"
                                                "Das Recht vergibt der Verwalter der Datenbank (wer sie angelegt hat oder SYSDBA) "
                                                "mit \"fluvdb grant <Datenbank> ")
                          + (benutzer.isEmpty() ? QStringLiteral("<Benutzer>") : benutzer)
                          + QStringLiteral("\"."));
}

// Every other key goes to the default dialog handling.
void TravoGsgkMainForm::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the workbench by accident.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
