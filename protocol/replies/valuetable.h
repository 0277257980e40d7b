#pragma once

// The plain value table in which the variables reply hands a module
// variable's values to the Fortran modules pane: C arrays allocated one by
// one with the malloc family, owned by whoever asked for the table.

#include <cstddef>

struct ValueTable
{
    enum { TextArrayCount = 4, NumberArrayCount = 3 };

    int count = 0;
    // One nested table or null per entry.
    ValueTable **children = nullptr;
    // Each array has one slot per entry plus a final null slot; a slot may
    // be null.
    char **texts[TextArrayCount] = {};
    int *numbers[NumberArrayCount] = {};
};

// Releases the table with every text, nested table and array it holds;
// null is ignored.
void freeValueTable(ValueTable *table);
