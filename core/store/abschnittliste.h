#pragma once

#include "core/exports/gsk_exporttypes.h"
#include "core/store/ergebnis.h"

#include <QString>

class TRAVODB_DataModule;

// The section listing behind the data export strgHoleAbschnitte, for every
// reader inside the program: loads and evaluates every section of a version
// (archive key, -1 = current data) and hands each its export record.
Ergebnis<void> AbschnitteAuflisten(TRAVODB_DataModule &dm, const QString &gewNr, int histKey, TStrgAbschnittProc proc);
