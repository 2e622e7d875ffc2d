#pragma once

#include <QString>

// Every menu entry of the workbench by id; caption and image are described
// once, in aktionen.cpp, so a menu, its wiring and its icon cannot disagree.
enum class AktionId {
    DialogAnpassen,
    EinstellungenSpeichern,
    EinstellungenVerwerfen,
    ProgrammBeenden,
    ArchivVerwalten,
    Hilfe,
    Ueber,
    GewaesserBearbeiten,
    GewaesserNummerAendern,
    GewaesserNeu,
    GewaesserLoeschen,
    ArchivGewaesserLoeschen,
    AbschnittBearbeiten,
    AbschnittNeu,
    AbschnittLoeschen,
    ParameterMerken,
    ParameterEinfuegen,
    AbschnittKlonen,
    AlleNeuRechnen,
    AbschnittInArchivKopieren,
    AlleInArchivKopieren,
    AbschnittInArchivVerschieben,
    AbschnittInAktuelleVerschieben,
    NachExcelExportieren,
    GewaesserPruefen,
    AllePruefen,
    MitArchivVergleichen,
    SzenarioAnlegen,
    GeoPaketExportieren,
    KarteAlsPdf,
    AenderungsprotokollZeigen,
    LieferungEinspielen,
    StatistikZeigen,
};

struct AktionBeschreibung
{
    AktionId id;
    const char *text; // the caption, UTF-8
    int bild;         // image number of the menu icon, -1 for none

    QString caption() const { return QString::fromUtf8(text); }
};

const AktionBeschreibung &aktionBeschreibung(AktionId id);
