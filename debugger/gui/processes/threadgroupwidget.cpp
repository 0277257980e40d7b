/*
 * Shows the threads of the current process as one fixed row of coloured items and turns clicks on
 * them into thread changes. Items are keyed by display id while the process is addressed by thread
 * index, so the code converts between the two at its borders. Populating rebuilds the row from the
 * threads response or, failing that, from the process's own thread table; the play and stop
 * handlers only recolour the items already there. The row's title depends on the nomenclature, the
 * process, the view mode and the hidden threads, so a change in these leads back to
 * relabelMainRow.
 */
#include "debugger/gui/processes/threadgroupwidget.h"

#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/groupcolours.h"
#include "gui/morphable.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QContextMenuEvent>
#include <QDomElement>
#include <QPixmap>
#include <QXmlStreamWriter>

namespace {

// The letters GPU in white with a black shadow on a transparent ground.
const char *const gpuIconXpm[] = {
    "19 9 3 1",
    "  c None",
    ". c #000000",
    "X c #FFFFFF",
    "                   ",
    " XXXX  XXXX  X   X ",
    "X    . X   X.X   X.",
    "X  ... X   X.X   X.",
    "X XXX. XXXX .X   X.",
    "X   X. X.....X   X.",
    "X   X. X     X   X.",
    " XXXX. X      XXX .",
    "  ....  .      ... ",
};

// The pixmap is created on the first call, not at program start, because a QPixmap needs the GUI
// application to exist.
QPixmap gpuIcon()
{
    static const QPixmap icon(gpuIconXpm);
    return icon;
}

// Gives null when there is no current group, so callers check the result before using it.
VProcess *currentProcess()
{
    VProcessGroup *group = VProcessGroup::current();
    return group ? group->currentProcess() : nullptr;
}

// Writes the block first and then the thread: block (1,0,0) and thread (5,0,0) give
// <<<(1,0,0),(5,0,0)>>>. The angle brackets must be escaped before the text enters rich text.
QString coordinates(const GpuThreadIdx &index)
{
    return QString::asprintf("<<<(%d,%d,%d),(%d,%d,%d)>>>", index.blockX(), index.blockY(), index.blockZ(),
                             index.threadX(), index.threadY(), index.threadZ());
}

} // namespace

ThreadGroupWidget::ThreadGroupWidget(QWidget *parent)
    : PListView(parent, "Threads"), Saveable(QStringLiteral("threads"), QStringLiteral("ThreadGroups"), 1, true)
{
    // Registration by name lets ThreadIndex arguments pass through queued signal connections.
    qRegisterMetaType<ThreadIndex>("ThreadIndex");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setItemNouns(tr("thread"), tr("threads"));
    // These state numbers are shared with getStateName and the setItemState calls: 0 paused, 1
    // playing, 2 finished. Each pair holds the normal colour, then the selected one.
    setNumStates(3);
    setStateColors(0, QColor(240, 180, 180), QColor(255, 225, 225));
    setStateColors(1, QColor(160, 255, 160), QColor(190, 255, 190));
    setStateColors(2, QColor(160, 160, 160), QColor(215, 215, 215));
    setUsingStates(true);
    setUseItemLabels(true);
    setDragAndDropEnabled(false);
    setMultipleSelectEnabled(false);
    setItemShape(EllipseShape);
    setSelectedRowIndicated(false);
    // The colour setters look the row up by name and do nothing without a match, so they must run
    // after addRow and before relabelMainRow gives the row another name.
    const QString name = tr("Threads:");
    PListRow *row = addRow(name, true, false);
    const QColor colour(160, 180, 200);
    setRowColor(name, colour);
    setRowColorHL(name, lighterColor(colour));
    setRowColorFaded(name, fadedColor(colour));
    setCurrentRow(row);
    connect(this, &PListView::singleSelection, this, &ThreadGroupWidget::singleItemSelected);
    connect(Nomenclature::instance(), &Nomenclature::changed, this, &ThreadGroupWidget::nomenclatureChanged);
    relabelMainRow();
}

ThreadGroupWidget::~ThreadGroupWidget() = default;

// Id 3 is shown as "K3" for a GPU entry and as "3" for an ordinary thread.
QString ThreadGroupWidget::itemLabel(int displayId, bool gpu)
{
    return gpu ? QStringLiteral("K%1").arg(displayId) : QString::number(displayId);
}

