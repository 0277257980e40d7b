// The memory-debugging scene: the settings dialog for every process of the
// session, offering the allocator choices and the preload controls.

#include "debugger/gui/kyrscreenshots.h"

#include "debugger/gui/memory/memorydebuggeroptions.h"
#include "debugger/model/vprocess.h"

#include <memory>

void KyrScreenshots::memoryDebuggerOptions()
{
    const auto dialog = std::make_unique<MemoryDebuggerOptions>(VProcess::allProcesses(), targetWidget(), false, true);
    dialog->show();
    grabWidget(dialog.get(), QStringLiteral("kyr_memory_debugging_options.png"), false);
}
