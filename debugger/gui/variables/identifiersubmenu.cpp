/*
 * Fills a context submenu for one identifier and completes it as the debugger answers. Each
 * showing rebuilds the entries through populate(), which sends the type and function questions as
 * self-contained action objects. The type answer may start a third question for the value, and
 * every answer comes back through a public method that reveals a hidden entry. A function position
 * is first checked against the files that can be reached, then stored, and the view-source and
 * breakpoint entries read it from there when triggered.
 */
#include "debugger/gui/variables/identifiersubmenu.h"

#include "common/sourcelanguage.h"
#include "common/textexpansion.h"
#include "debugger/model/action.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/variablesresponse.h"
#include "protocol/replies/whatisresponse.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>

namespace {

constexpr int longestTitle = 80;

// One question about the identifier to the current process. It has no
// parent (the system model deletes it once answered) and is withdrawn when
// the context menu goes.
class MenuAction : public Action
{
public:
    MenuAction(const QString &identifier, IdentifierSubmenu *menu, VProcess *process)
        : mIdentifier(identifier), mMenu(menu), mProcess(process)
    {
        // Cancelling on destruction withdraws a question whose answer nobody could show any more.
        connect(menu, &QObject::destroyed, this, &Action::cancel);
    }

protected:
    QString mIdentifier;
    // Becomes null by itself when the menu is deleted, so the response handlers test it before
    // they deliver anything.
    QPointer<IdentifierSubmenu> mMenu;
    VProcess *mProcess = nullptr;
};

// "get type"; a type that is neither a function's nor an array's leads to
// the value question.
class PopulateAction : public MenuAction
{
public:
    using MenuAction::MenuAction;
    void handleResponse(Command *command, Response *response) override;
};

class EvaluateAction : public MenuAction
{
public:
    using MenuAction::MenuAction;
    void handleResponse(Command *command, Response *response) override
    {
        MenuAction::handleResponse(command, response);
        auto *variables = dynamic_cast<VariablesResponse *>(response);
        // The cast yields null for any other kind of response, which is then ignored and leaves
        // the value entry hidden.
        if (variables && mMenu)
            mMenu->showValue(variables->firstValueText());
    }
};

class IsFunctionAction : public MenuAction
{
public:
    using MenuAction::MenuAction;
    void handleResponse(Command *command, Response *response) override
    {
        MenuAction::handleResponse(command, response);
        auto *position = dynamic_cast<PositionResponse *>(response);
        if (position && mMenu)
            mMenu->receiveFunctionPosition(
                Position(position->function(), position->file(), position->line(), -1, quint64(position->address())));
    }
};

// Shows the type and then decides from its text whether to go on to the value. The follow-up is a
// separate action with the same identifier, menu and process, so it is cancelled with the menu
// too.
void PopulateAction::handleResponse(Command *command, Response *response)
{
    MenuAction::handleResponse(command, response);
    auto *whatis = dynamic_cast<WhatisResponse *>(response);
    if (!whatis || !mMenu)
        return;
    const QString type = whatis->type();
    if (type.isEmpty())
        return;
    mMenu->showType(type);
    // Only the last character is looked at: "double [10]" and "int (int)" stop here, while
    // "double" and "char *" go on to the value question.
    if (type.endsWith(QLatin1Char(')')) || type.endsWith(QLatin1Char(']')))
        return;
    // Asked only of a paused process; otherwise nothing is sent.
    if (!mProcess || !mProcess->isPaused() || !mProcess->master())
        return;
    mProcess->master()->getExpressionWithLimits(mIdentifier, -1, new EvaluateAction(mIdentifier, mMenu, mProcess));
}

} // namespace

IdentifierSubmenu::IdentifierSubmenu(QMenu *parent, const QString &identifier, const QString &fileName)
    : IdentifierMenu(parent)
    , mIdentifier(identifier)
    , mFileName(fileName)
{
    // An 81-character identifier is cut to its first 80 plus three dots. Only the title is
    // shortened; the questions and signals use the full mIdentifier.
    setTitle(identifier.size() <= longestTitle ? identifier
                                               : identifier.left(longestTitle) + QStringLiteral("..."));
    // The questions are sent when the submenu is about to open, so building it costs no debugger
    // traffic.
    connect(this, &QMenu::aboutToShow, this, &IdentifierSubmenu::populate);
}

