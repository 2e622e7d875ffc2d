#pragma once

#include <QStringList>

// The command neu-rechnen of fluvdb: recomputes the stored results of a water
// body or the whole database and saves the ones that changed.
namespace FluvdbNeuRechnen {

bool zustaendig(const QString &befehl);

// args: the command line without the program name, the command first.
// Exit codes: 0 done, 2 error (usage, database, missing right, a section
// that could not be saved).
int ausfuehren(const QStringList &args);

} // namespace FluvdbNeuRechnen
