#pragma once

#include <QWidget>

class QPushButton;

// The buttons under the pages: "berechnen", "verwerfen", "HTML anzeigen",
// the project link and "speichern". Only "berechnen" is enabled until the
// window connects the others.
class KnopfLeiste : public QWidget
{
    Q_OBJECT

public:
    explicit KnopfLeiste(QWidget *parent = nullptr);

    QPushButton *btnBerechnen = nullptr;
    QPushButton *btnVerwerfen = nullptr;
    QPushButton *btnHTML = nullptr;
    QPushButton *btnSpeichern = nullptr;
};
