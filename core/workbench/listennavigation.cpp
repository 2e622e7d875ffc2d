/*
 * Keeps the workbench's water-body, overview and section lists in step with one another and with
 * the archive selector. Tables come through the data module into three owned models, and the
 * grids' columns are set from them. A reload picks a row. When the grid already stands on that
 * row, the change method is called directly: GewaesserWechsel reads the sections, and
 * abschnittListenSetzen then picks a section the same way. m_bereit gates every change method.
 * m_syncGuard stops the overview from moving the section list back while AbschnittWechsel moves
 * the overview. Signals tell the window each stage.
 */
#include "core/workbench/listennavigation.h"

#include "core/platform/messageservice.h"
#include "core/workbench/datasetmodel.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

#include <algorithm>

namespace {

// Overview columns whose names start with COLUMN or CONSTANT, in any letter case, are treated as
// spacers: narrow, blank-titled and white.
bool istSeparatorSpalte(const QString &feld)
{
    return feld.startsWith(QLatin1String("COLUMN"), Qt::CaseInsensitive)
        || feld.startsWith(QLatin1String("CONSTANT"), Qt::CaseInsensitive);
}

} // namespace

// Only the water-body model gets titles and right-aligned number headers. ROWVERSION is hidden
// from display but stays in the data set, where gewaesserVersion reads it.
ListenNavigation::ListenNavigation(TRAVODB_DataModule &dm, QObject *parent) : QObject(parent), m_dm(dm)
{
    m_gewModel = new DataSetModel(this);
    m_gewModel->setHiddenFields({QStringLiteral("ROWVERSION")});
    m_gewModel->setTitle(QStringLiteral("GEWNR"), QStringLiteral("Nummer"));
    m_gewModel->setTitle(QStringLiteral("GEWNAME"), QStringLiteral("Name"));
    m_gewModel->setTitle(QStringLiteral("VONSTATION"), QStringLiteral("von Station"));
    m_gewModel->setTitle(QStringLiteral("BISSTATION"), QStringLiteral("bis Station"));
    m_gewModel->setTitle(QStringLiteral("LAENGE"), QStringLiteral("Länge"));
    for (const char *feld : {"VONSTATION", "BISSTATION", "LAENGE"})
        m_gewModel->setTitleAlignment(QString::fromLatin1(feld), Qt::AlignRight | Qt::AlignVCenter);
    m_uebersichtModel = new DataSetModel(this);
    m_abschnModel = new DataSetModel(this);
    // A result never computed reads as 0, as every evaluation takes it.
    m_abschnModel->setEmptyNumberAsZero(true);
    m_abschnModel->setHiddenFields({QStringLiteral("ROWVERSION")});
}

// The views are only stored, not owned. Every move and reload dereferences them, so this must run
// first.
void ListenNavigation::ansichtenSetzen(QTableView *gewaesser, QTableView *uebersicht, QTableView *abschnitte, QComboBox *archive)
{
    m_gewGrid = gewaesser;
    m_uebersichtGrid = uebersicht;
    m_abschnGrid = abschnitte;
    m_archivAuswahl = archive;
}

// None when no record is current or the list has no ROWVERSION column; otherwise the current
// record's value.
GeladeneVersion ListenNavigation::gewaesserVersion() const
{
    const Tabelle &g = m_gewModel->dataSet();
    if (g.recNo() < 0 || g.fieldIndex(QStringLiteral("ROWVERSION")) < 0)
        return std::nullopt;
    return g.fieldInt(QStringLiteral("ROWVERSION"));
}

// Selects column 0 of the row and scrolls to it.
void ListenNavigation::zeileSetzen(QTableView *view, int row)
{
    view->setCurrentIndex(view->model()->index(row, 0));
    view->scrollTo(view->currentIndex());
}

// The entry without a key holds a null QVariant; both null and invalid data give -1.
int ListenNavigation::gewaehlterArchivSchluessel() const
{
    const QVariant key = m_archivAuswahl->currentData();
    return key.isNull() || !key.isValid() ? -1 : key.toInt();
}

