#pragma once

// The icon provider of the file dialogs. Remote files do not exist here, so
// it never looks at a file: the icon of a file's type comes from its name's
// extension (the type the desktop's MIME database guesses for it, drawn from
// the icon theme) and is cached per extension for the whole process.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QFileIconProvider>

class KYR_UTIL_GUI_EXPORT WinIconProvider : public QFileIconProvider
{
public:
    QIcon icon(const QFileInfo &info) const override;
    using QFileIconProvider::icon;

    // The pixmap-cache key of a file's small icon ("qt_.CPP"), or an empty
    // text when such files are looked up every time (or get no icon).
    static QString cacheKey(const QFileInfo &info);
};
