#pragma once

#include <QStyledItemDelegate>

class DataSetModel;

// Overview cells: every result column is filled with its class colour and
// shows the class number when the value is above 0.5.
class UebersichtDelegate : public QStyledItemDelegate
{
public:
    UebersichtDelegate(DataSetModel *model, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    DataSetModel *m_model;
};
