/*
 * Shows the findings of a check run in a window of their own. pruefen runs Pruefung on the data
 * module and hands the result to setErgebnis, which can also be called directly with a ready
 * result. setErgebnis keeps the findings in m_befunde and fills one table row per finding in the
 * same order, so a row number indexes m_befunde when a double-click emits befundGewaehlt. The
 * plain title text is kept apart from the label's rich text for the workbook export, which is
 * enabled only while there are findings.
 */
#include "core/workbench/pruefungsfenster.h"

#include "core/workbench/arbeitsmappe.h"

#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"
#include "core/pruefung/pruefexport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

namespace {

// The same number goes into the window's helpContext property and to Hilfe::einrichten.
constexpr int kHilfeKontext = 3100;

} // namespace

// Qt::Window makes the widget a window of its own even when it has a parent. The header labels
// below must stay in the order of the Spalte enum, because cells are placed by those values.
PruefungsFenster::PruefungsFenster(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Prüfung"));
    resize(900, 480);
    setProperty("helpContext", kHilfeKontext);
    Hilfe::einrichten(this, kHilfeKontext);
    m_titel = new QLabel(this);
    m_titel->setWordWrap(true);
    m_tabelle = new QTableWidget(0, SpaltenAnzahl, this);
    m_tabelle->setHorizontalHeaderLabels({QStringLiteral("Gewässer"), QStringLiteral("von"),
                                          QStringLiteral("bis"), QStringLiteral("Parameter"), QStringLiteral("Art"),
                                          QStringLiteral("Befund")});
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabelle->verticalHeader()->hide();
    m_tabelle->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_tabelle->horizontalHeader()->setStretchLastSection(true);
    m_tabelle->setWordWrap(false);
    // Rows are filled in m_befunde order, so the clicked row number is the finding's index; a row
    // outside the vector is ignored.
    connect(m_tabelle, &QTableWidget::cellDoubleClicked, this, [this](int zeile, int) {
        if (zeile < 0 || zeile >= int(m_befunde.size()))
            return;
        const Befund &b = m_befunde[size_t(zeile)];
        Q_EMIT befundGewaehlt(b.gewNr, b.abschnittId, b.zielTypId());
    });

    m_export = new QPushButton(QStringLiteral("nach Excel exportieren"), this);
    connect(m_export, &QPushButton::clicked, this, &PruefungsFenster::exportierenUndOeffnen);
    auto *schliessen = new QPushButton(QStringLiteral("schließen"), this);
    connect(schliessen, &QPushButton::clicked, this, &QWidget::close);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addWidget(m_export);
    knoepfe->addStretch();
    knoepfe->addWidget(schliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titel);
    layout->addWidget(m_tabelle, 1);
    layout->addLayout(knoepfe);
}

bool PruefungsFenster::pruefen(TRAVODB_DataModule &dm, const PruefOptionen &optionen)
{
    // The wait cursor is restored before any error box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Ergebnis<PruefErgebnis> e = Pruefung(dm).pruefen(optionen);
    QApplication::restoreOverrideCursor();
    if (!e) {
        Messages::error(QStringLiteral("Die Prüfung ist fehlgeschlagen: ") + e.text());
        return false;
    }
    // Example: an empty gewNr with histKey 4 gives "Prüfung aller Gewässer, Archiv 4"; any
    // negative histKey means current data.
    QString titel = optionen.gewNr.isEmpty() ? QStringLiteral("Prüfung aller Gewässer")
                                             : QStringLiteral("Prüfung des Gewässers ") + optionen.gewNr;
    titel += optionen.histKey < 0 ? QStringLiteral(", aktuelle Daten") : QStringLiteral(", Archiv %1").arg(optionen.histKey);
    setErgebnis(*e, titel);
    return true;
}

QString PruefungsFenster::zusammenfassung() const
{
    return m_titel->text();
}

void PruefungsFenster::setErgebnis(const PruefErgebnis &ergebnis, const QString &titel)
{
    m_befunde = ergebnis.befunde;
    m_titelText = titel;
    // The count per finding kind is kept in a std::map, so the kinds are listed in ascending enum
    // order. Example: two findings of kind 1 and one of kind 3 give "3 Befunde: 2 × …, 1 × …",
    // each with its kind's text.
    std::map<int, int> anzahl;
    for (const Befund &b : m_befunde)
        ++anzahl[int(b.art)];
    QStringList arten;
    for (const auto &[art, n] : anzahl)
        arten << QStringLiteral("%1 × %2").arg(n).arg(befundArtText(BefundArt(art)));
    // The title is escaped because the label shows it as rich text inside the bold markup.
    m_titel->setText(QStringLiteral("<b>%1</b><br>%2 Abschnitte geprüft, %3")
                         .arg(titel.toHtmlEscaped())
                         .arg(ergebnis.abschnitte)
                         .arg(m_befunde.empty() ? QStringLiteral("keine Befunde.")
                                                : QStringLiteral("%1 Befunde: %2").arg(m_befunde.size()).arg(arten.join(QStringLiteral(", ")))));

    m_tabelle->setRowCount(int(m_befunde.size()));
    for (int r = 0; r < int(m_befunde.size()); ++r) {
        const Befund &b = m_befunde[size_t(r)];
        // Every cell carries its own text as tooltip, so text cut off by the column widths stays
        // readable.
        const auto setzen = [&](int spalte, const QString &text, bool zahl = false) {
            auto *item = new QTableWidgetItem(text);
            if (zahl)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(text);
            m_tabelle->setItem(r, spalte, item);
        };
        setzen(SpGewaesser, b.gewNr);
        setzen(SpVon, QString::number(b.von), true);
        setzen(SpBis, QString::number(b.bis), true);
        setzen(SpParameter, b.parameter);
        setzen(SpArt, befundArtText(b.art));
        setzen(SpBefund, b.text);
    }
    // Columns fit their contents, but the parameter column is capped at 220 pixels; the last
    // column stretches over what is left.
    m_tabelle->resizeColumnsToContents();
    m_tabelle->setColumnWidth(SpParameter, std::min(m_tabelle->columnWidth(SpParameter), 220));
    m_export->setEnabled(!m_befunde.empty());
}

// Writes the plain title m_titelText with the findings; the writer's error text is shown
// unchanged.
bool PruefungsFenster::exportieren(const QString &datei)
{
    QString fehler;
    if (!BefundeArbeitsmappeSchreiben(datei, m_titelText, m_befunde, &fehler)) {
        Messages::error(fehler);
        return false;
    }
    return true;
}

void PruefungsFenster::exportierenUndOeffnen()
{
    // The workbook gets the base name "Pruefung" and is written through exportieren, which reports
    // write errors itself.
    ArbeitsmappeZeigen(this, QStringLiteral("Pruefung"), [this](const QString &datei) { return exportieren(datei); });
}
