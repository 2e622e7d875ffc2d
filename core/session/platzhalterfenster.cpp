/*
 * Shows the shared session in a modal dialog: the database, the user with a read-only marker when
 * editing is not allowed, and the water bodies from the data module's selection query. It reads
 * sitzung(), so the session must already be connected through Verbinden.
 */
#include "core/session/platzhalterfenster.h"

#include "core/session/sitzung.h"
#include "core/store/ravodb_datamodule.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

bool PlatzhalterfensterZeigen()
{
    Sitzung &s = sitzung();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("fluv – Strukturgütekartierung"));
    dialog.resize(640, 480);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Datenbank: %1\nBenutzer: %2%3")
                                     .arg(s.datenbank, s.benutzer,
                                          s.rechte.darfBearbeiten() ? QString()
                                                                    : QStringLiteral(" (nur Lesen)")),
                                 &dialog));
    auto *liste = new QListWidget(&dialog);
    try {
        // A failing query does not stop the dialog; the error text takes the place of the list.
        const DataSet gewaesser = s.dataModule->gskSelectGewQuery.open();
        for (int r = 0; r < gewaesser.recordCount(); ++r)
            liste->addItem(gewaesser.value(r, QStringLiteral("GEWNR")).toString() + QStringLiteral(" – ")
                           + gewaesser.value(r, QStringLiteral("GEWNAME")).toString());
    } catch (const DbError &e) {
        liste->addItem(e.message());
    }
    layout->addWidget(new QLabel(QStringLiteral("Gewässer:"), &dialog));
    layout->addWidget(liste);
    auto *beenden = new QPushButton(QStringLiteral("Programm beenden"), &dialog);
    // The only button ends the dialog as Rejected, so leaving through it returns false.
    QObject::connect(beenden, &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addWidget(beenden, 0, Qt::AlignRight);
    return dialog.exec() == QDialog::Accepted;
}
