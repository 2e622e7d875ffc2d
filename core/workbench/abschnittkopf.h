#pragma once

#include "core/store/ravodb_datamodule.h"

#include <QWidget>

class AuswahlGruppe;
class QCheckBox;
class QDateEdit;
class QLineEdit;

// The header data of the current section on "Abschnitte", display only:
// Nutzung, Lage, Größenklasse, Gewässertyp, Erhebungsdatum, TKBlatt Nr.,
// verrohrt. It exchanges the water body's main-data record (the supplement
// fields stay empty).
class AbschnittKopf : public QWidget
{
    Q_OBJECT

public:
    explicit AbschnittKopf(QWidget *parent = nullptr);

    void anzeigen(const typGewaesserHauptDaten &kopf);
    typGewaesserHauptDaten kopf() const;
    QString gewaessertypText() const;

    // A section row's header as shown: a survey date of none or day 0 shows
    // today; only RDL = 1 ticks "verrohrt".
    static typGewaesserHauptDaten ausAbschnitt(const Tabelle &abschnitt);

private:
    QCheckBox *m_nutzung[5] = {};
    QCheckBox *m_lageLinks[3] = {};
    QCheckBox *m_lageRechts[3] = {};
    AuswahlGruppe *m_groessenklasse = nullptr;
    AuswahlGruppe *m_gewaessertyp = nullptr;
    QDateEdit *m_erhebungsdatum = nullptr;
    QLineEdit *m_tkBlatt = nullptr;
    QCheckBox *m_verrohrt = nullptr;
};