QAction *IdentifierSubmenu::addEntry(const QString &text, void (IdentifierSubmenu::*slot)())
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
    // The watchpoint entry is created only when watchpoints are available, so its pointer must be
    // null otherwise. The list is only appended to below and would still hold the entries of the
    // last showing.
    mWatchpointAction = nullptr;
    mVariableActions.clear();
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    VProcess *process = group->currentProcess();
    if (!process) {
        // A disabled line stands in for the entries, and no question is sent.
        addAction(tr("No Process Selected"))->setEnabled(false);
        return;
    }
    process->getType(mIdentifier, new PopulateAction(mIdentifier, this, process));
    process->findFunction(mIdentifier, new IsFunctionAction(mIdentifier, this, process));

    mVariableActions << addEntry(tr("Add to &Evaluations"), &IdentifierSubmenu::addVarToEvaluate);
    if (Morphable::areWatchpointsAvailable()) {
        mWatchpointAction = addEntry(tr("Add &Watchpoint"), &IdentifierSubmenu::addVarToWatches);
        mVariableActions << mWatchpointAction;
    }
    mViewArrayAction = addEntry(tr("View &Array"), &IdentifierSubmenu::viewVarInMDA);
    mVariableActions << mViewArrayAction;
    if (!Morphable::isSingleProcessMode()) {
        QAction *compare = addEntry(tr("Compare Across &Processes"), &IdentifierSubmenu::sendVarToCPC);
        // With a single process there is nothing to compare it with.
        compare->setEnabled(VProcess::processCount() > 1);
        mVariableActions << compare;
    }
    mVariableActions << addEntry(tr("Compare Across &Threads"), &IdentifierSubmenu::sendVarToCTC);
    // The name is both a signal taking the text and a slot without arguments; the overload choice
    // picks the slot. This entry is not in mVariableActions, so it stays usable when the
    // identifier turns out to be a function.
    addEntry(tr("&Find In Files..."), qOverload<>(&IdentifierSubmenu::findInFiles));
    addSeparator();
    // The type and value entries are created hidden to reserve their place in the menu; showType()
    // and showValue() reveal them, and an unanswered question leaves no trace.
    mTypeAction = addAction(tr("Waiting for type info"));
    mTypeAction->setVisible(false);
    mValueAction = addAction(tr("Waiting for value info"));
    mValueAction->setVisible(false);
    addSeparator();
    mViewSourceAction = addEntry(viewSourceText(mIdentifier), qOverload<>(&IdentifierSubmenu::jumpTo));
    mViewSourceAction->setVisible(false);
    mAddBreakpointAction = addEntry(addBreakpointText(mIdentifier), &IdentifierSubmenu::addBreakpointIn);
    mAddBreakpointAction->setVisible(false);
}

void IdentifierSubmenu::showType(const QString &type)
{
    if (!mTypeAction || type.isEmpty())
        return;
    // An ampersand in a menu text marks a shortcut key, so a type such as "int &" has to be
    // escaped to be shown whole.
    mTypeAction->setText(escapeAmpersands(tr("Type is: %0").replace(QLatin1String("%0"), type)));
    mTypeAction->setEnabled(true);
    mTypeAction->setVisible(true);
}

void IdentifierSubmenu::showValue(const QString &value)
{
    if (!mValueAction || value.isEmpty())
        return;
    mValueAction->setText(tr("Value is: %0").replace(QLatin1String("%0"), value));
    mValueAction->setEnabled(true);
    mValueAction->setVisible(true);
}

// Settles on the best known position in steps. A backend file that the portal finds, with a
// positive line, is taken as it is. Otherwise a missing file may be replaced by a local path from
// the project index, and a definition known to the index overrides both. Without an index the
// backend's answer is applied unchanged.
void IdentifierSubmenu::receiveFunctionPosition(const Position &answer)
{
    Position position = answer;
    const QString file = position.file.filePath();
    bool exists = false;
    if (!file.isEmpty()) {
        if (Portal *portal = Portal::activePortal())
            exists = portal->getFileInfo(file).exists;
    }
    if (!(exists && position.line > 0)) {
        if (!exists && position.line > 0 && mProjectFilesIndex) {
            const QString local = mProjectFilesIndex->findLocalPath(file, false, true);
            if (!local.isEmpty())
                position.file = PathString(local);
        }
        if (mProjectFilesIndex) {
            // This replaces the whole position, including a local path found just above; without a
            // usable line the earlier result stays.
            const Position defined = mProjectFilesIndex->findFunctionDefinition(mIdentifier);
            if (defined.line > 0)
                position = defined;
        }
    }
    applyFunctionPosition(position);
}

void IdentifierSubmenu::applyFunctionPosition(const Position &position)
{
    // Stored before the check for entries, so functionPosition() returns it even if the menu has
    // never been shown.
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
    // The call with two arguments selects the inherited signal, not this slot of the same name.
    emit jumpTo(mFunctionPosition.file.filePath(), mFunctionPosition.line);
}

void IdentifierSubmenu::addBreakpointIn()
{
    // The entry becomes visible only once a function name is known, so the name sent here is not
    // empty.
    emit breakAtFunction(mFunctionPosition.function, mFunctionPosition.line, mFunctionPosition.file.filePath());
}
