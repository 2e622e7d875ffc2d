#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

// The bar above the pages: the program's band, then the current water body
// and section, the result of each main parameter and of the whole in the
// order 1, 2, 4, 3, 5, 6, total, and the archive selector.
class KopfLeiste : public QWidget
{
    Q_OBJECT

public:
    explicit KopfLeiste(QWidget *parent = nullptr);

    QLabel *HeaderBand = nullptr;
    QLabel *GewNrAbschnLabel = nullptr;
    QComboBox *DBlookupCbBoxUSEDHISTKEYS = nullptr;
};
