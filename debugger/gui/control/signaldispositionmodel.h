#pragma once

// The signals the target system knows, shown by the signal dispositions
// table. The list is process-wide: the backend's signal lists replace it,
// and the window refreshes it from the target's description when it is
// built.

#include "protocol/replies/targetsignal.h"

#include <QList>

class SignalDispositionModel
{
public:
    static QList<Signal> knownSignals();
    static void setKnownSignals(const QList<Signal> &signalList);
    // Replaces the known signals by the signal list of the current portal's
    // system description (an empty list when it cannot be had).
    static void loadKnownSignals();
};
