// The scene of the warning that complete MPI rank information was not
// found: the error reporter builds its message box for the code, which is
// grabbed and deleted.

#include "debugger/gui/kyrscreenshots.h"

#include "common/errors/gui/guiexceptionhandler.h"
#include "common/errors/gui/parallelmessagebox.h"
#include "debugger/gui/screenshots/screenshotimages.h"
#include "protocol/replies/exception.h"

#include <memory>

void KyrScreenshots::mpiRankWarning()
{
    GuiExceptionHandler handler(true, targetWidget());
    const auto warning = std::make_unique<Exception>(5020, QString(), nullptr, nullptr, 0);
    handler.handleException(warning.get());
    const QList<ParallelMessageBox *> boxes = handler.openDialogs();
    if (boxes.isEmpty())
        return;
    std::unique_ptr<ParallelMessageBox> box(boxes.first());
    grabWidget(box.get(), QStringLiteral("kyr_mpi_rank_error.png"), false, ScreenshotImages::wholeWidget(), true);
}
