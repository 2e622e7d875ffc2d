#pragma once

#include <QString>
#include <optional>

// Asks for a water body's new number until the trimmed answer is valid (not
// empty, not the old number, at most 50 characters); nothing when cancelled.
std::optional<QString> NeueGewaesserNummerErfragen(const QString &altNr);
