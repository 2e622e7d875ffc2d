#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// "Versions-Info": the version items of a library file and a few facts about
// the computer, for support calls.
class TVersionsInfoDlgForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kHilfeKontext = 5000;

    explicit TVersionsInfoDlgForm(QWidget *parent = nullptr);

    QLabel *PanelCopyright = nullptr;
    QTableWidget *ValueListEditor = nullptr;
    QLabel *PanelSystem = nullptr;
    QTableWidget *SystemValueListEditor = nullptr;
    QPushButton *btnClose = nullptr;

    // Fills both lists for the file. Without a version resource nothing is
    // filled, the error text says why and the result is false.
    bool Fuellen(const QString &fileName, QString *fehler = nullptr);

    // Shows the dialog for the file; true when closed with "schließen". A file
    // without version resource gives an error box instead of the dialog.
    static bool Anzeigen(const QString &fileName, QWidget *parent = nullptr);
};
