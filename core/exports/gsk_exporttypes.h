#pragma once

#include "core/assessment/abschnittwerte.h"
#include "core/platform/fluvexport.h"

#include <cstdint>

// Callback types of the data exports (the section record and its callback
// live with the evaluation, which the store's listing fills too). Texts point
// into buffers of the core that live only during the call (at most 255
// characters, Windows-1252). The core ignores the results.
using TStrgGewaesserProc = FluvBool(FLUV_STDCALL *)(const char *gewNr, const char *gewName,
                                                     std::int32_t vonStation, std::int32_t bisStation,
                                                     std::int32_t anzahlAbschnitte);
using TStrgArchivProc = FluvBool(FLUV_STDCALL *)(std::int32_t histKey, const char *beschreibung);
