#pragma once

#include "core/exports/gsk_exporttypes.h"

// The data exports of the core: water bodies, archive versions in use, the
// archive dialog and the sections of a water body with their results. Each
// needs an open session; without one they return 0 (-1 for the archive
// dialog) and call nothing. Callbacks run inside the call; their texts are
// Windows-1252, at most 255 bytes, valid only during the callback.

// Every water body ordered by number, with its section count over all
// archive versions. True when the listing ran.
FLUV_EXPORT FluvBool FLUV_STDCALL strgHoleGewaesser(TStrgGewaesserProc proc);

// The archive keys in use (-1 for the current data) with their
// descriptions; 1 when at least one key is in use, else 0.
FLUV_EXPORT std::int32_t FLUV_STDCALL strgHoleArchivListe(TStrgArchivProc proc);

// The sections of a water body in one version (-1: current data, -2: the
// user chooses in the archive dialog), each loaded and evaluated as the main
// window does. 1 when the listing ran; 0 for a key below -2 or a cancelled
// dialog.
FLUV_EXPORT std::int32_t FLUV_STDCALL strgHoleAbschnitte(const char *gewNr, std::int32_t histKey,
                                                         TStrgAbschnittProc proc);

// Shows the archive dialog; the chosen key, or -1 when cancelled.
FLUV_EXPORT std::int32_t FLUV_STDCALL strgArchivVersionenVerwalten();
