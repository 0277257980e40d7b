/*
 * Shows the current GPU thread in six spin boxes and turns edits into requests for another thread.
 * Threads replies enter through setThreads(), which sets the limits, the values and the current
 * and previous thread. Go reads the boxes and passes through selectGpuThread() to the process
 * model, whose merged answer returns to setGpuThreadResponseReceived(). That handler logs the
 * selection, moves to another process, or restores the previous thread and reports an error.
 * mUpdatingSpinners keeps programmatic changes to the boxes from being compared with the current
 * thread halfway through.
 */
#include "debugger/gui/gpu/gputhreadwidget.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/gpu/kernelprogressview.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/actoraction.h"
#include "protocol/commands/command.h"
#include "gui/customspinbox.h"
#include "gui/elidedlabel.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"
#include "protocol/exceptionbase.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/setgputhreadresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The axes in spin-box order: block x, y, z, thread x, y, z.
int gpuAxisValue(const GpuThreadIdx &index, int axis)
{
    // Axis 5 and any number outside 0 to 4 give threadZ, so callers must keep to 0 to 5.
    switch (axis) {
    case 0: return index.blockX();
    case 1: return index.blockY();
    case 2: return index.blockZ();
    case 3: return index.threadX();
    case 4: return index.threadY();
    default: return index.threadZ();
    }
}

// Indexed by the same axis numbers as gpuAxisValue(); the names become the object names of the
// spin boxes.
const char *const gpuSpinnerNames[6] = {"BlockX", "BlockY", "BlockZ", "ThreadX", "ThreadY", "ThreadZ"};

