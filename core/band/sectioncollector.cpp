/*
 * Feeds sections from the core's static callback into the list of the newest live collector. Its
 * destructor restores the previous target, so collectors nest.
 */
#include "core/band/sectioncollector.h"

namespace {
std::vector<BandSection> *g_target = nullptr;
}

SectionCollector::SectionCollector(std::vector<BandSection> &target)
    : m_previous(g_target)
{
    g_target = &target;
}

SectionCollector::~SectionCollector()
{
    g_target = m_previous;
}

FluvBool FLUV_STDCALL SectionCollector::abschnittEmpfangen(typGsgkAbschnittWerte werte)
{
    // With no live collector, a section is dropped, and the core still gets 1.
    if (g_target)
        g_target->push_back(BandSection::fromCore(werte));
    return 1;
}
