// The source view's breakpoint marks, its margin clicks and menus, and the
// debugger entries of its text context menu.

#include "gui/sourceviews/kyrcodeeditor.h"

#include "common/sourcelanguage.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/sessionterms.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "gui/sourceviews/identifiermenu.h"
#include "gui/sourceviews/kyrsourceviewhost.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QMenu>

namespace {

// One text for the whole program, translated once.
const QString &allOfTheAboveText()
{
    // deleteBreakpointActioned() tells this entry from the others by its text, so menu and slot
    // must use the very same string. Keeping the first translation holds them equal even if the
    // language changes in between.
    static const QString text = QCoreApplication::translate("KyrCodeEditor", "All of the above");
    return text;
}

// The number an entry of the menus carries.
bool actionNumber(QObject *sender, int &number)
{
    // Fails for a sender that is no action and for data that is unset or no number, so the slots
    // then emit nothing instead of working with 0. What the number means depends on the entry: a
    // line for adding, for running and for the entry that covers all, a breakpoint id for the
    // rest.
    auto *action = qobject_cast<QAction *>(sender);
    if (!action)
        return false;
    bool ok = false;
    number = action->data().toInt(&ok);
    return ok;
}

QIcon breakpointIcon(const Breakpoint *breakpoint)
{
    // Whether the breakpoint is enabled does not show in the icon; the menu for a single
    // breakpoint tells it by its Disable or Enable text.
    const bool tracepoint = breakpoint->type() == SimpleBreakpoint::TracepointType;
    const bool conditional = breakpoint->hasCondition();
    if (tracepoint)
        return QIcon(conditional ? QStringLiteral(":/codedoc/tracepoint-conditional.xpm")
                                 : QStringLiteral(":/codedoc/tracepoint.xpm"));
    return QIcon(conditional ? QStringLiteral(":/codedoc/breakpoint-conditional.xpm")
                             : QStringLiteral(":/codedoc/breakpoint.xpm"));
}

} // namespace

BreakpointTextMark *KyrCodeEditor::breakpointMarkAt(int line) const
{
    // Only the first mark of the line counts. If it is of another kind the cast gives null, as for
    // a line without marks, and callers treat the line as having no breakpoints.
    const Scrivel::TextMarks marks = textWidget()->markableInterface()->marksAt(line);
    return marks.isEmpty() ? nullptr : dynamic_cast<BreakpointTextMark *>(marks.first());
}

void KyrCodeEditor::updateBreakpointMarks()
{
    // Cleared before the model is tested, so a view without a model keeps no old breakpoints.
    // Starting afresh also covers breakpoints that were deleted or moved to another line.
    clearBreakpointMarks();
    if (!mBreakpointModel)
        return;

    const QList<Breakpoint *> breakpoints = mBreakpointModel->breakpointsInFile(getDebugPath());
    for (Breakpoint *breakpoint : breakpoints) {
        const int line = breakpoint->line();
        // Lines count from 1, so such a breakpoint has no place in the margin; the remaining ones
        // are still shown.
        if (line < 1) {
            qWarning() << Q_FUNC_INFO << "Ignoring breakpoint at line" << line << " as line not >= 1";
            continue;
        }
        addBreakpointMark(line, breakpoint, true);
    }
}

void KyrCodeEditor::clearBreakpointMarks()
{
    Scrivel::MarkableInterface *marks = textWidget()->markableInterface();
    // The loop runs over its own list, so removing marks does not disturb it.
    const Scrivel::TextMarks existing = marks->marks();
    for (Scrivel::ITextMark *mark : existing) {
        auto *breakpointMark = dynamic_cast<BreakpointTextMark *>(mark);
        if (!breakpointMark)
            continue;
        // Emptied before it is removed: a mark that still held breakpoints could take them out of
        // the model when the view lets it go, and a mere redraw must not do that. A mark holding
        // something besides breakpoints stays in the margin.
        breakpointMark->clearBreakpoints();
        if (breakpointMark->isEmpty())
            marks->removeMark(breakpointMark);
    }
}

