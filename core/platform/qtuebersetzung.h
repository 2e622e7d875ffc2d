#pragma once

// Qt's own texts (the buttons and labels of the standard dialogs: file
// dialog, message box, button boxes) in German, from Qt's installed
// translations. Needs the application object; safe to call repeatedly.
// False when the translations are not installed (the texts stay English).
bool QtUebersetzungLaden();
