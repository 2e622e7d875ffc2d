#pragma once

#include "core/store/ravodb_datamodule.h"

#include <QDialog>
#include <QLocale>

class QCheckBox;
class AuswahlGruppe;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Station fields: blanks and thousands separators go, the decimal separator
// reads as a point, the number is rounded to a whole one; text that is not a
// number reads as 0.
QString StationNormalisieren(const QString &text, const QLocale &locale = QLocale());
int StationLesen(const QString &text, const QLocale &locale = QLocale());

// The validation messages for a record in a mode (each line ends in "\r");
// valid tells whether the record may be written.
QString GewAbschnittPruefen(int modus, const typGsgkAbschnittStruc &rec, bool *valid);

// Water numbers and names travel as Windows-1252 text through the exports
// (a C string): a control character or a character without a Windows-1252
// code would be stored but never come out again. The German message that
// names the first such character, empty when the text is fine; feld is the
// field's name as the message starts ("Die Gewässernummer").
QString NamensZeichenPruefen(const QString &feld, const QString &text);

// Header data of a water body and one of its sections. Modes: 0 water body,
// 2 edit section, 3 new section.
class Tgew_abschnitt_Form : public QDialog
{
    Q_OBJECT

public:
    Tgew_abschnitt_Form(int modus, const typGsgkAbschnittStruc &rec, QWidget *parent = nullptr);

    int modus() const { return m_modus; }
    // The record as the fields show it now.
    typGsgkAbschnittStruc datensatz() const;

    QLabel *HeaderLabel = nullptr;
    QGroupBox *GewaesserGruppe = nullptr;
    QLineEdit *GewNummerEdit = nullptr;
    QLineEdit *GewNameEdit = nullptr;
    QLineEdit *GewVonEdit = nullptr;
    QLineEdit *GewBisEdit = nullptr;
    QGroupBox *AbschnittGruppe = nullptr;
    QLineEdit *AbschnVonEdit = nullptr;
    QLineEdit *AbschnBisEdit = nullptr;
    QCheckBox *chkBxNutzung[5] = {};
    QCheckBox *chkBxLageLinks[3] = {};
    QCheckBox *chkBxLageRechts[3] = {};
    AuswahlGruppe *rgrpGroessenklasse = nullptr;
    AuswahlGruppe *rgrpGewaessertyp = nullptr;
    QDateEdit *dtpErhebungsdatum = nullptr;
    QLineEdit *TkBlattEdit = nullptr;
    QCheckBox *chkBxVerrohrt = nullptr;
    QPushButton *btnAbbrechen = nullptr;
    QPushButton *btnUebernehmen = nullptr;

private:
    int m_modus;
};

// Shows the dialog; true when the user accepted and the input is valid, then
// rec holds the edited values. Otherwise rec is unchanged.
bool GewAbschnittDialog(int modus, typGsgkAbschnittStruc &rec, QWidget *owner = nullptr);
