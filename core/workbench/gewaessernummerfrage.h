#pragma once

#include <QString>
#include <optional>

// Asks for a water body's new number until the trimmed answer is valid (not
// empty, not the old number, at most 50 characters, no character the exports
// cannot carry: that one is named in an error box); nothing when cancelled.
std::optional<QString> NeueGewaesserNummerErfragen(const QString &altNr);
