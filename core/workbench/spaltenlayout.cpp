/*
 * Keeps a grid's column order, widths, visibility and titles in a JSON file and puts them back on
 * the grid. laden reads the file into m_spalten and applies it at once; merken reads the grid's
 * present state back into m_spalten; speichern calls merken and then writes the file. Columns are
 * found by field name, compared without case, so the set holds across queries with other or fewer
 * columns. Around each model reset merken runs first and anwenden after, so the user's arrangement
 * outlives a reloaded query.
 */
#include "core/workbench/spaltenlayout.h"

#include "core/workbench/datasetmodel.h"

#include "core/platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTableView>

namespace {

// Larger files are not column sets of this program.
constexpr qint64 kGroessteDatei = 1024 * 1024;
// A stored width outside 1 to this many pixels makes its entry count as damaged.
constexpr int kGroessteBreite = 4000;

} // namespace

SpaltenLayout::SpaltenLayout(QTableView *view, const QString &datei, QObject *parent)
    : QObject(parent), m_view(view), m_datei(datei)
{
    // Only the model present at construction is followed; without a view or a model nothing is
    // connected.
    if (view && view->model()) {
        connect(view->model(), &QAbstractItemModel::modelAboutToBeReset, this, &SpaltenLayout::merken);
        connect(view->model(), &QAbstractItemModel::modelReset, this, &SpaltenLayout::anwenden);
    }
}

QString SpaltenLayout::feldName(const QTableView *view, int spalte)
{
    // For a DataSetModel the field name is the data set's column at that index, empty when the
    // index is out of range; any other model gives its header text.
    if (auto *model = qobject_cast<const DataSetModel *>(view->model())) {
        const QStringList felder = model->dataSet().columns();
        return spalte >= 0 && spalte < felder.size() ? felder.at(spalte) : QString();
    }
    return view->model() ? view->model()->headerData(spalte, Qt::Horizontal).toString() : QString();
}

QString SpaltenLayout::laden()
{
    // A missing file is not an error: the empty return means no message, and m_spalten stays as it
    // was.
    if (!QFileInfo::exists(m_datei))
        return QString();
    const QString name = QFileInfo(m_datei).fileName();
    const QString unbrauchbar = QStringLiteral("Spaltenanordnung %1 unbrauchbar, Vorgabe verwendet.").arg(name);
    // A FIFO or a device in place of the file must not hang the start.
    QByteArray inhalt;
    if (KleineDatei::lesen(m_datei, inhalt, nullptr, kGroessteDatei) != KleineDatei::Ergebnis::Gelesen)
        return unbrauchbar;
    QJsonParseError fehler;
    const QJsonDocument doc = QJsonDocument::fromJson(inhalt, &fehler);
    // The file must be a JSON object with a "spalten" array; anything else rejects the whole file
    // and leaves m_spalten unchanged.
    if (fehler.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(QLatin1String("spalten")).isArray())
        return unbrauchbar;

    QList<Spalte> spalten;
    bool beschaedigt = false;
    for (const QJsonValue &v : doc.object().value(QLatin1String("spalten")).toArray()) {
        const QJsonObject o = v.toObject();
        Spalte s;
        s.feld = o.value(QLatin1String("feld")).toString();
        // An entry without a field name cannot be matched to a column, so it is dropped and the
        // file is reported as partly damaged.
        if (s.feld.isEmpty()) {
            beschaedigt = true;
            continue;
        }
        s.titel = o.value(QLatin1String("titel")).toString();
        s.titelAusrichtung = o.value(QLatin1String("titelAusrichtung")).toInt();
        const QJsonValue breite = o.value(QLatin1String("breite"));
        // An absent width is fine and stays -1; a width that is present but not a number from 1 to
        // kGroessteBreite is flagged, and the entry is kept without a width.
        if (breite.isDouble() && breite.toDouble() >= 1 && breite.toDouble() <= kGroessteBreite)
            s.breite = breite.toInt();
        else if (!breite.isUndefined())
            beschaedigt = true;
        const QJsonValue sichtbar = o.value(QLatin1String("sichtbar"));
        // sichtbarGesetzt records that the file said so; without it anwenden leaves the column's
        // visibility as it is.
        if (sichtbar.isBool()) {
            s.sichtbar = sichtbar.toBool();
            s.sichtbarGesetzt = true;
        } else if (!sichtbar.isUndefined()) {
            beschaedigt = true;
        }
        spalten.append(s);
    }
    // The parsed set replaces the old one as a whole, even when some entries were damaged.
    m_spalten = spalten;
    anwenden();
    return beschaedigt ? QStringLiteral("Spaltenanordnung %1 teilweise unbrauchbar.").arg(name) : QString();
}

