#pragma once

// What a user may do in a fluv database, as the server enforces it through
// the program's roles (see zugriffsrechte.h).
enum class RechteStufe { Lesen, Bearbeiten, Verwalten };
