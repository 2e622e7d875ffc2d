/*
 * Shows a section's header data in a panel of disabled controls: five usage boxes, three rows of
 * left and right position boxes, two radio groups, a date, a map-sheet field and a "verrohrt" box.
 * anzeigen spreads a main-data record over the controls and unpacks the bit sets with
 * BitmengeZeigen. kopf packs them back with Bitmenge. ausAbschnitt builds the same record straight
 * from a section row, so a row can be shown with anzeigen(ausAbschnitt(row)).
 */
#include "core/workbench/abschnittkopf.h"

#include "core/workbench/auswahlgruppe.h"
#include "core/workbench/gsk_texte.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AbschnittKopf::AbschnittKopf(QWidget *parent) : QWidget(parent)
{
    auto *rechts = new QVBoxLayout(this);
    rechts->setContentsMargins(0, 0, 0, 0);
    auto *nutzung = new QGroupBox(QStringLiteral("Nutzung"), this);
    auto *nl = new QVBoxLayout(nutzung);
    // The five usage boxes follow the order of GskTexte::nutzungen(), and this array order is what
    // BitmengeZeigen and Bitmenge work on.
    for (int i = 0; i < 5; ++i) {
        m_nutzung[i] = new QCheckBox(GskTexte::nutzungen().at(i), nutzung);
        nl->addWidget(m_nutzung[i]);
    }
    rechts->addWidget(nutzung);
    auto *lage = new QGroupBox(QStringLiteral("Lage"), this);
    auto *ll = new QGridLayout(lage);
    ll->addWidget(new QLabel(QStringLiteral("links"), lage), 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("rechts"), lage), 0, 1);
    // Row 0 holds the "links" and "rechts" captions, so the three position rows start at row 1,
    // each with its text in column 2 to the right of both boxes.
    for (int i = 0; i < 3; ++i) {
        m_lageLinks[i] = new QCheckBox(lage);
        m_lageRechts[i] = new QCheckBox(lage);
        ll->addWidget(m_lageLinks[i], i + 1, 0);
        ll->addWidget(m_lageRechts[i], i + 1, 1);
        ll->addWidget(new QLabel(GskTexte::lagen().at(i), lage), i + 1, 2);
    }
    rechts->addWidget(lage);
    // Size classes are laid out in four columns and water types in two; AuswahlGruppe fills them
    // column by column.
    m_groessenklasse = new AuswahlGruppe(QStringLiteral("Größenklasse"), GskTexte::groessenklassen(), 4, this);
    m_groessenklasse->setObjectName(QStringLiteral("rgrpGroessenklasse"));
    rechts->addWidget(m_groessenklasse);
    m_gewaessertyp = new AuswahlGruppe(QStringLiteral("Gewässertyp"), GskTexte::gewaessertypen(), 2, this);
    m_gewaessertyp->setObjectName(QStringLiteral("rgrpGewaessertyp"));
    rechts->addWidget(m_gewaessertyp);
    auto *abschnitt = new QGroupBox(QStringLiteral("Abschnitt"), this);
    auto *al = new QGridLayout(abschnitt);
    al->addWidget(new QLabel(QStringLiteral("Erhebungsdatum"), abschnitt), 0, 0);
    m_erhebungsdatum = new QDateEdit(abschnitt);
    m_erhebungsdatum->setDisplayFormat(QStringLiteral("dddd, d. MMMM yyyy"));
    al->addWidget(m_erhebungsdatum, 0, 1);
    al->addWidget(new QLabel(QStringLiteral("TKBlatt Nr."), abschnitt), 1, 0);
    m_tkBlatt = new QLineEdit(abschnitt);
    m_tkBlatt->setMaxLength(20);
    al->addWidget(m_tkBlatt, 1, 1);
    m_verrohrt = new QCheckBox(QStringLiteral("verrohrt"), abschnitt);
    al->addWidget(m_verrohrt, 2, 1);
    rechts->addWidget(abschnitt);
    // The stretch takes the spare height, so the groups keep their own size at the top.
    rechts->addStretch(1);
    // Editing the header is the dialog's job.
    for (QWidget *w : findChildren<QWidget *>())
        if (!qobject_cast<QGroupBox *>(w) && !qobject_cast<QLabel *>(w))
            w->setEnabled(false);
}

void AbschnittKopf::anzeigen(const typGewaesserHauptDaten &k)
{
    BitmengeZeigen(m_nutzung, 5, k.Nutzung);
    BitmengeZeigen(m_lageLinks, 3, k.LageLinks);
    BitmengeZeigen(m_lageRechts, 3, k.LageRechts);
    // An index outside the entries leaves the group with nothing chosen, as
    // AuswahlGruppe::setCurrentIndex does for unknown indexes.
    m_groessenklasse->setCurrentIndex(k.Groessenklasse);
    m_gewaessertyp->setCurrentIndex(k.Gewaessertyp);
    m_erhebungsdatum->setDate(k.Erhebungsdatum);
    m_tkBlatt->setText(k.TkBlatt);
    m_verrohrt->setChecked(k.Verrohrt);
}

typGewaesserHauptDaten AbschnittKopf::kopf() const
{
    typGewaesserHauptDaten k;
    k.LageLinks = Bitmenge(m_lageLinks, 3);
    k.LageRechts = Bitmenge(m_lageRechts, 3);
    k.Nutzung = Bitmenge(m_nutzung, 5);
    // A radio group with nothing chosen gives -1 here, because currentIndex returns the button
    // group's checkedId.
    k.Groessenklasse = m_groessenklasse->currentIndex();
    k.Gewaessertyp = m_gewaessertyp->currentIndex();
    k.Erhebungsdatum = m_erhebungsdatum->date();
    k.TkBlatt = m_tkBlatt->text();
    k.Verrohrt = m_verrohrt->isChecked();
    return k;
}

QString AbschnittKopf::gewaessertypText() const
{
    return m_gewaessertyp->currentText();
}

typGewaesserHauptDaten AbschnittKopf::ausAbschnitt(const Tabelle &a)
{
    typGewaesserHauptDaten k;
    // The bit-set fields are copied as stored; anzeigen unpacks them into the check boxes later.
    k.Nutzung = a.fieldInt(QStringLiteral("NUTZUNG"));
    k.LageLinks = a.fieldInt(QStringLiteral("LAGELINKS"));
    k.LageRechts = a.fieldInt(QStringLiteral("LAGERECHTS"));
    k.Groessenklasse = a.fieldInt(QStringLiteral("GROESSENKL"));
    k.Gewaessertyp = a.fieldInt(QStringLiteral("GEWTYP"));
    const QDate datum = a.field(QStringLiteral("DATUMERHBG")).toDate();
    // Spalten::keinDatum decides what counts as no date, and in that case today's date is used, so
    // the date edit still has a date to show.
    k.Erhebungsdatum = Spalten::keinDatum(datum) ? QDate::currentDate() : datum;
    k.TkBlatt = a.fieldString(QStringLiteral("TKBLATTNR"));
    k.Verrohrt = a.fieldInt(QStringLiteral("RDL")) == 1;
    return k;
}
