#pragma once

#include <QWidget>
#include <functional>

class QTableView;

// First, prior, next and last record of a list grid. The window moves the
// grid's current row itself (zeileSetzen), so that its checks before a row
// change run as for a click.
class DatensatzNavigator : public QWidget
{
    Q_OBJECT

public:
    DatensatzNavigator(QTableView *grid, std::function<void(int zeile)> zeileSetzen, QWidget *parent = nullptr);
};