// The keyless entry is skipped, so only real archives are listed.
QList<QPair<int, QString>> ListenNavigation::archivVersionen() const
{
    QList<QPair<int, QString>> versionen;
    for (int i = 0; i < m_archivAuswahl->count(); ++i) {
        const QVariant key = m_archivAuswahl->itemData(i);
        if (key.isValid() && !key.isNull())
            versionen.append({key.toInt(), m_archivAuswahl->itemText(i)});
    }
    return versionen;
}

bool ListenNavigation::archivZeigen(int archiv)
{
    const int index = m_archivAuswahl->findData(archiv);
    if (index < 0)
        return false;
    // The index is stored before GewaesserWechsel, whose section read uses the key now chosen.
    m_archivAuswahl->setCurrentIndex(index);
    m_archivIndex = index;
    GewaesserWechsel();
    return true;
}

void ListenNavigation::ArchivListeNeuLaden()
{
    // Kept so the same archive can be chosen again after the rebuild.
    const QVariant vorher = m_archivAuswahl->currentData();
    // An unreadable list leaves the selector as it was.
    Ergebnis<Tabelle> archive = m_dm.ArchivSchluesselLesen();
    if (!archive)
        return;
    m_archivListe = std::move(archive).wert();
    // Blocked so that clearing and refilling emit no selection changes.
    QSignalBlocker blocker(m_archivAuswahl);
    m_archivAuswahl->clear();
    for (int r = 0; r < m_archivListe.recordCount(); ++r) {
        const QVariant key = m_archivListe.value(r, 0);
        // The key, two spaces, then the name: key 3 with name "Alt" gives "3  Alt". A null key
        // shows the name alone.
        const QString text = (key.isNull() ? QString() : key.toString() + QStringLiteral("  "))
                             + m_archivListe.value(r, 1).toString();
        m_archivAuswahl->addItem(text, key.isNull() ? QVariant() : key);
    }
    // The list ends on its last row; nothing is chosen until the user picks.
    m_archivListe.last();
    // The previous key when it is still listed; otherwise the keyless entry, which is what
    // findData on an empty QVariant finds.
    const int index = vorher.isValid() ? m_archivAuswahl->findData(vorher) : -1;
    m_archivAuswahl->setCurrentIndex(index >= 0 ? index : m_archivAuswahl->findData(QVariant()));
    m_archivIndex = m_archivAuswahl->currentIndex();
}

void ListenNavigation::GewaesserNeuLaden(const QString &gewNr)
{
    Ergebnis<Tabelle> liste = m_dm.GewaesserListeLesen();
    // On failure the old list and current water body stay.
    if (!liste) {
        Messages::error(liste.text());
        return;
    }
    m_gewModel->setDataSet(std::move(liste).wert());
    for (int c = 0; c < m_gewModel->columnCount(); ++c) {
        // Only columns in the width table are shown, matched in upper case; all others are hidden.
        const QString feld = m_gewModel->dataSet().columns().at(c).toUpper();
        static const QHash<QString, int> breiten{{QStringLiteral("GEWNR"), 225}, {QStringLiteral("GEWNAME"), 400},
                                                 {QStringLiteral("VONSTATION"), 78}, {QStringLiteral("BISSTATION"), 95},
                                                 {QStringLiteral("LAENGE"), 70}};
        m_gewGrid->setColumnHidden(c, !breiten.contains(feld));
        if (breiten.contains(feld))
            m_gewGrid->setColumnWidth(c, breiten.value(feld));
    }
    Q_EMIT gewaesserGelesen();
    // An empty list clears the water body and both section models; GewaesserWechsel is not run.
    if (m_gewModel->rowCount() == 0) {
        m_gewNr.clear();
        m_gewName.clear();
        m_abschnModel->setDataSet(Tabelle());
        m_uebersichtModel->setDataSet(Tabelle());
        abschnittLeeren();
        Q_EMIT gewaesserListeLeer();
        return;
    }
    // Row 0 when no number is given or the number is not found.
    int row = 0;
    if (!gewNr.isEmpty() && m_gewModel->dataSet().locate(QStringLiteral("GEWNR"), gewNr))
        row = m_gewModel->dataSet().recNo();
    // Setting the current index to the one already current signals no change, so the record is
    // moved and the change is run here.
    if (m_gewGrid->currentIndex().row() == row) {
        m_gewModel->dataSet().moveTo(row);
        GewaesserWechsel();
    } else {
        zeileSetzen(m_gewGrid, row);
    }
}

