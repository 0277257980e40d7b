/*
 * Releases a table and its child tables depth first with std::free, each array after its elements;
 * `count` must match every non-null text and child array.
 */
#include "protocol/replies/valuetable.h"

#include <cstdlib>

void freeValueTable(ValueTable *table)
{
    if (!table)
        return;
    for (char **texts : table->texts) {
        if (!texts)
            continue;
        for (int i = 0; i < table->count; ++i)
            std::free(texts[i]);
        std::free(texts);
    }
    if (table->children) {
        for (int i = 0; i < table->count; ++i)
            freeValueTable(table->children[i]);
        std::free(table->children);
    }
    for (int *numbers : table->numbers)
        std::free(numbers);
    std::free(table);
}
