#pragma once

#include "core/store/ergebnis.h"

#include <QString>

class TRAVODB_DataModule;

// "Szenario anlegen": the current sections of a water body with all their
// single values become a new archive version. The surveyor edits it like
// any archive (the changed entries are the planned measures) and compares
// it with the current data.
class Szenario
{
public:
    explicit Szenario(TRAVODB_DataModule &dm) : m_dm(dm) {}

    // Copies in one transaction: everything or nothing. An empty description
    // becomes "Szenario <GEWNR>". The number of sections copied, or the
    // German reason.
    Ergebnis<int> anlegen(const QString &gewNr, int histKey, const QString &beschreibung);

private:
    TRAVODB_DataModule &m_dm;
};
