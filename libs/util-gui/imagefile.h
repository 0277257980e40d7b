#pragma once

// Images the program saves, written whole or not at all: encoded in memory
// first, then handed to the whole-file save (libs/util/savefile.h), so a
// failed or killed save leaves the old file as it was.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QByteArray>
#include <QString>

class QImage;

// Saves `image` at `path` in `format` (an image format name such as "png";
// empty: the one the path's suffix names). False when the format is not
// one Qt writes or the file could not be written; `reason`, when given,
// then receives why ("Unsupported image format", "No space left on
// device").
KYR_UTIL_GUI_EXPORT bool saveImageFile(const QImage &image, const QString &path, const QByteArray &format = {},
                                       QString *reason = nullptr);
