/*
 * Shows a window-modal progress box while a GeoPackage is written, and gives the writer a callback
 * that moves the bar; a false return from the callback means the user cancelled.
 */
#include "core/workbench/geopaketfortschritt.h"

#include <algorithm>

GeoPaketFortschrittsDialog::GeoPaketFortschrittsDialog(const QString &titel, QWidget *parent)
    : m_dialog(QStringLiteral("GeoPackage wird geschrieben …"), QStringLiteral("Abbrechen"), 0, 1, parent)
{
    m_dialog.setWindowTitle(titel);
    m_dialog.setWindowModality(Qt::WindowModal);
    // The box appears only if the work still runs after 300 ms.
    m_dialog.setMinimumDuration(300);
}

GeoPaketFortschritt GeoPaketFortschrittsDialog::rueckmeldung()
{
    // The callback captures this, so it must not be called after this object is destroyed.
    return [this](int erledigt, int gesamt, const QString &text) {
        // A total of 0 still gives a range of 0..1.
        m_dialog.setMaximum(std::max(1, gesamt));
        m_dialog.setValue(erledigt);
        m_dialog.setLabelText(text);
        return !m_dialog.wasCanceled();
    };
}
