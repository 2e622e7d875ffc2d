/*
 * Builds the main form's options from the session's rights and user and runs the form modally on
 * the session's data module; false when the session has none.
 */
#include "core/workbench/hauptfensterstart.h"

#include "core/platform/dialogausfuehrung.h"
#include "core/session/sitzung.h"

TravoGsgkMainForm::Optionen HauptfensterOptionen()
{
    const Sitzung &s = sitzung();
    TravoGsgkMainForm::Optionen optionen;
    optionen.bearbeitbar = s.rechte.darfBearbeiten();
    optionen.benutzer = s.benutzer;
    return optionen;
}

bool HauptfensterAusfuehren()
{
    Sitzung &s = sitzung();
    if (!s.dataModule)
        return false;
    TravoGsgkMainForm form(*s.dataModule, HauptfensterOptionen());
    return DialogAusfuehren(form) == QDialog::Accepted;
}
