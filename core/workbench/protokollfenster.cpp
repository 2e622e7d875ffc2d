/*
 * Shows the change log in a separate window, one row per entry. oeffnen creates a top-level window
 * that deletes itself on close, and shows it only when the first laden succeeds. laden builds a
 * filter from the water-body checkbox and the start date, checks that the log exists, and reads at
 * most kHoechstens entries into the table. Every change of a filter control calls laden again.
 */
#include "core/workbench/protokollfenster.h"

#include "core/platform/messageservice.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The log stores numbers as the database writes them ("3.6667"); the window
// shows them as every other number of the program ("3,6667").
QString aenderungText(const QString &eintrag)
{
    // Matches only a whole value with a decimal point, so integers and text stay as they are.
    static const QRegularExpression zahl(QStringLiteral("^-?\\d+\\.\\d+$"));
    // Entries without ": " are returned unchanged.
    const qsizetype doppelpunkt = eintrag.indexOf(QStringLiteral(": "));
    if (doppelpunkt < 0)
        return eintrag;
    QStringList werte = eintrag.mid(doppelpunkt + 2).split(QStringLiteral(" → "));
    // Only an entry with exactly two values is reformatted: "Länge: 12.5 → 13.25" becomes "Länge:
    // 12,5 → 13,25" in a German locale.
    if (werte.size() != 2)
        return eintrag;
    const QString komma = QLocale().decimalPoint();
    for (QString &w : werte)
        if (zahl.match(w).hasMatch())
            w.replace(QLatin1Char('.'), komma);
    return eintrag.left(doppelpunkt + 2) + werte.join(QStringLiteral(" → "));
}

} // namespace

ProtokollFenster::ProtokollFenster(TRAVODB_DataModule &dm, const QString &gewNr, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_gewNr(gewNr), m_nurGewaesser(new QCheckBox(this)), m_seit(new QDateEdit(this)),
      m_anzahl(new QLabel(this)), m_tabelle(new QTableWidget(0, SpaltenAnzahl, this))
{
    setWindowTitle(QStringLiteral("Änderungsprotokoll"));
    m_nurGewaesser->setText(gewNr.isEmpty() ? QStringLiteral("nur das gewählte Gewässer")
                                            : QStringLiteral("nur Gewässer %1").arg(gewNr));
    // Without a water body the checkbox is unchecked and disabled, so the filter never gets a
    // gewNr.
    m_nurGewaesser->setChecked(!gewNr.isEmpty());
    m_nurGewaesser->setEnabled(!gewNr.isEmpty());
    m_seit->setCalendarPopup(true);
    m_seit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The start date defaults to 30 days before today.
    m_seit->setDate(QDate::currentDate().addDays(-30));
    auto *aktualisieren = new QPushButton(QStringLiteral("Aktualisieren"), this);

    m_tabelle->setHorizontalHeaderLabels({QStringLiteral("Zeit"), QStringLiteral("Benutzer"), QStringLiteral("Tabelle"),
                                          QStringLiteral("Aktion"), QStringLiteral("Schlüssel"), QStringLiteral("Gewässer"),
                                          QStringLiteral("Änderungen")});
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelle->verticalHeader()->setVisible(false);
    m_tabelle->horizontalHeader()->setStretchLastSection(true);
    m_tabelle->setWordWrap(true);

    auto *filter = new QHBoxLayout;
    filter->addWidget(m_nurGewaesser);
    filter->addSpacing(12);
    filter->addWidget(new QLabel(QStringLiteral("seit"), this));
    filter->addWidget(m_seit);
    filter->addWidget(aktualisieren);
    filter->addStretch();
    filter->addWidget(m_anzahl);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(m_tabelle);
    resize(900, 500);

    // When a reload fails, laden shows a message and returns before touching the table, so the old
    // rows stay visible.
    connect(aktualisieren, &QPushButton::clicked, this, [this] { laden(); });
    connect(m_nurGewaesser, &QCheckBox::toggled, this, [this] { laden(); });
    connect(m_seit, &QDateEdit::dateChanged, this, [this] { laden(); });
}

ProtokollFenster *ProtokollFenster::oeffnen(TRAVODB_DataModule &dm, const QString &gewNr, QWidget *parent)
{
    auto *fenster = new ProtokollFenster(dm, gewNr, parent);
    // The Window flag makes the widget its own top-level window despite having a parent.
    fenster->setWindowFlag(Qt::Window);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    // laden has already shown the reason, so a failure only frees the window and returns nullptr.
    if (!fenster->laden()) {
        delete fenster;
        return nullptr;
    }
    fenster->show();
    return fenster;
}

bool ProtokollFenster::laden()
{
    Protokoll::Filter filter;
    if (m_nurGewaesser->isChecked())
        filter.gewNr = m_gewNr;
    // The filter starts at the beginning of the chosen day.
    filter.seit = m_seit->date().startOfDay();
    filter.hoechstens = kHoechstens;
    const auto fehlgeschlagen = [](const Fehler &f) {
        Messages::error(QStringLiteral("Das Änderungsprotokoll kann nicht gelesen werden: ") + f.text);
        return false;
    };
    Protokoll protokoll(m_dm);
    const Ergebnis<bool> vorhanden = protokoll.vorhanden();
    // A false Ergebnis means the check itself failed, which is different from a log that is
    // missing.
    if (!vorhanden)
        return fehlgeschlagen(vorhanden.fehler());
    // A missing log is reported as information, not as an error.
    if (!*vorhanden) {
        Messages::information(QStringLiteral("Diese Datenbank führt noch kein Änderungsprotokoll. "
                                             "Der Datenbankverwalter richtet es mit \"fluvdb upgrade\" ein."));
        return false;
    }
    Ergebnis<std::vector<Protokoll::Eintrag>> eintraege = protokoll.lesen(filter);
    if (!eintraege)
        return fehlgeschlagen(eintraege.fehler());
    m_eintraege = std::move(eintraege).wert();
    m_tabelle->setRowCount(int(m_eintraege.size()));
    for (int r = 0; r < int(m_eintraege.size()); ++r) {
        const Protokoll::Eintrag &e = m_eintraege[size_t(r)];
        // The role is appended in parentheses when there is one.
        const QString benutzer = e.rolle.isEmpty() ? e.benutzer : QStringLiteral("%1 (%2)").arg(e.benutzer, e.rolle);
        QStringList aenderungen;
        for (const QString &a : e.aenderungen)
            aenderungen << aenderungText(a);
        const QString texte[SpaltenAnzahl] = {e.zeit.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), benutzer, e.tabelle,
                                              Protokoll::aktionText(e.aktion), e.schluessel, e.gewNr,
                                              aenderungen.join(QLatin1Char('\n'))};
        for (int c = 0; c < SpaltenAnzahl; ++c)
            m_tabelle->setItem(r, c, new QTableWidgetItem(texte[c]));
    }
    m_tabelle->resizeColumnsToContents();
    m_tabelle->resizeRowsToContents();
    // Reaching the limit means more entries may exist, so the label names the limit instead of the
    // count.
    m_anzahl->setText(m_eintraege.size() >= size_t(kHoechstens)
                          ? QStringLiteral("die neuesten %1 Einträge").arg(kHoechstens)
                          : QStringLiteral("%1 Einträge").arg(m_eintraege.size()));
    return true;
}
