#pragma once

#include <QStringList>

// The command uebernehmen of fluvdb: takes an older installation's database
// (or a gbak backup of it) over into a new fluv database and reports what it
// found.
namespace FluvdbUebernehmen {

bool zustaendig(const QString &befehl);

// args: the command line without the program name, the command first.
// Exit codes: 0 done, 1 done with findings (see the report), 2 nothing done.
int ausfuehren(const QStringList &args);

} // namespace FluvdbUebernehmen
