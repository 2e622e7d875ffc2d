#include "core/workbench/datasetmodel.h"

#include <QBrush>
#include <QDate>
#include <QDateTime>
#include <QLocale>

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(DataSet &&data)
{
    beginResetModel();
    m_data.assign(std::move(data));
    endResetModel();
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
    return parent.isValid() ? 0 : m_data.columnCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QVariant value = m_data.value(index.row(), index.column());
    if (m_formatter) {
        const QVariant v = m_formatter(m_data.columns().at(index.column()), value, role);
        if (v.isValid() || role != Qt::DisplayRole)
            return v;
    }
    const bool zahl = m_data.columnType(index.column()) == QMetaType::Double;
    if (role == Qt::DisplayRole) {
        if (value.isNull())
            return zahl && m_emptyNumberAsZero ? QLocale().toString(0.0, 'f', 3) : QVariant();
        switch (value.typeId()) {
        case QMetaType::QDate:
            return QLocale().toString(value.toDate(), QStringLiteral("dd.MM.yyyy"));
        case QMetaType::QDateTime:
            return QLocale().toString(value.toDateTime(), QStringLiteral("dd.MM.yyyy hh:mm"));
        case QMetaType::Double:
            return QLocale().toString(value.toDouble(), 'f', 3);
        case QMetaType::QString: {
            // Multi-line notes show their first line in a grid cell.
            const QString s = value.toString();
            const int nl = s.indexOf(QLatin1Char('\n'));
            return nl < 0 ? s : s.left(nl).trimmed() + QStringLiteral(" …");
        }
        default:
            return value;
        }
    }
    if (role == Qt::TextAlignmentRole) {
        const int t = value.typeId();
        if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || (zahl && m_emptyNumberAsZero))
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_data.columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString field = m_data.columns().at(section);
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
    m_titleBackgrounds.insert(field.toUpper(), colour);
}

void DataSetModel::setTitleAlignment(const QString &field, Qt::Alignment alignment)
{
    m_titleAlignments.insert(field.toUpper(), int(alignment));
}
