#pragma once

// The windows are laid out for the fonts of the original desktop (Arial, MS
// Sans Serif). Maps them to installed fonts of the same metrics (Liberation
// Sans), so captions keep their designed widths. Safe to call repeatedly.
void SchriftenEinrichten();
