#include "gui/projectfiles/findfileorfunctionaction.h"

#include "common/position.h"
#include "debugger/model/vsystem2.h"
#include "gui/projectfiles/findfileorfunction.h"
#include "protocol/replies/positionresponse.h"

#include <QApplication>

// The session's system owns the request: when the session ends unanswered,
// the request goes with it and takes its busy cursor away.
FindFileOrFunctionAction::FindFileOrFunctionAction(FindFileOrFunction *dialog)
    : Action(VSystem2::instance()), mDialog(dialog)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

FindFileOrFunctionAction::~FindFileOrFunctionAction()
{
    QApplication::restoreOverrideCursor();
}

void FindFileOrFunctionAction::handleResponse(Command *, Response *response)
{
    Position position;
    if (const auto *answer = dynamic_cast<const PositionResponse *>(response)) {
        if (answer->line() > 0) {
            const qint64 address = answer->address();
            position = Position(answer->function(), answer->file(), answer->line(), -1,
                                address == -1 ? 0 : quint64(address));
        }
    }
    if (mDialog)
        mDialog->receiveFunctionPosition(position);
}

#include "moc_findfileorfunctionaction.cpp"
