#include "gui/projectfiles/projectfilesicons.h"

#include <QtGlobal>

// The resource's loader is declared by the macro, outside any namespace.
void initProjectFilesIcons()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(projectfilesicons);
        return true;
    }();
    Q_UNUSED(loaded);
}
