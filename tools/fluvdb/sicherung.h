#pragma once

#include <QStringList>

// The commands backup, restore and validate of fluvdb.
namespace FluvdbSicherung {

bool zustaendig(const QString &befehl);

// args: the command line without the program name, the command first.
// Exit codes: 0 done (validate: no fault found), 1 error (usage, database,
// file, server), 3 validate found faults.
int ausfuehren(QStringList args);

} // namespace FluvdbSicherung
