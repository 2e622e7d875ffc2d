#pragma once

// Until the workbench window is wired in: a modal overview of the session
// (database, user, water bodies). Returns true when closed with OK.
bool PlatzhalterfensterZeigen();