// A zero-width space before "_", "-", "&lt;", "(" and after "&gt;", ")"
// of an HTML-escaped text, so that long kernel names wrap in the tooltip.
QString gpuLabelAllowBreaks(const QString &escaped)
{
    // Written as an HTML entity because the result is shown as rich text. It must be added after
    // escaping, or its ampersand would be escaped too.
    static const QString zwsp = QStringLiteral("&#8203;");
    QString out;
    out.reserve(escaped.size() * 2);
    for (int i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('(')) {
            out += zwsp;
            out += c;
        } else if (c == QLatin1Char(')')) {
            out += c;
            out += zwsp;
        } else if (escaped.midRef(i, 4) == QLatin1String("&lt;")) {
            out += zwsp;
            out += QLatin1String("&lt;");
            // With the loop's own increment this steps over all four characters of the entity. For
            // example, "f_a&lt;int&gt;" gets a break before "_", before "&lt;" and after "&gt;",
            // and no entity is split.
            i += 3;
        } else if (escaped.midRef(i, 4) == QLatin1String("&gt;")) {
            out += QLatin1String("&gt;");
            out += zwsp;
            i += 3;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

GpuThreadWidget::GpuThreadWidget(QWidget *parent) : QWidget(parent)
{
    // The form must exist first, since the connections below use the button and all six boxes.
    buildForm();
    connect(mChangeThreadButton, &QPushButton::clicked, this, &GpuThreadWidget::goButtonClicked);
    for (CustomSpinBox *box : mSpinners) {
        // Enter goes through the button rather than straight to the slot. A disabled button
        // ignores animateClick(), so Enter does nothing while the boxes match the current thread.
        connect(box, &CustomSpinBox::enterPressed, mChangeThreadButton, [this] { mChangeThreadButton->animateClick(); });
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &GpuThreadWidget::checkSpinnersShowCurrentThread);
    }
}

GpuThreadWidget::~GpuThreadWidget() = default;

void GpuThreadWidget::buildForm()
{
    setObjectName(QStringLiteral("GpuThreadWidget"));
    setWindowTitle(tr("Form"));
    resize(692, 27);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContentsMargins(0, 5, 0, 0);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(3, 0, 0, 0);
    QFont small = font();
    small.setPointSize(8);

    mGpuThreadsLabel = new ElidedLabel(tr("GPU Threads"), this);
    mGpuThreadsLabel->setObjectName(QStringLiteral("gpuThreadsLabel"));
    layout->addWidget(mGpuThreadsLabel);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto makeLabel = [&](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        label->setScaledContents(true);
        label->setAutoFillBackground(false);
        label->setFont(small);
        layout->addWidget(label);
        return label;
    };
    // Creates three consecutive axes starting at the given one. The calls with 0 and 3 together
    // fill mSpinners, and each call appends to the layout, so its place between the labels decides
    // the order on screen.
    auto makeSpinners = [&](int first) {
        for (int axis = first; axis < first + 3; ++axis) {
            auto *box = new CustomSpinBox(this);
            box->setObjectName(QLatin1String(gpuSpinnerNames[axis]));
            box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            box->setWrapping(true);
            box->setAlignment(Qt::AlignCenter);
            box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
            box->setFont(small);
            mSpinners[axis] = box;
            layout->addWidget(box);
        }
    };
    mBlockLabel = makeLabel("BlockLabel", tr("Block"));
    makeSpinners(0);
    mThreadLabel = makeLabel("ThreadLabel", tr("Thread"));
    makeSpinners(3);
    mChangeThreadButton = new QPushButton(tr("Go"), this);
    mChangeThreadButton->setObjectName(QStringLiteral("ChangeThreadButton"));
    mChangeThreadButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addWidget(mChangeThreadButton);
    mInfoLabel = new QLabel(tr("Info"), this);
    mInfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    mInfoLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mInfoLabel->setScaledContents(true);
    layout->addWidget(mInfoLabel);
    // The room left at the end takes what the bar has to spare, and asks
    // for none: a layout short of room takes it evenly from everything
    // that can shrink, so a spacer that asked for 80 pixels would cut the
    // title while it still kept room of its own.
    layout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void GpuThreadWidget::setMaxima(const GpuThreadIdx &d)
{
    for (int axis = 0; axis < 6; ++axis) {
        const int size = gpuAxisValue(d, axis);
        // Dimensions are sizes while the boxes hold zero-based coordinates: a size of 16 allows 0
        // to 15. A size of 1 or 0 leaves only 0, and the box is disabled because there is nothing
        // to choose.
        mSpinners[axis]->setMaximum(qMax(0, size - 1));
        mSpinners[axis]->setEnabled(size > 1);
    }
}

void GpuThreadWidget::setThreads(ThreadsResponse *threads)
{
    if (!threads)
        return;
    QWidget *dock = parentWidget();
    // Without GPU threads the whole dock disappears. If there are some but the current thread has
    // no valid GPU position, the dock stays visible and the selector is only cleared and disabled,
    // further down.
    if (!threads->hasGpuThreads()) {
        clear();
        if (dock)
            dock->hide();
        return;
    }
    if (dock)
        dock->show();
    if (KyrMainGUI *gui = KyrMainGUI::instance()) {
        if (KernelProgressView *progress = gui->kernelProgressView())
            progress->show();
    }
    ThreadResponse *current = threads->current();
    GpuThreadsResponse *gpu = current ? current->gpuThreads() : nullptr;
    if (!gpu || !gpu->current().isValid()) {
        clear();
        return;
    }
    const GpuThreadIdx &d = gpu->dimensions();
    // The limits must be set before the values, because a spin box clamps what it is given to its
    // current range. A thread x of 20 would become 15 under the old limit of 16 threads.
    setMaxima(d);
    showThread(gpu->current());
    mInfoLabel->setText(QStringLiteral("Grid size: %1x%2x%3 Block size: %4x%5x%6")
                            .arg(d.blockX()).arg(d.blockY()).arg(d.blockZ())
                            .arg(d.threadX()).arg(d.threadY()).arg(d.threadZ()));
    const QString label = labelText(threads);
    mGpuThreadsLabel->setText(label);
    // The leading paragraph tag makes Qt treat the tooltip as rich text, which wraps. The name is
    // escaped first because template brackets would otherwise be read as tags.
    mGpuThreadsLabel->setToolTip(QStringLiteral("<p>") + gpuLabelAllowBreaks(label.toHtmlEscaped()));
    // Each valid reply shifts the pair, even when the thread is the same; two equal replies in a
    // row leave both members equal, which the failure handler takes as having nothing to go back
    // to.
    mPreviousThread = mCurrentThread;
    mCurrentThread = gpu->current();
    // The check inside showThread() ran against the old mCurrentThread, so it is repeated now that
    // the member matches the boxes.
    checkSpinnersShowCurrentThread();
    // Undoes the disabling done by clear(). Boxes that setMaxima() disabled individually stay
    // disabled.
    setEnabled(true);
}

QString GpuThreadWidget::labelText(ThreadsResponse *threads) const
{
    // The result looks like "GPU Threads (Process 3, kernel)". The process part needs at least two
    // processes and a rank that is not negative, and without a current process the parentheses
    // stay empty.
    QString text = QStringLiteral("GPU Threads (");
    if (VProcess *process = VProcess::current()) {
        if (VProcess::processCount() >= 2 && process->rank() >= 0)
            text += tr("Process %1").arg(process->rank()) + QStringLiteral(", ");
        if (GpuThreadsResponse *gpu = process->currentGpuThreads())
            text += gpu->kernel() ? gpu->kernel()->function() : QStringLiteral("<unknown kernel>");
        else
            text += tr("Kernel %1").arg(process->gpuThreadNumberAt(threads->currentIndex()));
    }
    return text + QLatin1Char(')');
}

void GpuThreadWidget::showThread(const GpuThreadIdx &index)
{
    // Each setValue() may emit valueChanged, which would compare a half-written set of
    // coordinates. The flag suppresses those checks, and a single one follows when all six boxes
    // are set.
    mUpdatingSpinners = true;
    for (int axis = 0; axis < 6; ++axis)
        mSpinners[axis]->setValue(gpuAxisValue(index, axis));
    mUpdatingSpinners = false;
    checkSpinnersShowCurrentThread();
}

GpuThreadIdx GpuThreadWidget::spinnerThread() const
{
    return GpuThreadIdx(mSpinners[0]->value(), mSpinners[1]->value(), mSpinners[2]->value(), mSpinners[3]->value(),
                        mSpinners[4]->value(), mSpinners[5]->value());
}

Action *GpuThreadWidget::newSetGpuThreadAction()
{
    // Requests of this selector that are still running are cancelled before the new one is
    // created, so every caller must be ready to have its earlier request superseded.
    cancelActions(true);
    // An action of this selector, so that a newer request supersedes it;
    // the system model frees it once every process has answered.
    auto *action = new ActorAction(this, true);
    action->setMergedResponse(new SetGpuThreadResponse);
    // The slot is connected to the merged answer, so it handles one combined result rather than
    // one reply per process.
    connect(action, &Action::completeMergedResponse, this, &GpuThreadWidget::setGpuThreadResponseReceived);
    return action;
}

bool GpuThreadWidget::selectGpuThread(const QString &kernel, const GpuThreadIdx &index)
{
    VSystem2 *system = VSystem2::instance();
    if (!system)
        return false;
    Action *action = newSetGpuThreadAction();
    const int selected = VProcess::setGpuThread(system->focusProcesses(), kernel, index, action);
    // The returned number picks the outcome: 0 emits nothing and gives false, 1 announces a
    // changed GPU thread, and any other value announces a changed thread. The jump to the current
    // process comes before either signal, so listeners run after it.
    if (selected == 0)
        return false;
    if (KyrMainGUI *gui = KyrMainGUI::instance())
        gui->jumpToProcess(VProcess::current(), false);
    if (selected == 1)
        emit gpuThreadChanged();
    else
        emit threadChanged();
    return true;
}

bool GpuThreadWidget::selectGpuThreadAtProgress(const QString &kernel, const DimensionMap &dimensions, int progress)
{
    VSystem2 *system = VSystem2::instance();
    if (!system)
        return false;
    Action *action = newSetGpuThreadAction();
    const int selected =
        VProcess::setGpuThreadByProgress(system->focusProcesses(), kernel, progress, dimensions, action);
    // Unlike selectGpuThread(), this does not jump to the current process, and only the values 1
    // and 2 emit a signal.
    if (selected == 1)
        emit gpuThreadChanged();
    else if (selected == 2)
        emit threadChanged();
    return selected != 0;
}

bool GpuThreadWidget::selectKernel(const QString &kernel)
{
    // A default-constructed index is the unset one, which leaves the choice of thread to the
    // backend.
    return selectGpuThread(kernel, GpuThreadIdx());
}

void GpuThreadWidget::goButtonClicked()
{
    // The target is whatever the boxes hold at this moment, so code that wants a particular thread
    // calls showThread() first. With no current kernel name nothing is sent.
    const GpuThreadIdx index = spinnerThread();
    VProcess *process = VProcess::current();
    const QString kernel = process ? process->currentKernelName() : QString();
    if (!kernel.isEmpty())
        selectGpuThread(kernel, index);
}

void GpuThreadWidget::checkSpinnersShowCurrentThread()
{
    if (mUpdatingSpinners)
        return;
    bool anyChanged = false;
    for (int axis = 0; axis < 6; ++axis) {
        // Compared axis by axis so that only edited boxes get the changed look. A single
        // difference enables Go, and setting the box back to its old value disables it again.
        const bool changed = mSpinners[axis]->value() != gpuAxisValue(mCurrentThread, axis);
        mSpinners[axis]->setChanged(changed);
        anyChanged = anyChanged || changed;
    }
    mChangeThreadButton->setEnabled(anyChanged);
}

void GpuThreadWidget::clear()
{
    // Disabling the whole widget also blocks Go, whatever the check at the end decides.
    // mCurrentThread and mPreviousThread keep their values here.
    setEnabled(false);
    mUpdatingSpinners = true;
    mGpuThreadsLabel->setText(tr("GPU Threads"));
    mGpuThreadsLabel->setToolTip(QString());
    mInfoLabel->clear();
    for (CustomSpinBox *box : mSpinners)
        box->setValue(0);
    mUpdatingSpinners = false;
    checkSpinnersShowCurrentThread();
}

void GpuThreadWidget::updateValueWatcher()
{
    if (VProcess *process = VProcess::current())
        setThreads(process->threadsResponse());
}

void GpuThreadWidget::logSelection(const GpuThreadIdx &thread, int rank)
{
    // The configured term for a process may be empty; the plain word then keeps the log line
    // readable.
    QString term = Nomenclature::processesTerm(false, false, false, true);
    if (term.isEmpty())
        term = QStringLiteral("process");
    const LogMessage message(LogMessage::Select,
                             tr("Select GPU thread %1 for %2 %3").arg(thread.toString(), term).arg(rank),
                             ProcessSet());
    OfflineSupport::log(&message);
}

void GpuThreadWidget::setGpuThreadResponseReceived(Command *, Response *response)
{
    // The cast also yields null for a null response, so both cases leave here.
    auto *reply = dynamic_cast<SetGpuThreadResponse *>(response);
    if (!reply)
        return;
    KyrMainGUI *gui = KyrMainGUI::instance();
    // The current process already has the thread, so only the log entry is left to do.
    if (reply->changedOnCurrentProcess()) {
        logSelection(reply->thread(), currentProcessRank());
        return;
    }
    if (reply->validProcess() == SetGpuThreadResponse::NoProcess) {
        bool differs = false;
        for (int axis = 0; axis < 6; ++axis)
            differs = differs || gpuAxisValue(mCurrentThread, axis) != gpuAxisValue(mPreviousThread, axis);
        if (differs) {
            // Puts the old coordinates into the boxes, from which goButtonClicked() reads them
            // below. With current B and previous A, the boxes show A, previous becomes B, and A is
            // requested. If that fails too, both members are B, nothing differs, and the retry
            // ends.
            showThread(mPreviousThread);
            // Back to the previous thread once: should that one be gone
            // too, its answer only reports instead of asking again.
            mPreviousThread = mCurrentThread;
            goButtonClicked();
        }
        Exception error(makeCodePath(1058), {reply->kernel(), reply->thread().toString(), reply->error()});
        if (gui)
            emit gui->reportException(&error);
        return;
    }
    // Another process has the thread: its rank is logged and selected. The selection needs both
    // the main window and a current group, while the log entry does not.
    logSelection(reply->thread(), reply->validProcess());
    VProcessGroup *group = VProcessGroup::current();
    if (gui && group)
        gui->processSelected(group->name(), reply->validProcess());
}