void KyrCodeEditor::addBreakpointMark(int line, Breakpoint *breakpoint, bool removesBreakpoints)
{
    Scrivel::MarkableInterface *marks = textWidget()->markableInterface();
    // Breakpoints on the same line share a mark: the first one creates it and the next finds it
    // here. removesBreakpoints then has no effect, as it is applied only to a mark made by this
    // call.
    if (BreakpointTextMark *mark = breakpointMarkAt(line)) {
        mark->addBreakpoint(breakpoint);
        marks->updateMark(mark);
        return;
    }
    auto *created = new BreakpointTextMark(line);
    created->addBreakpoint(breakpoint);
    if (!removesBreakpoints)
        created->setRemovesBreakpoints(false);
    marks->addMark(created);
}

// --- Margin clicks and menus ---------------------------------------------------------

void KyrCodeEditor::markRequested(int line, Qt::KeyboardModifiers modifiers, Qt::MouseButton)
{
    BreakpointTextMark *mark = breakpointMarkAt(line);
    // A mark can outlive its breakpoints, so one without any counts as a free line.
    if (!mark || !mark->hasBreakpoints()) {
        emit requestBreakpoint(line, getDebugPath());
        return;
    }
    const QList<Breakpoint *> breakpoints = mark->breakpoints();
    // Shift toggles only where the choice is clear: with two or more breakpoints on the line the
    // click does nothing, and it does not fall through to the deletion below.
    if (modifiers & Qt::ShiftModifier) {
        if (breakpoints.size() == 1)
            emit toggleBreakpoint(breakpoints.first()->id());
        return;
    }
    // A plain click asks to delete disabled breakpoints too, unlike the menu entry for all of
    // them.
    for (Breakpoint *breakpoint : breakpoints)
        emit deleteBreakpoint(breakpoint->id());
}

void KyrCodeEditor::markContextMenuRequested(int line, QMenu *contextMenu)
{
    // contextMenuRequested() makes the same test before it adds these entries; keep the two alike.
    if (!isSource() || Morphable::isCoreMode())
        return;
    if (!contextMenu->isEmpty())
        contextMenu->addSeparator();
    addBreakpointMenuEntries(line, contextMenu);
}

QString KyrCodeEditor::shortenedHint(const QString &hint)
{
    if (hint.size() <= 50)
        return hint;
    // Cuts behind the last comma if it lies within the first 50 characters, which keeps the names
    // whole. A hint of 60 characters with its last comma at index 30 keeps 31 of them; with that
    // comma at 55, or with none, the cut comes at 50, even inside a name.
    const int comma = hint.lastIndexOf(QLatin1Char(','));
    if (comma < 0 || comma >= 50)
        return hint.left(50) + QLatin1String("...");
    return hint.left(comma + 1) + QLatin1String("...");
}

// Who a new breakpoint is for: the current group, process or thread.
QString KyrCodeEditor::focusTargetText(VProcessGroup *group, VProcess *process) const
{
    // Neither pointer is tested here: addNewPointAction() returns earlier without a group or a
    // process. The host's terms are preferred and the general ones serve when there is no host.
    // Thread 2 of rank 3 ends in "3.2".
    KyrSourceViewHost *services = host();
    switch (Morphable::focusMode()) {
    case Morphable::GroupFocus:
        return group->name();
    case Morphable::ProcessFocus:
        return QStringLiteral("%1 %2")
            .arg(services ? services->processesTerm(false, false) : SessionTerms::singular(SessionTerms::Process))
            .arg(process->rank());
    case Morphable::ThreadFocus:
        return QStringLiteral("%1 %2.%3")
            .arg(services ? services->threadsTerm(false, false) : SessionTerms::singular(SessionTerms::Thread))
            .arg(process->rank())
            .arg(process->currentThreadId());
    default:
        return QStringLiteral("-");
    }
}

