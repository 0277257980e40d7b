#pragma once

// The session views over the debugger window's own docks, once they are
// built: its logbook view, its process details window and its parallel
// stack view. The process-group rows stay the model's groups, which the
// process-group bar follows.

#include "debugger/gui/kyrsessionviews.h"

class KyrMainGUI;

class KyrWindowSessionViews : public KyrSessionViews
{
public:
    explicit KyrWindowSessionViews(KyrMainGUI *gui) : m_gui(gui) {}

    void fillProcessDetails() override;
    bool hasParallelStackView() const override;
    OfflineLog *logbookView() const override;

private:
    KyrMainGUI *m_gui = nullptr;
};
