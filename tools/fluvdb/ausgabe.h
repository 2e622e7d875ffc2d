#pragma once

#include <QString>

// What fluvdb tells its caller: results line by line on stdout, failures on
// stderr after everything written so far, so that both read in order.
namespace FluvdbAusgabe {

void zeile(const QString &text);
void fehler(const QString &text);

}
