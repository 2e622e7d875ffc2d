#pragma once

#include <QStringList>

// The commands pruefen, vergleichen, szenario and statistik of fluvdb.
namespace FluvdbPruefen {

bool zustaendig(const QString &befehl);

// args: the command line without the program name, the command first.
// Exit codes: 0 done (pruefen: no findings), 1 pruefen found something,
// 2 error (usage, unknown water body or archive, database, file), 3
// vergleichen wrote its GeoPackage with a report (sections without a whole
// geometry) on stderr.
int ausfuehren(const QStringList &args);

} // namespace FluvdbPruefen