void KyrCodeEditor::addNewPointAction(int line, QMenu *menu, int kind, void (KyrCodeEditor::*slot)(),
                                      const QString &hint)
{
    // Without a group, or without a current process in a session of several, the entry is left out
    // rather than disabled.
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    // The texts for several processes have two places, filled in turn by the target and the hint;
    // the others take the hint alone, as in "Add tracepoint (i, j)".
    const bool multiProcess = Morphable::isMultiProcess();
    QString text;
    QString iconPath;
    switch (kind) {
    case SimpleBreakpoint::BreakpointType:
        text = multiProcess ? tr("Add breakpoint for %1 %2") : tr("Add breakpoint %1");
        iconPath = QStringLiteral(":/codedoc/add-breakpoint.xpm");
        break;
    case SimpleBreakpoint::WatchpointType:
        text = multiProcess ? tr("Add watchpoint %1 %2") : tr("Add watchpoint %1");
        break;
    default:
        text = multiProcess ? tr("Add tracepoint for %1 %2") : tr("Add tracepoint %1");
        iconPath = QStringLiteral(":/codedoc/add-tracepoint.xpm");
        break;
    }

    if (multiProcess) {
        VProcess *process = group->currentProcess();
        if (!process)
            return;
        text = text.arg(focusTargetText(group, process));
    }
    // An empty hint must go through arg() as well, or the last placeholder would show in the menu.
    text = text.arg(hint.isEmpty() ? QString() : QLatin1Char('(') + shortenedHint(hint) + QLatin1Char(')'));

    QAction *action = iconPath.isEmpty() ? menu->addAction(text) : menu->addAction(QIcon(iconPath), text);
    connect(action, &QAction::triggered, this, slot);
    action->setShortcut(QKeySequence());
    // The slot reads the line back with actionNumber() when the entry is chosen.
    action->setData(line);
    // Disabled where the line already has a point of the same kind, so a tracepoint can still join
    // a breakpoint. Without a model the entry stays enabled.
    bool enabled = !mBreakpointModel || mBreakpointModel->breakpointsAt(getDebugPath(), line, kind).isEmpty();
    if (kind == SimpleBreakpoint::TracepointType && isPythonFile(fileName()))
        enabled = false;
    action->setEnabled(enabled);
}

void KyrCodeEditor::addBreakpointMenuEntries(int line, QMenu *menu)
{
    const QString plain = variablesOnLines(false, line).join(QLatin1String(", "));
    QString withControlFlow = variablesOnLines(true, line).join(QLatin1String(", "));
    // Dropped when the controlling lines add no names, so that the same tracepoint is not offered
    // twice: "i, j" against "i, j, n" gives two tracepoint entries, "i, j" in both gives one.
    if (withControlFlow == plain)
        withControlFlow.clear();

    addNewPointAction(line, menu, SimpleBreakpoint::BreakpointType, &KyrCodeEditor::addBreakpointActioned, QString());
    addNewPointAction(line, menu, SimpleBreakpoint::TracepointType, &KyrCodeEditor::addTracepointActioned, plain);
    if (!withControlFlow.isEmpty())
        addNewPointAction(line, menu, SimpleBreakpoint::TracepointType,
                          &KyrCodeEditor::addTracepointWithControlFlowActioned, withControlFlow);
    menu->addSeparator();
    addExistingBreakpointEntries(line, menu);
}

