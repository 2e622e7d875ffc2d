/*
 * Holds the single table of menu-entry descriptions and looks an entry up by its id. Two
 * compile-time checks guard the table: it must have one row per id, and row i must carry id i.
 * Together they let aktionBeschreibung index the array directly with the id's number.
 */
#include "core/workbench/aktionen.h"

#include <iterator>

namespace {

// In the order of the ids.
constexpr AktionBeschreibung kAktionen[] = {
    {AktionId::DialogAnpassen, "Dialog anpassen", -1},
    {AktionId::EinstellungenSpeichern, "speichern", 16},
    {AktionId::EinstellungenVerwerfen, "verwerfen", -1},
    {AktionId::ProgrammBeenden, "Programm beenden", -1},
    {AktionId::ArchivVerwalten, "verwalten", 13},
    {AktionId::Hilfe, "Hilfe", 15},
    {AktionId::Ueber, "über", 14},
    {AktionId::GewaesserBearbeiten, "Gewässer bearbeiten", 18},
    {AktionId::GewaesserNummerAendern, "Gewässernummer ändern", -1},
    {AktionId::GewaesserNeu, "Gewässer neu anlegen", 19},
    {AktionId::GewaesserLoeschen, "Gewässer löschen", 17},
    {AktionId::ArchivGewaesserLoeschen, "Gewässerdaten aus Archiv löschen", 20},
    {AktionId::AbschnittBearbeiten, "Abschnitt bearbeiten", 12},
    {AktionId::AbschnittNeu, "neuen Abschnitt anlegen", 7},
    {AktionId::AbschnittLoeschen, "Abschnitt löschen", 5},
    {AktionId::ParameterMerken, "Abschnitt Parameter merken", -1},
    {AktionId::ParameterEinfuegen, "Abschnitt Parameter einfügen", -1},
    {AktionId::AbschnittKlonen, "Abschnitt klonen", 11},
    {AktionId::AlleNeuRechnen, "alle Abschnitte neu rechnen und speichern", 9},
    {AktionId::AbschnittInArchivKopieren, "Abschnitt in Archiv kopieren", 6},
    // The caption's spelling is the program's own.
    {AktionId::AlleInArchivKopieren, "Alle Abschniite in Archiv kopieren", -1},
    {AktionId::AbschnittInArchivVerschieben, "Abschnitt in Archiv verschieben", 8},
    {AktionId::AbschnittInAktuelleVerschieben, "Abschnitt in Aktuelle verschieben", 10},
    {AktionId::NachExcelExportieren, "nach Excel exportieren", -1},
    {AktionId::GewaesserPruefen, "Gewässer prüfen", -1},
    {AktionId::AllePruefen, "alle Gewässer prüfen", -1},
    {AktionId::MitArchivVergleichen, "mit Archiv vergleichen", -1},
    {AktionId::SzenarioAnlegen, "Szenario anlegen …", -1},
    {AktionId::GeoPaketExportieren, "Bänder als GeoPackage für QGIS …", -1},
    {AktionId::KarteAlsPdf, "Karte als PDF …", -1},
    {AktionId::AenderungsprotokollZeigen, "Änderungsprotokoll …", -1},
    {AktionId::LieferungEinspielen, "Lieferung einspielen …", -1},
    {AktionId::StatistikZeigen, "Statistik …", -1},
};

// The count is taken from StatistikZeigen, so that id must stay the last one; a row added or
// dropped without a matching id stops the build.
static_assert(std::size(kAktionen) == std::size_t(AktionId::StatistikZeigen) + 1, "one description per id");

// Runs at compile time: if rows were swapped, for example Hilfe placed at index 6, its id 5 would
// differ from 6 and the build would fail.
constexpr bool inIdReihenfolge()
{
    for (std::size_t i = 0; i < std::size(kAktionen); ++i)
        if (std::size_t(kAktionen[i].id) != i)
            return false;
    return true;
}
static_assert(inIdReihenfolge(), "descriptions in the order of the ids");

} // namespace

const AktionBeschreibung &aktionBeschreibung(AktionId id)
{
    // The id's number is the row index, for example AktionId::Hilfe is 5 and reads the row "Hilfe"
    // with image 15.
    return kAktionen[std::size_t(id)];
}
