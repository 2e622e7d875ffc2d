/*
 * Presents a Tabelle as a Qt table model and hides the fields named in setHiddenFields: a view
 * column maps through shown() to a field column of the data. Display text is formatted per type
 * unless a formatter returns a value. Titles, header alignments and header backgrounds are keyed
 * by upper-cased field name, so field names match without regard to case. setDataSet and
 * setHiddenFields reset the model, while replaceRow updates one row in place.
 */
#include "core/workbench/datasetmodel.h"

#include <algorithm>

#include <QBrush>
#include <QDate>
#include <QDateTime>
#include <QLocale>

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(Tabelle &&data)
{
    beginResetModel();
    // Between beginResetModel and endResetModel, views drop all their indexes and read the new
    // rows afresh.
    m_data.assign(std::move(data));
    endResetModel();
}

bool DataSetModel::replaceRow(const QString &keyField, const Tabelle &fresh)
{
    // The fresh table must hold exactly one row with the same columns in the same order; otherwise
    // nothing changes.
    if (fresh.recordCount() != 1 || fresh.columns() != m_data.columns())
        return false;
    // The row is found by the key field's value, and a key that is not present returns false.
    const int row = m_data.find(keyField, fresh.value(0, keyField));
    if (row < 0)
        return false;
    m_data.replaceRow(row, fresh.row(0));
    // Only the replaced row is signalled, across all shown columns; with no shown columns, column
    // 0 is signalled.
    Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    return true;
}

void DataSetModel::setHiddenFields(const QStringList &fields)
{
    beginResetModel();
    m_hidden.clear();
    for (const QString &f : fields)
        m_hidden << f.toUpper();
    // Emptying both caches makes shown() rebuild the column mapping on its next use.
    m_shownFor.clear();
    m_shown.clear();
    endResetModel();
}

const std::vector<int> &DataSetModel::shown() const
{
    // The rows may be replaced through dataSet() as well: follow their columns.
    const QStringList &spalten = m_data.columns();
    // The cheap test comes first: the same shared list data and size means the columns are
    // unchanged; otherwise the lists are compared by content. For example, with fields A, B, C and
    // B hidden, m_shown is {0, 2}, so view column 1 is field C.
    const bool gleich = (m_shownFor.constData() == spalten.constData() && m_shownFor.size() == spalten.size())
                        || m_shownFor == spalten;
    // An empty cache while columns exist also forces a rebuild, so a table whose fields are all
    // hidden rebuilds on every call.
    if (!gleich || (m_shown.empty() && m_data.columnCount() > 0)) {
        m_shown.clear();
        for (int c = 0; c < m_data.columnCount(); ++c)
            if (!m_hidden.contains(m_data.columns().at(c).toUpper()))
                m_shown.push_back(c);
        m_shownFor = spalten;
    }
    return m_shown;
}

int DataSetModel::fieldColumn(int column) const
{
    const std::vector<int> &s = shown();
    // A view column out of range gives -1, which data and headerData treat as no field.
    return column >= 0 && size_t(column) < s.size() ? s[size_t(column)] : -1;
}

void DataSetModel::setTitle(const QString &field, const QString &title)
{
    m_titles.insert(field.toUpper(), title);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_data.recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown().size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    const int spalte = fieldColumn(index.column());
    if (!index.isValid() || spalte < 0)
        return QVariant();
    const QVariant value = m_data.value(index.row(), spalte);
    // The formatter receives the field name, the raw value and the role. An invalid result for the
    // display role falls through to the default formatting below; for other roles its result is
    // final.
    if (m_formatter) {
        const QVariant v = m_formatter(m_data.columns().at(spalte), value, role);
        if (v.isValid() || role != Qt::DisplayRole)
            return v;
    }
    const bool zahl = m_data.columnType(spalte) == QMetaType::Double;
    if (role == Qt::DisplayRole) {
        if (value.isNull())
            return zahl && m_emptyNumberAsZero ? QLocale().toString(0.0, 'f', 3) : QVariant();
        switch (value.typeId()) {
        case QMetaType::QDate:
            return QLocale().toString(value.toDate(), QStringLiteral("dd.MM.yyyy"));
        case QMetaType::QDateTime:
            return QLocale().toString(value.toDateTime(), QStringLiteral("dd.MM.yyyy hh:mm"));
        case QMetaType::Double:
            // Numbers show three decimals in the current locale, for example 2.5 as "2,500" in a
            // German locale.
            return QLocale().toString(value.toDouble(), 'f', 3);
        case QMetaType::QString: {
            // Multi-line notes show their first line in a grid cell.
            const QString s = value.toString();
            const int nl = s.indexOf(QLatin1Char('\n'));
            // For example, "Ufer\nweitere" shows as "Ufer …".
            return nl < 0 ? s : s.left(nl).trimmed() + QStringLiteral(" …");
        }
        default:
            return value;
        }
    }
    if (role == Qt::TextAlignmentRole) {
        const int t = value.typeId();
        // Numbers are right-aligned; an empty cell of a number column is right-aligned only when
        // it shows as zero.
        if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || (zahl && m_emptyNumberAsZero))
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections without a field fall back to the base class.
    const int spalte = orientation == Qt::Horizontal ? fieldColumn(section) : -1;
    if (spalte < 0)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString field = m_data.columns().at(spalte);
    if (role == Qt::DisplayRole)
        return m_titles.value(field.toUpper(), field);
    if (role == Qt::TextAlignmentRole && m_titleAlignments.contains(field.toUpper()))
        return m_titleAlignments.value(field.toUpper());
    if (role == Qt::BackgroundRole && m_titleBackgrounds.contains(field.toUpper()))
        return QBrush(m_titleBackgrounds.value(field.toUpper()));
    return QVariant();
}

void DataSetModel::setTitleBackground(const QString &field, const QColor &colour)
{
    // Header settings are keyed by field name rather than position, so they apply whether they are
    // made before or after setDataSet.
    m_titleBackgrounds.insert(field.toUpper(), colour);
}

void DataSetModel::setTitleAlignment(const QString &field, Qt::Alignment alignment)
{
    m_titleAlignments.insert(field.toUpper(), int(alignment));
}