// Delete, edit and toggle entries for the breakpoints of the line: on the
// menu itself for one, in three submenus for several.
void KyrCodeEditor::addExistingBreakpointEntries(int line, QMenu *menu)
{
    BreakpointTextMark *mark = breakpointMarkAt(line);
    const QList<Breakpoint *> breakpoints = mark ? mark->breakpoints() : QList<Breakpoint *>();
    if (breakpoints.isEmpty())
        return;

    auto entryText = [](const Breakpoint *breakpoint) {
        return breakpoint->type() == SimpleBreakpoint::TracepointType
            ? tr("tracepoint for %0").replace(QLatin1String("%0"), breakpoint->scopeText(true))
            : tr("breakpoint for %0").replace(QLatin1String("%0"), breakpoint->scopeText(true));
    };

    if (breakpoints.size() == 1) {
        const Breakpoint *breakpoint = breakpoints.first();
        const QString entry = entryText(breakpoint);
        const QIcon icon = breakpointIcon(breakpoint);
        const struct
        {
            QString text;
            void (KyrCodeEditor::*slot)();
        } entries[] = {
            {tr("Delete ") + entry, &KyrCodeEditor::deleteBreakpointActioned},
            {tr("Edit ") + entry, &KyrCodeEditor::editBreakpointActioned},
            {(breakpoint->isEnabled() ? tr("Disable ") : tr("Enable ")) + entry,
             &KyrCodeEditor::toggleBreakpointActioned},
        };
        for (const auto &e : entries) {
            QAction *action = menu->addAction(icon, e.text);
            // The slots of these entries expect a breakpoint id, whereas the entries for new
            // points carry a line.
            action->setData(breakpoint->id());
            connect(action, &QAction::triggered, this, e.slot);
        }
        return;
    }

    const struct
    {
        QString title;
        void (KyrCodeEditor::*slot)();
    } submenus[] = {
        {tr("Delete break/trace-point"), &KyrCodeEditor::deleteBreakpointActioned},
        {tr("Edit break/trace-point"), &KyrCodeEditor::editBreakpointActioned},
        {tr("Toggle break/trace-point"), &KyrCodeEditor::toggleBreakpointActioned},
    };
    QList<QMenu *> made;
    for (const auto &s : submenus) {
        // Made a child of the menu because addMenu() takes no ownership of a submenu; it is
        // deleted together with the menu.
        auto *submenu = new QMenu(s.title, menu);
        for (const Breakpoint *breakpoint : breakpoints) {
            QAction *action = submenu->addAction(breakpointIcon(breakpoint), entryText(breakpoint));
            action->setData(breakpoint->id());
            connect(action, &QAction::triggered, this, s.slot);
        }
        made.append(submenu);
    }
    // Goes into the first submenu, which must therefore remain the one for deleting. It carries
    // the line instead of an id, and the breakpoints are looked up when it is chosen.
    QAction *all = made.first()->addAction(allOfTheAboveText());
    all->setData(line);
    connect(all, &QAction::triggered, this, &KyrCodeEditor::deleteBreakpointActioned);
    for (QMenu *submenu : qAsConst(made))
        menu->addMenu(submenu);
}

void KyrCodeEditor::addBreakpointActioned()
{
    int line = 0;
    if (actionNumber(sender(), line))
        emit requestBreakpoint(line, getDebugPath());
}

void KyrCodeEditor::addTracepointActioned()
{
    int line = 0;
    // The names are looked up again rather than taken from the entry, whose text may hold a
    // shortened hint.
    if (actionNumber(sender(), line))
        emit requestTracepoint(line, getDebugPath(), variablesOnLines(false, line));
}

void KyrCodeEditor::addTracepointWithControlFlowActioned()
{
    int line = 0;
    if (actionNumber(sender(), line))
        emit requestTracepoint(line, getDebugPath(), variablesOnLines(true, line));
}

void KyrCodeEditor::editBreakpointActioned()
{
    int id = 0;
    if (actionNumber(sender(), id))
        emit editBreakpoint(id);
}

void KyrCodeEditor::toggleBreakpointActioned()
{
    int id = 0;
    if (actionNumber(sender(), id))
        emit toggleBreakpoint(id);
}

