#pragma once

#include "libs/util-gui/kyrutilgui_global.h"

#include <QFont>

// A font for terminal-like text at the point size: a known terminal family
// when one is installed and usable, else the best-scored installed family
// (fixed pitch, scalable, the size offered in every style, bold and italic
// styles), else the default font's last-resort family.
KYR_UTIL_GUI_EXPORT QFont findGoodFont(int pointSize);
