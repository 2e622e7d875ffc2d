#pragma once

#include "core/store/ravodb_datamodule.h"

#include <functional>
#include <utility>

// The real data module with a point in the middle of a save: after the
// first list of values is written, inside the save's transaction, another
// session gets its turn (once).
class PausingDataModule : public TRAVODB_DataModule
{
public:
    std::function<void()> zwischendurch;

    Ergebnis<void> SulgErsetzen(int gewPartId, int typId, const std::vector<typGsgkSulgZeile> &zeilen) override
    {
        Ergebnis<void> ok = TRAVODB_DataModule::SulgErsetzen(gewPartId, typId, zeilen);
        if (zwischendurch) {
            const auto einmal = std::move(zwischendurch);
            zwischendurch = nullptr;
            einmal();
        }
        return ok;
    }
};
