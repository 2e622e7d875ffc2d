#pragma once

#include <QList>

class ListenNavigation;
class TRAVODB_DataModule;
class TravoGsgkMainForm;

// The workbench's archive commands: managing the archive list, copying and
// moving sections between the current data and an archive, deleting a water
// body's data in an archive, and a planning scenario as a new archive
// version. Each asks first when entries are unsaved and reloads the lists.
class HauptfensterArchiv
{
public:
    explicit HauptfensterArchiv(TravoGsgkMainForm &form);

    void ArchivVerwalten();
    void ArchivGewaesserLoeschen();
    void AbschnitteInArchivKopieren(const QList<int> &ids);
    void AbschnittInArchivKopieren();
    void AlleAbschnitteInArchivKopieren();
    void AbschnittInArchivVerschieben();
    void AbschnittInAktuelleVerschieben();
    bool SzenarioAnlegen();

private:
    TravoGsgkMainForm &m_form;
    TRAVODB_DataModule &m_dm;
    ListenNavigation &m_nav;
};
