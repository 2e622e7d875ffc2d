#pragma once

#include <QStringList>

// The commands ausgeben, liefern and einspielen of fluvdb: a lot handed out
// to a firm as a package, delivered back as a package, imported into the
// office database.
namespace FluvdbLieferung {

bool zustaendig(const QString &befehl);

// args: the command line without the program name, the command first.
// Exit codes: 0 done; 1 imported, but with conflicts or refused water
// bodies; 2 nothing done (usage, database, refused package, missing right).
int ausfuehren(const QStringList &args);

} // namespace FluvdbLieferung