void KyrCodeEditor::deleteBreakpointActioned()
{
    int number = 0;
    if (!actionNumber(sender(), number))
        return;
    auto *action = qobject_cast<QAction *>(sender());
    if (action->text() != allOfTheAboveText()) {
        emit deleteBreakpoint(number);
        return;
    }
    // The number is the line: every enabled breakpoint there goes.
    BreakpointTextMark *mark = breakpointMarkAt(number);
    // The mark may have gone while the menu was open.
    if (!mark)
        return;
    const QList<Breakpoint *> breakpoints = mark->breakpoints();
    for (Breakpoint *breakpoint : breakpoints) {
        if (breakpoint->isEnabled())
            emit deleteBreakpoint(breakpoint->id());
    }
}

// --- Text context menu ------------------------------------------------------------------

bool KyrCodeEditor::isRunToHereEnabled() const
{
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    if (!process)
        return false;
    // What must be paused depends on the focus: the whole group, or the current process, which
    // also stands for its threads. In each mode a blocking operation in progress disables the
    // entry.
    switch (Morphable::focusMode()) {
    case Morphable::GroupFocus:
        if (!group->allPaused())
            return false;
        break;
    case Morphable::ProcessFocus:
        if (!process->isPaused())
            return false;
        break;
    case Morphable::ThreadFocus:
        return process->isPaused() && !Morphable::isBlockingOperationActive();
    default:
        break;
    }
    return !Morphable::isBlockingOperationActive();
}

void KyrCodeEditor::contextMenuRequested(int line, int pos, QMenu *contextMenu)
{
    if (isSource() && !Morphable::isCoreMode()) {
        if (!contextMenu->isEmpty())
            contextMenu->addSeparator();
        const QString identifier = identifierAt(pos);
        KyrSourceViewHost *services = host();
        // There is no submenu when the position holds no identifier, the host is missing or it
        // returns none; the rest of the menu is built all the same.
        if (IdentifierMenu *submenu = !identifier.isEmpty() && services
                ? services->createIdentifierSubmenu(contextMenu, identifier, fileName())
                : nullptr) {
            // The submenu's signals are passed on as signals of this view, so receivers connect to
            // the view and not to each menu.
            connect(submenu, &IdentifierMenu::sendToCPC, this, &KyrCodeEditor::sendToCPC);
            connect(submenu, &IdentifierMenu::sendToCTC, this, &KyrCodeEditor::sendToCTC);
            connect(submenu, &IdentifierMenu::addToEvaluate, this, &KyrCodeEditor::addToEvaluate);
            connect(submenu, &IdentifierMenu::addToWatches, this, &KyrCodeEditor::addToWatches);
            connect(submenu, &IdentifierMenu::viewInMDA, this, &KyrCodeEditor::viewInMDA);
            connect(submenu, &IdentifierMenu::jumpTo, this,
                    qOverload<const QString &, int>(&CodeEditor::requestJumpTo));
            connect(submenu, &IdentifierMenu::breakAtFunction, this, &KyrCodeEditor::breakAtFunction);
            connect(submenu, &IdentifierMenu::findInFiles, this, &CodeEditor::requestFindInFiles);
            contextMenu->addMenu(submenu);
            contextMenu->addSeparator();
        }
        addBreakpointMenuEntries(line, contextMenu);
        // A separator may already stand last here; QMenu collapses neighbouring ones by default,
        // so no double line shows.
        if (!contextMenu->isEmpty())
            contextMenu->addSeparator();
        QAction *runTo = contextMenu->addAction(QIcon(QStringLiteral(":/codedoc/runto.xpm")), tr("Run to here"));
        runTo->setShortcut(QKeySequence());
        runTo->setData(line);
        runTo->setEnabled(isRunToHereEnabled());
        connect(runTo, &QAction::triggered, this, &KyrCodeEditor::runToHereActioned);
    }
    // Outside the condition, so core mode and files that are no source still get the standard
    // entries.
    addStandardContextMenuItems(contextMenu);
}

void KyrCodeEditor::runToHereActioned()
{
    int line = 0;
    // Names the file by its debug path, like the requests for new breakpoints and tracepoints.
    if (actionNumber(sender(), line))
        emit runToLine(line, getDebugPath());
}
