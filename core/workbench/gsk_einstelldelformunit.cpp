/*
 * Builds the dialog that asks which of three layout files to delete, runs it, and deletes the
 * chosen files from a given folder. EinstellungenLoeschenDialog only reports the ticked boxes;
 * EinstellungenLoeschen does the deleting. A caller therefore runs the dialog first and passes its
 * flags on together with the folder.
 */
#include "core/workbench/gsk_einstelldelformunit.h"

#include "core/platform/dialogausfuehrung.h"
#include "core/platform/hilfe.h"
#include "core/platform/messageservice.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One context number is shared by the dialog itself and each of its boxes and buttons.
constexpr int kHilfeKontext = 101;

} // namespace

TVoreinstellungDeleteForm::TVoreinstellungDeleteForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VoreinstellungDeleteForm"));
    setWindowTitle(QStringLiteral("Einstellungen löschen"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowContextHelpButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setProperty("helpContext", kHilfeKontext);
    Hilfe::einrichten(this, kHilfeKontext);

    auto *layout = new QVBoxLayout(this);
    // SetFixedSize keeps the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    chkBxDesigner = new QCheckBox(QStringLiteral("Einstellungen Designer"), this);
    chkBxGewaesser = new QCheckBox(QStringLiteral("Gewässerübersicht"), this);
    chkBxAbschnitte = new QCheckBox(QStringLiteral("Anzeige der Abschnitte"), this);
    for (QCheckBox *box : {chkBxDesigner, chkBxGewaesser, chkBxAbschnitte}) {
        box->setProperty("helpContext", kHilfeKontext);
        layout->addWidget(box);
    }

    auto *knoepfe = new QHBoxLayout();
    knoepfe->addStretch(1);
    btnAbbrechen = new QPushButton(QStringLiteral("abbrechen"), this);
    btnLoeschen = new QPushButton(QStringLiteral("löschen"), this);
    // Enter must not delete: only "abbrechen" ever becomes the default.
    btnAbbrechen->setDefault(true);
    btnAbbrechen->setAutoDefault(true);
    // An auto-default button becomes the default when it has focus, so without this line tabbing
    // to "löschen" would let Enter delete.
    btnLoeschen->setAutoDefault(false);
    for (QPushButton *b : {btnAbbrechen, btnLoeschen}) {
        b->setProperty("helpContext", kHilfeKontext);
        knoepfe->addWidget(b);
    }
    layout->addLayout(knoepfe);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnLoeschen, &QPushButton::clicked, this, &QDialog::accept);
}

bool EinstellungenLoeschenDialog(bool &designer, bool &gewaesser, bool &abschnitte, QWidget *parent)
{
    TVoreinstellungDeleteForm dialog(parent);
    // Any result other than Accepted, such as closing the window, returns false and leaves all
    // three flags untouched.
    if (DialogAusfuehren(dialog) != QDialog::Accepted)
        return false;
    designer = dialog.chkBxDesigner->isChecked();
    gewaesser = dialog.chkBxGewaesser->isChecked();
    abschnitte = dialog.chkBxAbschnitte->isChecked();
    return true;
}

void EinstellungenLoeschen(const QString &verzeichnis, bool designer, bool gewaesser, bool abschnitte)
{
    // The result of each remove is not checked.
    const QDir dir(verzeichnis);
    if (designer)
        QFile::remove(dir.filePath(QStringLiteral("strgdlg.ini")));
    if (gewaesser)
        QFile::remove(dir.filePath(QStringLiteral("gewgrid.ixi")));
    if (abschnitte)
        QFile::remove(dir.filePath(QStringLiteral("abschngrid.ixi")));
    // The information is shown in every case, even when no flag was set or no file existed.
    Messages::information(QStringLiteral("Benutzerdefinierte Einstellungen wurden entfernt."), 101);
}
