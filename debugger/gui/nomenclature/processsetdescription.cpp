/*
 * Puts the current model's rank word in front of the text for a set of ranks.
 */
#include "debugger/gui/nomenclature/processsetdescription.h"

#include "debugger/gui/nomenclature/nomenclature.h"
#include "gui/processsettext.h"

QString describeProcessSet(const ProcessSet &set, bool capitalised, int maxLength, int wrapWidth, bool useStride,
                           bool *truncated, bool withTotal)
{
    // An empty set takes the plural. The fallback is requested so that the word is never missing.
    return QStringLiteral("%1 %2").arg(Nomenclature::ranksTerm(capitalised, set.size() != 1, false, true),
                                       processSetToString(set, maxLength, wrapWidth, useStride, truncated, withTotal));
}
