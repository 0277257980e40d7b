/*
 * Sends the requests that fill the variable views and decides what the model shows meanwhile. A
 * refresh first cancels earlier requests, then looks at the process: with none, or a finished one,
 * it clears the model and ends the refresh; with a running one it clears without ending it; with a
 * paused one it starts the clear timer and sends a request. The action given to that request stops
 * the timer and ends the refresh when the reply comes.
 */
#include "debugger/gui/variables/kyrvariableactor.h"

#include "common/envswitches.h"
#include "common/sourcelanguage.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/variables/kyrvariableactions.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/morphable.h"
#include "gui/offlinesupport.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"

namespace {

constexpr int variableFetchLimit = 1000;

// A session runs: the system model exists and, where there is a main
// window, it says so.
bool variableSessionRunning()
{
    // Without a main window the existence of the system model is enough.
    if (!VSystem2::instance())
        return false;
    KyrMainGUI *gui = KyrMainGUI::instance();
    return !gui || gui->isSessionRunning();
}

// The current process when it is paused, else null.
VProcess *pausedCurrentProcess()
{
    VProcess *process = VProcess::current();
    return process && process->isPaused() ? process : nullptr;
}

} // namespace

KyrVariableActor::KyrVariableActor(VariableModel *model, QObject *parent) : Actor(parent), m_model(model)
{
    setSimultaneousSilentActionsAllowed(true);
    m_clearTimer.setSingleShot(true);
    // Old values stay visible for 100 ms to avoid flicker. A reply after 40 ms replaces them
    // directly; one after 250 ms finds them already cleared.
    m_clearTimer.setInterval(100);
    connect(&m_clearTimer, &QTimer::timeout, this, &KyrVariableActor::clear);
}

KyrVariableActor::~KyrVariableActor() = default;

void KyrVariableActor::clear()
{
    m_model->clearTopLevelValues();
}

void KyrVariableActor::cancelAll()
{
    ActorBase::cancel();
}

void KyrVariableActor::fetchMore(const QModelIndex &index, const QString &expression, int depth)
{
    VProcess *process = pausedCurrentProcess();
    if (!process || !process->master()) {
        // No action will be created to end this fetch, so it is ended here to keep the model's
        // count of outstanding fetches right.
        m_model->endFetchMore(index);
        return;
    }
    process->master()->getExpressionWithLimits(expression, variableFetchLimit,
                                               new KyrReplaceValueAction(this, index, depth));
}

void KyrVariableActor::setVariable(const QString &expression, const QString &value)
{
    if (VProcess *process = VProcess::current())
        process->setVariable(expression, value);
}

void KyrVariableActor::requestSparklines(const QStringList &expressions, const QStringList &baselineValues,
                                         const QList<int> &tags)
{
    if (!variableSessionRunning())
        return;
    const bool groupFocus = Morphable::focusMode() == Morphable::GroupFocus;
    // The switch turns off the thread comparison alone; group focus still gets its sparklines.
    if (!groupFocus && envSwitchEnabled("DISABLE_THREAD_SPARKLINES"))
        return;
    VProcess *process = VProcess::current();
    // Sparklines give way to requests already under way and are not queued for later.
    if (hasRunningActions(false) || !process)
        return;
    if (!groupFocus) {
        const StackResponse *stack = process->currentStack();
        // The frame index is checked before use: with three frames, 0 to 2 are looked up, while -1
        // or 3 skips the Python test and the request goes ahead. A current frame in a .py file
        // gets no thread comparison.
        if (stack && stack->currentFrame() >= 0 && stack->currentFrame() < stack->frameVector().size()
            && stack->frameVector().at(stack->currentFrame())->file().endsWith(QLatin1String(".py")))
            return;
        if (VMaster *master = process->master())
            master->getExpressionListForThreadCompare(currentProcessRank(), expressions, tags, baselineValues,
                                                      new StatisticsAction(this));
        return;
    }
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    // Leaves the processes that can be evaluated now: from a group of 0 to 3 with 1 running and 3
    // finished, 0 and 2 remain.
    const ProcessSet paused =
        group->processes().subtracted(VProcess::runningProcesses()).subtracted(VProcess::finishedProcesses());
    if (VMaster *master = process->master())
        master->getExpressionListForGroupCompare(paused, expressions, tags, baselineValues,
                                                 new StatisticsAction(this));
}

