#pragma once

// The code viewer's configured font for the profiler's texts that show code
// or program data in it (the loading page, the program details).

#include <QFont>

// The configured family, as the font database has it (with its maker where
// the name gives one), at the configured point size; the system's fixed
// font stands in for a family that is not set or not installed, and its
// size for a size that is not set.
QFont codeViewerFont();
