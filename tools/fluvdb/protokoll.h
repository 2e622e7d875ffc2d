#pragma once

#include <QStringList>

// The command protokoll of fluvdb: lists the change log, deletes old entries.
namespace FluvdbProtokoll {

bool zustaendig(const QString &befehl);

// args: the command line without the program name, the command first.
// Exit codes: 0 done, 2 error (usage, database, missing right).
int ausfuehren(const QStringList &args);

} // namespace FluvdbProtokoll
