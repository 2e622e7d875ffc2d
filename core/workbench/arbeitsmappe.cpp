/*
 * Reserves a uniquely named workbook file in the private temporary folder, lets the caller write
 * it and opens it only when writing succeeded.
 */
#include "core/workbench/arbeitsmappe.h"

#include "core/platform/dateioeffnen.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"

#include <QTemporaryFile>

void ArbeitsmappeZeigen(QWidget *owner, const QString &vorsilbe, const std::function<bool(const QString &datei)> &schreiben)
{
    QTemporaryFile reserviert(PlatformDirs::privateTempDirectory() + vorsilbe + QStringLiteral("-XXXXXX.xlsx"));
    // Without this, the reserved file would be deleted when the object goes out of scope, before
    // the opening application could read it.
    reserviert.setAutoRemove(false);
    if (!reserviert.open()) {
        Messages::error(QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(reserviert.fileTemplate()));
        return;
    }
    const QString datei = reserviert.fileName();
    reserviert.close();
    if (schreiben(datei))
        DateiOeffnen(owner, datei);
}
