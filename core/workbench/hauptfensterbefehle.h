#pragma once

#include <QString>

class PruefungsFenster;
class StatistikFenster;
class TravoGsgkMainForm;
class VergleichsFenster;

// The workbench's commands that read what it shows and write it elsewhere or
// show it in a window of its own: the section report, the spreadsheet, the
// acceptance check, the archive comparison, the class statistics, the
// GeoPackage and the map sheet. The menus call them; they change nothing in
// the database.
class HauptfensterBefehle
{
public:
    explicit HauptfensterBefehle(TravoGsgkMainForm &form);

    // The report of the current section (a message when none is chosen).
    bool BerichtZeigen();
    // The overview and sections of the shown water body as a spreadsheet.
    bool NachExcelExportieren();
    // Acceptance check of the shown water body (or of all) in the chosen
    // version, comparison of the current data with the chosen archive.
    PruefungsFenster *Pruefen(bool alle);
    VergleichsFenster *MitArchivVergleichen();
    // The class statistics window for the shown water body and the chosen version.
    StatistikFenster *StatistikZeigen();
    // The shown water body's sections and bands (preset 5) of the chosen
    // version as a GeoPackage for QGIS, cut out of the river network beside
    // the database ("<name>-netz.gpkg") when there is one; with progress.
    bool GeoPaketExportieren(const QString &datei);
    // The file name offered for it: the water number and the version shown.
    QString GeoPaketDateiVorschlag() const;
    // The map sheet of the shown water body, printed by QGIS into datei;
    // opened when oeffnen.
    bool KarteAlsPdf(const QString &datei, bool oeffnen = true);
    // The same after asking for the file.
    void GeoPaketExportierenFragen();
    void KarteAlsPdfFragen();

private:
    TravoGsgkMainForm &m_form;
};