void ListenNavigation::GewaesserWechsel()
{
    // Ignored while not ready or while abschnittListenSetzen resets the models.
    if (!m_bereit)
        return;
    const Tabelle &g = m_gewModel->dataSet();
    m_gewNr = g.fieldString(QStringLiteral("GEWNR"));
    m_gewName = g.fieldString(QStringLiteral("GEWNAME"));
    Q_EMIT gewaesserGewechselt();
    // 0 asks for no particular section, so the first one is taken.
    AbschnittListeNeuLaden(0);
}

void ListenNavigation::AbschnittListeNeuLaden(int abschnittId)
{
    const int archiv = gewaehlterArchivSchluessel();
    Ergebnis<Tabelle> abschnittListe = m_dm.AbschnittListeLesen(m_gewNr, archiv);
    // The overview is read only after a good section read; otherwise the section error is passed
    // on, so one message covers both. A failed read still sets empty tables.
    Ergebnis<Tabelle> uebersichtListe = abschnittListe ? m_dm.UebersichtLesen(m_gewNr, archiv) : abschnittListe.fehler();
    if (!uebersichtListe)
        Messages::error(uebersichtListe.text());
    Tabelle abschnitte = abschnittListe.wertOder(Tabelle());
    Tabelle uebersicht = uebersichtListe.wertOder(Tabelle());
    Q_EMIT abschnittListeGelesen(abschnitte, uebersicht);
    abschnittListenSetzen(std::move(abschnitte), std::move(uebersicht), abschnittId);
}

void ListenNavigation::abschnittListenSetzen(Tabelle &&abschnitte, Tabelle &&uebersicht, int abschnittId)
{
    {
        // One reload of each grid; the section change runs once afterwards.
        const bool war = m_bereit;
        // Blocks AbschnittWechsel and UebersichtZeileWechsel while the models reset. The old value
        // is restored, not forced to true.
        m_bereit = false;
        m_abschnModel->setDataSet(std::move(abschnitte));
        m_uebersichtModel->setDataSet(std::move(uebersicht));
        uebersichtSpaltenSetzen();
        m_bereit = war;
    }
    // No section: the id falls to 0 and nothing is selected.
    if (m_abschnModel->rowCount() == 0) {
        abschnittLeeren();
        Q_EMIT abschnittListeGesetzt();
        return;
    }
    int zeile = 0;
    Tabelle &a = m_abschnModel->dataSet();
    if (abschnittId > 0 && a.locate(QStringLiteral("ID"), abschnittId))
        zeile = a.recNo();
    a.moveTo(zeile);
    // The range is set before abschnittListeGesetzt, but m_abschnittId changes only in
    // AbschnittWechsel.
    m_abschnittVon = a.fieldInt(QStringLiteral("VONSTATION"));
    m_abschnittBis = a.fieldInt(QStringLiteral("BISSTATION"));
    Q_EMIT abschnittListeGesetzt();
    // Same rule as for the water bodies: the grid would not signal a row it already has.
    if (m_abschnGrid->currentIndex().row() == zeile)
        AbschnittWechsel();
    else
        zeileSetzen(m_abschnGrid, zeile);
}

void ListenNavigation::uebersichtSpaltenSetzen()
{
    // The header font, and also the font the titles are measured with below.
    QFont titel7pt(QStringLiteral("Arial"));
    titel7pt.setPointSize(7);
    m_uebersichtGrid->horizontalHeader()->setFont(titel7pt);
    const QStringList felder = m_uebersichtModel->dataSet().columns();
    for (int c = 0; c < felder.size(); ++c) {
        const QString feld = felder[c];
        // The ID column is hidden; it is still used for lookups.
        m_uebersichtGrid->setColumnHidden(c, feld.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0);
        if (istSeparatorSpalte(feld)) {
            m_uebersichtGrid->setColumnWidth(c, 36);
            m_uebersichtModel->setTitle(feld, QStringLiteral(" "));
            m_uebersichtModel->setTitleBackground(feld, Qt::white);
        } else {
            // 42 pixels, unless the title needs more (MWRECHTS does in every font at 7 pt).
            const int titel = QFontMetrics(titel7pt).horizontalAdvance(m_uebersichtModel->headerData(c, Qt::Horizontal).toString()) + 6;
            m_uebersichtGrid->setColumnWidth(c, std::max(42, titel));
        }
    }
}

