// Fonts the windows are laid out for.
#pragma once

// Makes sure the program's windows can use Tahoma, the font their layouts are
// measured in. Where the system has no Tahoma, a metric-compatible copy from
// the system's font folders is loaded into the application. Safe to call more
// than once; a missing copy only means Qt falls back to another font.
void LoadApplicationFonts();
