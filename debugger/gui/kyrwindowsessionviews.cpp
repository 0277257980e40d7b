#include "debugger/gui/kyrwindowsessionviews.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/processes/kyrprocessdetails.h"

void KyrWindowSessionViews::fillProcessDetails()
{
    if (KyrProcessDetails *details = m_gui->processDetails())
        details->fill();
}

bool KyrWindowSessionViews::hasParallelStackView() const
{
    return m_gui->parallelStackView() != nullptr;
}

OfflineLog *KyrWindowSessionViews::logbookView() const
{
    return m_gui->logbookView();
}
