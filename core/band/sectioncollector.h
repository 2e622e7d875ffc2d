#pragma once

#include "core/assessment/abschnittwerte.h"
#include "core/band/bandsection.h"

#include <vector>

// Receives the sections of one listing by the core. The core's callback
// carries no context pointer, so the collector attaches its target list for
// its own lifetime; one listing runs at a time.
class SectionCollector
{
public:
    explicit SectionCollector(std::vector<BandSection> &target);
    ~SectionCollector();
    SectionCollector(const SectionCollector &) = delete;
    SectionCollector &operator=(const SectionCollector &) = delete;

    // The section callback handed to the core's strgHoleAbschnitte.
    static TStrgAbschnittProc callback() { return &abschnittEmpfangen; }

private:
    static FluvBool FLUV_STDCALL abschnittEmpfangen(typGsgkAbschnittWerte werte);

    std::vector<BandSection> *m_previous;
};
