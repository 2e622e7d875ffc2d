#pragma once

#include "core/gis/geopaketexport.h"

#include <QProgressDialog>

// The modal progress box shown while a GeoPackage is written; its callback
// moves the bar, shows the step and reports a cancel to the writer.
class GeoPaketFortschrittsDialog
{
public:
    GeoPaketFortschrittsDialog(const QString &titel, QWidget *parent);
    GeoPaketFortschritt rueckmeldung();
    // Closes the box before the result is shown.
    void beenden() { m_dialog.reset(); }

private:
    QProgressDialog m_dialog;
};