QString ThreadGroupWidget::getStateName(int state) const
{
    switch (state) {
    case 0:
        return tr("Paused");
    case 1:
        return tr("Playing");
    case 2:
        return tr("Finished");
    default:
        return tr("Unknown");
    }
}

void ThreadGroupWidget::setView(GroupDisplayView view)
{
    // The base class switches first, because the label's hidden-thread count depends on the row's
    // effective view.
    PListView::setView(view);
    relabelMainRow();
}

// ---------------------------------------------------------------- content

void ThreadGroupWidget::populateWithCurrentThreads()
{
    // Without a current process the items stay as they are and only the label is renewed.
    VProcess *process = currentProcess();
    if (process && mainRow()) {
        if (process->hasValidThreads() && process->threadsResponse())
            populateFromThreadList(process);
        else
            populateFromThreadTable(process);
    }
    relabelMainRow();
}

// Rebuilds the row from the response, with every item paused. Here i is the thread index and id
// the number shown: if index 2 has id 7, item 7 is added, and a later click on 7 is mapped back to
// index 2.
void ThreadGroupWidget::populateFromThreadList(VProcess *process)
{
    PListRow *row = mainRow();
    ThreadsResponse *threads = process->threadsResponse();
    row->removeAll();
    for (int i = 0; i < threads->count(); ++i) {
        if (!process->isValidThreadIndex(i))
            continue;
        const int id = process->threadIdAt(i);
        const bool gpu = process->isGpuThreadAt(i);
        // The GPU test comes first, so an id of -1 drops only entries that are not GPU threads.
        if (gpu)
            row->addItem(id, gpuIcon());
        else if (id == -1)
            continue;
        else
            row->addItem(id, QPixmap());
        setItemState(id, 0);
        setItemLabel(id, itemLabel(id, gpu));
        // Selection happens inside the loop, so a current thread that was skipped above is not
        // selected.
        if (i == threads->currentIndex()) {
            row->selectionNew(id);
            setLastItem(id);
        }
    }
    setSizes(true);
}

// Fallback for a process without a valid thread list. The threads count as playing, except that in
// thread focus only the current one does: with current index 2, index 2 gets state 1 and the
// others 0.
void ThreadGroupWidget::populateFromThreadTable(VProcess *process)
{
    PListRow *row = mainRow();
    row->removeAll();
    const int count = process->threadCount();
    const bool threadFocus = Morphable::focusMode() == Morphable::ThreadFocus;
    const ThreadIndex current = process->currentThreadIndex();
    for (int i = 0; i < count; ++i) {
        if (!process->isValidThreadIndex(i))
            continue;
        const int id = process->threadIdAt(i);
        if (id == -1 && !process->isGpuThreadAt(i))
            continue;
        row->addItem(id, QPixmap());
        setItemState(id, threadFocus && i != current ? 0 : 1);
        setItemLabel(id, QString::number(id));
    }
    // With no threads there is no current id to look up, and the last item is left alone.
    if (count > 0) {
        const int id = process->threadIdAt(current);
        row->selectionNew(id);
        setLastItem(id);
    }
}

void ThreadGroupWidget::relabelMainRow()
{
    PListRow *row = mainRow();
    if (!row)
        return;
    QString label = Nomenclature::threadsTerm(true, true, false, true);
    VProcess *process = currentProcess();
    // With the rank switched on, rank 3 and the terms "Process" and "Threads" give "Process 3's
    // Threads". Without a process the plain term remains.
    if (m_useProcessRankInLabel && process)
        label = tr("%1 %2's %3")
                    .arg(Nomenclature::ranksTerm(true, false, false, true))
                    .arg(process->rank())
                    .arg(Nomenclature::threadsTerm(false, true, false, true));
    if (process && row->getEffectiveView() != SummaryView) {
        const int hidden = process->hiddenThreadCount();
        if (hidden > 0)
            label += tr(" (%1 hidden)").arg(hidden);
    }
    // The row's name is its visible title, so it changes here; code that needs the row should hold
    // the pointer or use mainRow rather than a remembered name.
    renameRow(row, label);
    refresh();
}

void ThreadGroupWidget::useProcessRankInLabel(bool on)
{
    m_useProcessRankInLabel = on;
    relabelMainRow();
}

