#pragma once

#include <QStringList>

// The commands sitzungen and trennen of fluvdb: who is attached to a database
// with which open transactions, and ending one of those attachments.
namespace FluvdbSitzungen {

bool zustaendig(const QString &befehl);

// args: the command line without the program name, the command first.
// Exit codes: 0 done, 2 error (usage, database, missing right, no such
// attachment).
int ausfuehren(const QStringList &args);

} // namespace FluvdbSitzungen
