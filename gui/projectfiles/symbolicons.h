#pragma once

// The picture of each tag type (function, class, macro ...), for the
// project files tree and the find dialog.

#include <QPixmap>

class SymbolIcons
{
public:
    // A copy of the type's picture; types without one of their own (the
    // file type included) get the "other" picture, with a debug message.
    static QPixmap icon(int symbolType);
};