void ThreadGroupWidget::singleItemSelected(const QString &, int threadDisplayId)
{
    VProcess *process = currentProcess();
    if (!process)
        return;
    // The selection carries a display id, but threadClicked reports an index. An id the process
    // does not know gives a negative index and no signal.
    const int index = process->indexOfThreadId(threadDisplayId);
    if (index >= 0)
        emit threadClicked(index);
}

void ThreadGroupWidget::processPlayed()
{
    PListRow *row = mainRow();
    if (!row)
        return;
    VProcess *process = currentProcess();
    const bool threadFocus = Morphable::focusMode() == Morphable::ThreadFocus;
    // The current index is turned into a display id because the row's items are ids. In thread
    // focus with current id 4, only item 4 becomes playing; in other modes all items do.
    const int current = process ? process->threadIdAt(process->currentThreadIndex()) : -1;
    for (int item : row->getItems())
        setItemState(item, !threadFocus || item == current ? 1 : 0);
    refresh();
}

void ThreadGroupWidget::processStopped()
{
    // Every item becomes paused whatever the focus mode, since a stop is not limited to the
    // current thread here.
    if (PListRow *row = mainRow())
        setItemsState(row->getItems(), 0);
    refresh();
}

void ThreadGroupWidget::processFinished()
{
    // The items are taken out rather than marked as finished, so the row is empty until it is
    // populated again.
    if (PListRow *row = mainRow())
        row->removeAll();
    refresh();
}

void ThreadGroupWidget::reset()
{
    if (PListRow *row = mainRow())
        row->removeAll();
    // Going through setView also renews the row's label.
    setView(AutomaticView);
}

void ThreadGroupWidget::setSizes(bool refresh)
{
    PListView::setSizes(refresh);
    // The signal is sent only when the height differs from the last one seen: 60 to 82 sends it,
    // another pass at 82 does not. Queuing it delays the dock's refit until control returns to the
    // event loop, outside this layout pass.
    const int height = maximumSizeHint().height();
    if (height != m_lastHeight) {
        m_lastHeight = height;
        QMetaObject::invokeMethod(this, &ThreadGroupWidget::sizesChanged, Qt::QueuedConnection);
    }
}

// ------------------------------------------------------------------ menus

void ThreadGroupWidget::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
    // A null row and item -1 are fine because this class's displayMenu ignores both.
    displayMenu(nullptr, -1, e->globalPos());
}

void ThreadGroupWidget::displayMenu(PListRow *, int, const QPoint &p)
{
    // The menu is a member because popup returns at once, while the menu is still open. It is
    // emptied first, or each opening would add the entries again.
    m_menu.clear();
    struct Entry
    {
        const char *text;
        int filter;
        void (ThreadGroupWidget::*slot)();
    };
    // In each entry the filter number only decides the check mark, while the slot sets the filter,
    // so the two must stand for the same choice. QT_TR_NOOP marks the texts for translation; tr
    // translates them when the menu is built.
    static const Entry entries[] = {
        {QT_TR_NOOP("Show all threads"), 0, &ThreadGroupWidget::showAllThreads},
        {QT_TR_NOOP("Hide only OpenMP control threads"), 1, &ThreadGroupWidget::hideOpenMpControlThreads},
        {QT_TR_NOOP("Hide all system/inactive threads"), 2, &ThreadGroupWidget::hideSystemThreads},
    };
    for (const Entry &entry : entries) {
        QAction *action = m_menu.addAction(tr(entry.text), this, entry.slot);
        action->setCheckable(true);
        action->setChecked(Morphable::threadFilter() == entry.filter);
    }
    m_menu.addSeparator();
    addViewActions(&m_menu);
    m_menu.popup(p);
}

void ThreadGroupWidget::showAllThreads()
{
    // This and the next two slots change only the filter held by Morphable; the row itself changes
    // when it is populated again.
    Morphable::setThreadFilter(Morphable::HideNone);
}

void ThreadGroupWidget::hideOpenMpControlThreads()
{
    Morphable::setThreadFilter(Morphable::HideOpenMpControl);
}

void ThreadGroupWidget::hideSystemThreads()
{
    Morphable::setThreadFilter(Morphable::HideSystem);
}

void ThreadGroupWidget::nomenclatureChanged()
{
    relabelMainRow();
    setItemNouns(Nomenclature::threadsTerm(false, false, false, true),
                 Nomenclature::threadsTerm(false, true, false, true));
}

