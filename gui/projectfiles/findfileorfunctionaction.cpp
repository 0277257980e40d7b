#include "gui/projectfiles/findfileorfunctionaction.h"

#include "common/position.h"
#include "gui/projectfiles/findfileorfunction.h"
#include "protocol/replies/positionresponse.h"

#include <QApplication>

FindFileOrFunctionAction::FindFileOrFunctionAction(FindFileOrFunction *dialog) : mDialog(dialog)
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