void SpaltenLayout::anwenden()
{
    if (!m_view || !m_view->model() || m_spalten.isEmpty())
        return;
    QHeaderView *kopf = m_view->horizontalHeader();
    const int anzahl = m_view->model()->columnCount();
    if (anzahl == 0)
        return;
    // ziel is the next visual slot. Each stored column found in the grid is moved there, so stored
    // columns come first in stored order; stored fields the grid lacks are skipped without using a
    // slot. Example: stored B, A over a grid showing A, B, C moves B to slot 0, giving B, A, C; A
    // is then already at slot 1.
    int ziel = 0;
    for (const Spalte &s : std::as_const(m_spalten)) {
        int logisch = -1;
        for (int c = 0; c < anzahl && logisch < 0; ++c)
            if (feldName(m_view, c).compare(s.feld, Qt::CaseInsensitive) == 0)
                logisch = c;
        if (logisch < 0)
            continue;
        const int von = kopf->visualIndex(logisch);
        if (von != ziel)
            kopf->moveSection(von, ziel);
        ++ziel;
        if (s.sichtbarGesetzt)
            kopf->setSectionHidden(logisch, !s.sichtbar);
        if (s.breite > 0 && !kopf->isSectionHidden(logisch))
            kopf->resizeSection(logisch, s.breite);
    }
    // A grid without any visible column could not be used any more.
    if (kopf->hiddenSectionCount() >= anzahl)
        kopf->setSectionHidden(kopf->logicalIndex(0), false);
}

void SpaltenLayout::merken()
{
    if (!m_view || !m_view->model())
        return;
    const int anzahl = m_view->model()->columnCount();
    if (anzahl == 0)
        return;
    QHeaderView *kopf = m_view->horizontalHeader();
    QList<Spalte> spalten;
    // Walks the visual order, so the set is kept left to right as the user sees it; columns
    // without a field name are left out.
    for (int v = 0; v < anzahl; ++v) {
        const int logisch = kopf->logicalIndex(v);
        Spalte s;
        s.feld = feldName(m_view, logisch);
        if (s.feld.isEmpty())
            continue;
        s.titel = m_view->model()->headerData(logisch, Qt::Horizontal).toString();
        s.titelAusrichtung = m_view->model()->headerData(logisch, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        s.sichtbar = !kopf->isSectionHidden(logisch);
        s.sichtbarGesetzt = true;
        // A hidden column reports no width; keep the one it had.
        s.breite = s.sichtbar ? kopf->sectionSize(logisch) : -1;
        // A hidden column takes the width of the old entry with the same field; with no such entry
        // it stays -1 and is not written.
        if (!s.sichtbar)
            for (const Spalte &alt : std::as_const(m_spalten))
                if (alt.feld.compare(s.feld, Qt::CaseInsensitive) == 0)
                    s.breite = alt.breite;
        spalten.append(s);
    }
    // Columns the present query lacks keep their entries.
    for (const Spalte &alt : std::as_const(m_spalten)) {
        bool da = false;
        for (const Spalte &s : std::as_const(spalten))
            da = da || s.feld.compare(alt.feld, Qt::CaseInsensitive) == 0;
        if (!da)
            spalten.append(alt);
    }
    m_spalten = spalten;
}

bool SpaltenLayout::speichern()
{
    // merken runs first, so the file holds the grid's present state plus the kept entries of
    // columns the query lacks.
    merken();
    QJsonArray liste;
    for (const Spalte &s : std::as_const(m_spalten)) {
        QJsonObject o;
        o.insert(QLatin1String("feld"), s.feld);
        o.insert(QLatin1String("titel"), s.titel);
        o.insert(QLatin1String("titelAusrichtung"), s.titelAusrichtung);
        // A width of -1 is left out, which laden reads back as no stored width.
        if (s.breite > 0)
            o.insert(QLatin1String("breite"), s.breite);
        o.insert(QLatin1String("sichtbar"), s.sichtbar);
        liste.append(o);
    }
    QJsonObject wurzel;
    wurzel.insert(QLatin1String("spalten"), liste);
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file in
    // place.
    QSaveFile f(m_datei);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(wurzel).toJson(QJsonDocument::Indented));
    return f.commit();
}