// -------------------------------------------------------------- tool tips

QString ThreadGroupWidget::getItemToolTip(int item) const
{
    VProcess *process = currentProcess();
    if (!process)
        return QString();
    // The item may be out of date, so the index is checked against the response before use; an
    // unknown thread gets an empty tool tip.
    const int index = process->indexOfThreadId(item);
    ThreadsResponse *threads = process->threadsResponse();
    const ThreadResponse *thread = threads && index >= 0 && index < threads->count() ? threads->at(index) : nullptr;
    if (!thread)
        return QString();
    if (thread->gpuThreads())
        return gpuToolTip(thread);
    return threadToolTip(process, index, thread);
}

QString ThreadGroupWidget::gpuToolTip(const ThreadResponse *thread) const
{
    const GpuThreadsResponse *gpu = thread->gpuThreads();
    // A missing kernel leaves its field empty, and the current coordinates are read only while the
    // GPU is active. Escaping keeps the coordinates' angle brackets from being read as tags.
    const QString kernel = gpu->kernel() ? gpu->kernel()->function() : QString();
    const QString status = gpu->isActive() ? tr("Active") : tr("Sleeping");
    const QString current = gpu->isActive() ? coordinates(gpu->current()) : tr("None");
    return QStringLiteral("<dl><dt>Kernel name</dt><dd><tt>%1</tt></dd><dt>Status</dt><dd><tt>%2</tt></dd>"
                          "<dt>Current thread</dt><dd><tt>%3</tt></dd><dt>Dimensions</dt><dd><tt>%4</tt></dd>"
                          "<dt>Active threads</dt><dd><tt>%5</tt></dd><dt>GPU device</dt><dd><tt>%6</tt></dd></dl>")
        .arg(kernel.toHtmlEscaped(), status.toHtmlEscaped(), current.toHtmlEscaped(),
             coordinates(gpu->dimensions()).toHtmlEscaped())
        .arg(gpu->totalThreadCount())
        .arg(gpu->cudaDeviceNumber());
}

QString ThreadGroupWidget::threadToolTip(const VProcess *process, ThreadIndex index,
                                         const ThreadResponse *thread) const
{
    QString entries;
    const int model = thread->modelId();
    VSystem2 *system = VSystem2::instance();
    // A model id of -1 means no model number to show, so only the system or OpenMP control role is
    // named. Otherwise model threads take precedence over OpenMP: id 3 with no model threads and
    // an OpenMP count of 4 gives "OpenMP thread 3".
    if (model == -1) {
        if (process->isSystemThreadAt(index))
            entries += QStringLiteral("<dt>System thread</dt>");
        else if (process->isOmpControlThreadAt(index))
            entries += QStringLiteral("<dt>OpenMP control thread</dt>");
    } else if (system && system->hasModelThreads()) {
        entries += QStringLiteral("<dt>%1 %2</dt> ")
                       .arg(Nomenclature::threadsTerm(false, false, true, true).toHtmlEscaped())
                       .arg(model);
    } else if (system && system->openMpThreadCount() >= 1) {
        entries += QStringLiteral("<dt>OpenMP thread %1</dt> ").arg(model);
    }
    // The backend's extra text is plain text: it is escaped before it goes
    // into the rich-text tool tip.
    if (!thread->extra().isEmpty())
        entries += QStringLiteral("<dt>") + thread->extra().toHtmlEscaped() + QStringLiteral("</dt>");
    // Returning an empty string when nothing was collected avoids a tool tip made of bare list
    // tags.
    return entries.isEmpty() ? QString() : QStringLiteral("<dl>") + entries + QStringLiteral("</dl>");
}

// ------------------------------------------------------------ session file

void ThreadGroupWidget::save(QXmlStreamWriter &writer, bool)
{
    // The view is stored by name, in the form load passes back to setViewName.
    writer.writeTextElement(QStringLiteral("viewmode"), getViewName());
}

bool ThreadGroupWidget::load(const QDomElement &element, bool)
{
    QString mode;
    // Tag names match in any letter case, the last viewmode element wins, and other elements are
    // skipped. Without a non-empty value the present view stays, and loading still succeeds.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName().toLower() == QLatin1String("viewmode"))
            mode = child.text();
    }
    if (!mode.isEmpty())
        setViewName(mode);
    return true;
}
