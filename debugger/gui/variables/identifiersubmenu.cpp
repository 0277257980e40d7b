#include "debugger/gui/variables/identifiersubmenu.h"

#include "common/sourcelanguage.h"
#include "common/textexpansion.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"

#include <QAction>
#include <QKeySequence>

namespace {

constexpr int longestTitle = 80;

} // namespace

IdentifierSubmenu::IdentifierSubmenu(QMenu *parent, const QString &identifier, const QString &fileName)
    : QMenu(parent)
    , mIdentifier(identifier)
    , mFileName(fileName)
{
    setTitle(identifier.size() <= longestTitle ? identifier
                                               : identifier.left(longestTitle) + QStringLiteral("..."));
    connect(this, &QMenu::aboutToShow, this, &IdentifierSubmenu::populate);
}

QAction *IdentifierSubmenu::addEntry(const QString &text, const char *slot)
{
    QAction *entry = addAction(text, this, slot);
    entry->setShortcut(QKeySequence());
    return entry;
}

QString IdentifierSubmenu::viewSourceText(const QString &name) const
{
    return tr("View source for \"%1\"").arg(escapeAmpersands(name));
}

QString IdentifierSubmenu::addBreakpointText(const QString &name) const
{
    return tr("Add breakpoint in \"%1\"").arg(escapeAmpersands(name));
}

void IdentifierSubmenu::populate()
{
    clear();
    mWatchpointAction = nullptr;
    mVariableActions.clear();
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    if (!group->currentProcess()) {
        addAction(tr("No Process Selected"))->setEnabled(false);
        return;
    }

    mVariableActions << addEntry(tr("Add to &Evaluations"), SLOT(addVarToEvaluate()));
    if (Morphable::areWatchpointsAvailable()) {
        mWatchpointAction = addEntry(tr("Add &Watchpoint"), SLOT(addVarToWatches()));
        mVariableActions << mWatchpointAction;
    }
    mViewArrayAction = addEntry(tr("View &Array"), SLOT(viewVarInMDA()));
    mVariableActions << mViewArrayAction;
    if (!Morphable::isSingleProcessMode()) {
        QAction *compare = addEntry(tr("Compare Across &Processes"), SLOT(sendVarToCPC()));
        compare->setEnabled(VProcess::processCount() > 1);
        mVariableActions << compare;
    }
    mVariableActions << addEntry(tr("Compare Across &Threads"), SLOT(sendVarToCTC()));
    addEntry(tr("&Find In Files..."), SLOT(findInFiles()));
    addSeparator();
    mTypeAction = addAction(tr("Waiting for type info"));
    mTypeAction->setVisible(false);
    mValueAction = addAction(tr("Waiting for value info"));
    mValueAction->setVisible(false);
    addSeparator();
    mViewSourceAction = addEntry(viewSourceText(mIdentifier), SLOT(jumpTo()));
    mViewSourceAction->setVisible(false);
    mAddBreakpointAction = addEntry(addBreakpointText(mIdentifier), SLOT(addBreakpointIn()));
    mAddBreakpointAction->setVisible(false);
}

void IdentifierSubmenu::applyFunctionPosition(const Position &position)
{
    mFunctionPosition = position;
    if (!mViewSourceAction)
        return;
    if (position.line > 0) {
        mViewSourceAction->setEnabled(true);
        mViewSourceAction->setVisible(true);
    }
    if (!position.function.isEmpty()) {
        mViewSourceAction->setText(viewSourceText(position.function));
        mAddBreakpointAction->setText(addBreakpointText(position.function));
        mAddBreakpointAction->setEnabled(true);
        mAddBreakpointAction->setVisible(true);
        for (QAction *entry : qAsConst(mVariableActions))
            entry->setEnabled(false);
    }
    const bool python = isPythonFile(mFileName);
    mViewArrayAction->setEnabled(!python);
    if (mWatchpointAction)
        mWatchpointAction->setEnabled(!python);
}

void IdentifierSubmenu::jumpTo()
{
    emit jumpTo(mFunctionPosition.file.filePath(), mFunctionPosition.line);
}

void IdentifierSubmenu::addBreakpointIn()
{
    emit breakAtFunction(mFunctionPosition.function, mFunctionPosition.line, mFunctionPosition.file.filePath());
}
