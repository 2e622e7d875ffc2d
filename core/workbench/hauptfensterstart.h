#pragma once

#include "core/workbench/gsk_mainform.h"

// The way in from the session: the window itself knows only the data module
// and its options, not the session.

// The workbench's options for the session's user and rights.
TravoGsgkMainForm::Optionen HauptfensterOptionen();
// Shows the workbench for the session modally; true when it closed with OK.
bool HauptfensterAusfuehren();
