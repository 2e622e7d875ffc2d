#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login dialog: user name and password of the database user.
class TLoginForm : public QDialog
{
    Q_OBJECT

public:
    explicit TLoginForm(QWidget *parent = nullptr);

    QLineEdit *UserEdit = nullptr;
    QLineEdit *PasswortEdit = nullptr;
    QPushButton *UebernehmenButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // Shows the dialog with the given user name. On OK the user name becomes
    // the normalised text of the user box and the password the text as typed.
    static bool Ausfuehren(QString &benutzer, QString &passwort);
};