void KyrVariableActor::requestType(const QModelIndex &index, const QString &expression)
{
    // A type request is dropped, not postponed, while other actions run.
    if (hasRunningActions(false))
        return;
    if (VProcess *process = VProcess::current())
        process->getType(expression, new GetTypeAction(this, index));
}

// ---------------------------------------------------------------------------
// The four views' refreshes
// ---------------------------------------------------------------------------

void KyrLocalsActor::clear()
{
    // Goes further than the base version, which clears the top-level values.
    model()->clearNonPersistentData();
}

VProcess *KyrVariableActor::pausedProcessForRefresh()
{
    // Does the shared checks for locals and registers. A null result means the model has been
    // dealt with here and the caller has nothing to request.
    VProcess *process = VProcess::current();
    if (!process || process->isFinished()) {
        model()->clear();
        model()->endModelRefresh();
        return nullptr;
    }
    if (process->isRunning()) {
        model()->clearNonPersistentData();
        return nullptr;
    }
    return process;
}

void KyrLocalsActor::refresh()
{
    cancelAll();
    if (VProcess *process = pausedProcessForRefresh()) {
        // Started before the request, so that a reply always finds the timer running and can stop
        // it.
        clearTimer()->start();
        process->getVariables(new KyrLocalsAction(this));
    }
}

void KyrRegistersActor::refresh()
{
    cancelAll();
    VProcess *process = pausedProcessForRefresh();
    if (VMaster *master = process ? process->master() : nullptr) {
        clearTimer()->start();
        master->getRegisters(new RegistersAction(this));
    }
}

void KyrCurrentLineActor::refresh()
{
    cancelAll();
    KyrMainGUI *gui = KyrMainGUI::instance();
    // The cast gives null for a code editor of another kind, which is then treated like having no
    // editor.
    auto *editor = gui && gui->isSessionRunning() ? qobject_cast<KyrCodeEditor *>(gui->currentCodeEditor()) : nullptr;
    if (!editor) {
        model()->clear();
        model()->endModelRefresh();
        return;
    }
    // Sent before the names are read and even if there are none, so the option follows the
    // language of the file shown.
    emit enableVarsFromControlFlowStmt(!isPythonFile(editor->fileName()));
    const QStringList names =
        editor->selectedLinesVariables(KyrConfig::instance()->showControlFlowStatementVariables());
    if (names.isEmpty()) {
        model()->clearNonPersistentData();
        model()->endModelRefresh();
        return;
    }
    VProcess *process = VProcess::current();
    if (!process || process->isFinished()) {
        model()->clear();
        model()->endModelRefresh();
    } else if (process->isRunning()) {
        // The names are still those of the selected lines, so the values alone are cleared.
        model()->clearTopLevelValues();
    } else {
        clearTimer()->start();
        process->getExpressionListSilent(names, new KyrCurrentLineAction(this));
    }
}

void KyrEvaluateActor::refresh()
{
    cancelAll();
    VProcess *process = VProcess::current();
    if (!process || process->isFinished()) {
        // The expressions belong to the user and must outlive the process, so this view clears
        // values where the others clear the whole model.
        model()->clearTopLevelValues();
        model()->endModelRefresh();
        return;
    }
    if (process->isRunning()) {
        model()->clearTopLevelValues();
        return;
    }
    QStringList expressions;
    QList<int> tags;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const VariableItem item = model()->item(model()->index(row, 0));
        // Both lists grow together, so position i holds the expression and tag of the same row.
        // The tags let KyrEvaluateAction find the rows again when the reply is applied.
        expressions << item.expression(VariableItem::RequestForm);
        tags << item.tag();
    }
    if (expressions.isEmpty()) {
        // Nothing to ask: the refresh is over.
        model()->endModelRefresh();
        return;
    }
    clearTimer()->start();
    if (OfflineSupport::isOffline())
        process->getOfflineExpressionListWithTags(expressions, tags, variableFetchLimit, new KyrEvaluateAction(this));
    else
        process->getExpressionListWithTags(expressions, tags, variableFetchLimit, new KyrEvaluateAction(this));
}
