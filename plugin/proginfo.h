#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// Information dialog "Info zur Gewässerstrukturgüte": the plug-in's version
// data and facts about the computer it runs on.
class TFProgInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TFProgInfo(QWidget *parent = nullptr);

    // The Windows family named by the platform identifier of the Windows
    // version information (0 Win32s, 1 the 95 family, 2 the NT family).
    static QString betriebssystemFamilie(int platformId);

    QLabel *PanelCopyright = nullptr;
    QLabel *PanelAllgemein = nullptr;
    QTableWidget *Grid1 = nullptr;
    QTableWidget *Grid2 = nullptr;
    QPushButton *BnOkay = nullptr;

    static constexpr int rowHeight = 22;
    // The columns are at least this wide; wider when the system's font needs it.
    static constexpr int labelWidth = 120;
    static constexpr int valueWidth = 435;
    static constexpr int maxValueWidth = 700;
    static constexpr int restWidth = 64; // the empty third column
};
