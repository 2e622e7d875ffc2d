#pragma once

#include "core/store/tabelle.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <functional>
#include <vector>

// A read-only table model over a query's rows. The view's current row and
// the data set's current row are kept equal by the window.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataSetModel(QObject *parent = nullptr);

    const DataSet &dataSet() const { return m_data; }
    DataSet &dataSet() { return m_data; }
    // Replaces the rows (a reopen): one model reset.
    void setDataSet(DataSet &&data);
    // Puts fresh's single row in place of the row with the same keyField:
    // one row repainted instead of a reset. False (nothing changed) when
    // there is no such row or the columns differ.
    bool replaceRow(const QString &keyField, const DataSet &fresh);

    void setTitle(const QString &field, const QString &title);
    void setTitleAlignment(const QString &field, Qt::Alignment alignment);
    void setTitleBackground(const QString &field, const QColor &colour);
    // An empty floating-point field reads as 0 (shown "0,000") instead of blank.
    void setEmptyNumberAsZero(bool zero) { m_emptyNumberAsZero = zero; }
    // How a value is shown; the default shows it as it is (numbers in the locale).
    using Formatter = std::function<QVariant(const QString &field, const QVariant &value, int role)>;
    void setFormatter(Formatter f) { m_formatter = std::move(f); }
    // Fields the rows carry for the program (row versions and the like) but
    // the grid does not show.
    void setHiddenFields(const QStringList &fields);
    // The data set's column shown in a model column.
    int fieldColumn(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DataSet m_data;
    QHash<QString, QString> m_titles;
    QHash<QString, int> m_titleAlignments;
    QHash<QString, QColor> m_titleBackgrounds;
    Formatter m_formatter;
    bool m_emptyNumberAsZero = false;
    QStringList m_hidden;
    mutable std::vector<int> m_shown;
    mutable QStringList m_shownFor; // the columns m_shown was made for
    const std::vector<int> &shown() const;
};