void ListenNavigation::abschnittLeeren()
{
    m_abschnittId = 0;
    Q_EMIT abschnittGeleert();
}

void ListenNavigation::AbschnittWechsel()
{
    if (!m_bereit)
        return;
    const Tabelle &a = m_abschnModel->dataSet();
    const int id = a.fieldInt(QStringLiteral("ID"));
    // UebersichtZeileWechsel ignores the overview's row changes while this flag is set, so moving
    // the overview does not move the sections back.
    m_syncGuard = true;
    if (m_uebersichtModel->dataSet().locate(QStringLiteral("ID"), id))
        zeileSetzen(m_uebersichtGrid, m_uebersichtModel->dataSet().recNo());
    m_syncGuard = false;
    m_abschnittVon = a.fieldInt(QStringLiteral("VONSTATION"));
    m_abschnittBis = a.fieldInt(QStringLiteral("BISSTATION"));
    m_abschnittId = id;
    Q_EMIT abschnittGewechselt();
}

void ListenNavigation::UebersichtZeileWechsel(int row)
{
    if (m_syncGuard || !m_bereit)
        return;
    // Maps the overview row to its section by ID. The grid moves only when the section is found
    // and is not already the current record.
    const int id = m_uebersichtModel->dataSet().value(row, QStringLiteral("ID")).toInt();
    Tabelle &a = m_abschnModel->dataSet();
    const int vorher = a.recNo();
    if (a.locate(QStringLiteral("ID"), id) && a.recNo() != vorher)
        zeileSetzen(m_abschnGrid, a.recNo());
}

bool ListenNavigation::abschnittWaehlen(int abschnittId)
{
    Tabelle &a = m_abschnModel->dataSet();
    // locate also moves the record, so recNo is the section's row whether or not the grid must
    // follow.
    if (!a.locate(QStringLiteral("ID"), abschnittId))
        return false;
    if (m_abschnGrid->currentIndex().row() != a.recNo())
        zeileSetzen(m_abschnGrid, a.recNo());
    return true;
}

void ListenNavigation::listenNeuLaden(int abschnittId)
{
    // Copied because the reload reassigns or clears m_gewNr.
    const QString gewNr = m_gewNr;
    GewaesserNeuLaden(gewNr);
    // The reload first lands on the first section; this moves on to the wanted one when it is
    // listed.
    if (abschnittId > 0)
        abschnittWaehlen(abschnittId);
}

bool ListenNavigation::zeilenAuffrischen(int abschnittId, const QString &gewNr)
{
    // A river of thousands of sections keeps its lists: only the rows the
    // save wrote are read again. Anything unexpected (a row gone, another
    // shape) falls back to reopening the lists.
    bool ok = true;
    // The move that asked to save may have shown another water body by now.
    if (abschnittId > 0 && m_abschnModel->dataSet().find(QStringLiteral("ID"), abschnittId) >= 0) {
        // The section's list row and overview row are replaced by ID. Any failure makes the result
        // false.
        const Ergebnis<AbschnittZeilen> zeilen = m_dm.AbschnittZeilenLesen(abschnittId);
        ok = zeilen && m_abschnModel->replaceRow(QStringLiteral("ID"), zeilen->liste)
             && m_uebersichtModel->replaceRow(QStringLiteral("ID"), zeilen->uebersicht);
    }
    // Runs only when the steps before it succeeded. With nothing to refresh, the result stays
    // true.
    if (ok && !gewNr.isEmpty() && gewNr == m_gewNr) {
        const Ergebnis<Tabelle> zeile = m_dm.GewaesserZeileLesen(gewNr);
        ok = zeile && m_gewModel->replaceRow(QStringLiteral("GEWNR"), *zeile);
    }
    return ok;
}
