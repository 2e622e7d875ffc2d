#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// "Einstellungen löschen": which of the user's layout files to remove. All
// boxes start unticked; Enter and Esc both cancel.
class TVoreinstellungDeleteForm : public QDialog
{
    Q_OBJECT

public:
    explicit TVoreinstellungDeleteForm(QWidget *parent = nullptr);

    QCheckBox *chkBxDesigner = nullptr;      // strgdlg.ini
    QCheckBox *chkBxGewaesser = nullptr;     // gewgrid.ixi
    QCheckBox *chkBxAbschnitte = nullptr;    // abschngrid.ixi
    QPushButton *btnAbbrechen = nullptr;
    QPushButton *btnLoeschen = nullptr;
};

// Shows the dialog modally; true when "löschen" was pressed, and then the
// flags tell which boxes were ticked.
bool EinstellungenLoeschenDialog(bool &designer, bool &gewaesser, bool &abschnitte, QWidget *parent = nullptr);

// Removes the chosen layout files of a settings folder; a file that cannot
// be removed is skipped. Then shows the information that they were removed.
void EinstellungenLoeschen(const QString &verzeichnis, bool designer, bool gewaesser, bool abschnitte);
