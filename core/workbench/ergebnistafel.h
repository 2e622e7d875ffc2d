#pragma once

#include <QWidget>

// The results of the current section beside the section list: one panel per
// main parameter in the order 1, 2, 4, 3, 5, 6 (banks and surroundings with
// their left and right sides) and the total with its sides.
class ErgebnisTafel : public QWidget
{
    Q_OBJECT

public:
    explicit ErgebnisTafel(QWidget *parent = nullptr);
};
