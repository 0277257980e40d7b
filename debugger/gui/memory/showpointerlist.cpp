#include "debugger/gui/memory/showpointerlist.h"

#include "debugger/gui/memory/memoryusagedialog.h"
#include "protocol/replies/pointerlistresponse.h"

ShowPointerList::ShowPointerList(MemoryUsageDialog *view, const QString &key) : m_key(key), m_view(view) {}

ShowPointerList::~ShowPointerList() = default;

void ShowPointerList::handleResponse(Command *, Response *response)
{
    auto *pointers = dynamic_cast<PointerListResponse *>(response);
    if (!pointers || response->command() != QLatin1String("get pointers")) {
        qWarning("ShowPointerList::execute : unrecognised response %p.", static_cast<void *>(response));
        return;
    }
    if (m_view)
        m_view->displayAddressInfo(m_key, pointers);
}

#include "moc_showpointerlist.cpp"
