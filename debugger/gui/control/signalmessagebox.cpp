/*
 * Stop reports enter through showStopMessage or reportStop, which logs a copy and, unless the run
 * is offline, passes it to showStopBox. There the stop is merged into the open box with the same
 * merge key, or a new box is made for it and appended to the queue. A map by merge key and a list
 * in arrival order share the unfinished boxes, and leaveQueue takes a box out of both. A waiting
 * box is shown by the finished signal of the box that was last when it arrived. Text, icon and
 * check box are derived from mStop, so a box needs its stop before its first refresh.
 */
#include "debugger/gui/control/signalmessagebox.h"

#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/memory/memoryerrormessagebox.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocess.h"
#include "gui/maingui.h"
#include "gui/morphable.h"
#include "gui/offlinesupport.h"
#include "gui/offlinewatchdog.h"
#include "gui/processsettext.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

namespace {

// The live box of each stop key, and the live boxes in arrival order (the
// first is the one shown). Both on the GUI thread only.
QHash<QString, SignalMessageBox *> &openBoxes()
{
    static QHash<QString, SignalMessageBox *> boxes;
    return boxes;
}

// The list does not own its boxes. They are deleted on close, with their parent or by
// pauseAllClicked, and the destructor takes the box out again, so no entry outlives its box.
QList<SignalMessageBox *> &queue()
{
    static QList<SignalMessageBox *> boxes;
    return boxes;
}

// Boxes created since the queue was last found empty.
int queueCounter = 0;

constexpr int IconSize = 14;
constexpr int TextLengthLimit = 400;

QPixmap playIcon()
{
    QPixmap pixmap(IconSize, IconSize);
    // A new pixmap has undefined contents, so it must be cleared before the shape is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(3, 1.5);
    triangle.lineTo(12.5, 7);
    triangle.lineTo(3, 12.5);
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(0x2e, 0xa0, 0x3c));
    return pixmap;
}

QPixmap pauseIcon()
{
    QPixmap pixmap(IconSize, IconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor yellow(0xe8, 0xc2, 0x1a);
    // Across the 14 pixels this gives a margin of 3, a bar of 3, a gap of 2, a bar of 3 and a
    // margin of 3. The edges lie on whole pixels, so no antialiasing is needed.
    painter.fillRect(QRect(3, 2, 3, 10), yellow);
    painter.fillRect(QRect(8, 2, 3, 10), yellow);
    return pixmap;
}

// Whether the configuration lets a stop of this kind show a box.
bool kindIsShown(int kind)
{
    KyrConfig *config = KyrConfig::instance();
    // Kinds with a setting are also shown when there is no configuration. A kind not listed gets
    // no box, though reportStop has logged it by then.
    switch (kind) {
    case LogStop::PlainStop:
    case LogStop::PluginBreakpoint:
    case LogStop::Fork:
    case LogStop::Exec:
    case LogStop::Exit:
    case LogStop::Tracepoint:
        return true;
    case LogStop::DefaultBreakpoint:
        return !config || config->showDefaultBreakpointMessages();
    case LogStop::UserDefinedBreakpoint:
        return !config || config->showUserDefinedBreakpointMessages();
    case LogStop::MemoryError:
        return !config || config->showMemoryDebuggingErrorMessages();
    case LogStop::Signal:
        return !config || config->showSignalMessages();
    case LogStop::FatalSignal:
        return !config || config->showFatalSignalMessages();
    case LogStop::Watchpoint:
        return !config || config->showWatchpointMessages();
    case LogStop::CudaKernelLaunch:
        return !config || config->showCudaKernelLaunchMessages();
    default:
        return false;
    }
}

// The word of the "Always show" check box; empty for kinds without one.
QString checkBoxWord(int kind)
{
    // MemoryError has a setting in kindIsShown but no word here, so updateIconAndCheckBox adds no
    // check box for it.
    switch (kind) {
    case LogStop::DefaultBreakpoint:
        return SignalMessageBox::tr("default breakpoints");
    case LogStop::UserDefinedBreakpoint:
        return SignalMessageBox::tr("user-defined breakpoints");
    case LogStop::Signal:
        return SignalMessageBox::tr("signals");
    case LogStop::FatalSignal:
        return SignalMessageBox::tr("fatal signals");
    case LogStop::Watchpoint:
        return SignalMessageBox::tr("watchpoints");
    case LogStop::CudaKernelLaunch:
        return SignalMessageBox::tr("CUDA kernel launch");
    default:
        return QString();
    }
}

} // namespace

SignalMessageBox::SignalMessageBox(QWidget *parent, const char *objectName) : QMessageBox(parent)
{
    if (objectName)
        setObjectName(QString::fromLatin1(objectName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Program Stopped"));
    // The label and the button box are found by the object names Qt gives them inside QMessageBox.
    // If a lookup fails, the box still works, without selectable text or without a position label.
    if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);

    const QIcon play(playIcon());
    const QIcon pause(pauseIcon());
    mContinueButton = addButton(tr("&Continue"), QMessageBox::YesRole);
    mContinueButton->setIcon(play);
    connect(mContinueButton, &QPushButton::clicked, this, [this] { continueClicked(); });
    // Pause has no handler: the processes are already stopped, so closing the box is all it has to
    // do.
    mPauseButton = addButton(tr("&Pause"), QMessageBox::NoRole);
    mPauseButton->setIcon(pause);
    mPauseAllButton = addButton(tr("Pause &All"), QMessageBox::NoRole);
    mPauseAllButton->setIcon(pause);
    connect(mPauseAllButton, &QPushButton::clicked, this, &SignalMessageBox::pauseAllClicked);
    mPauseAllButton->hide();

    if (auto *buttonBox = findChild<QDialogButtonBox *>(QStringLiteral("qt_msgbox_buttonbox"))) {
        mPositionLabel = new QLabel(buttonBox);
        mPositionLabel->hide();
        mButtonBoxLayout = qobject_cast<QBoxLayout *>(buttonBox->layout());
        // With centred buttons a label on one side would push them off centre; a spacer of the
        // label's width balances it on the other side. The label is still empty here, so
        // placePositionLabel measures it again.
        if (buttonBox->centerButtons())
            mPositionSpacer = new QSpacerItem(mPositionLabel->sizeHint().width(), 1, QSizePolicy::Fixed,
                                              QSizePolicy::Expanding);
    }
    // Enter and Escape both leave the processes paused; resuming them takes a deliberate Continue.
    setDefaultButton(mPauseButton);
    setEscapeButton(mPauseButton);
    // A closed box is gone from the queue at once (its deletion follows
    // later); the next one is shown after this.
    connect(this, &QDialog::finished, this, &SignalMessageBox::leaveQueue);
}

// Runs when the box finishes and again from the destructor, so it must tolerate a box that has
// already left.
void SignalMessageBox::leaveQueue()
{
    QHash<QString, SignalMessageBox *> &open = openBoxes();
    const auto it = open.find(mStop.mergeKey());
    // Between closing and deletion the same stop may be reported again and open a new box under
    // this key. Comparing the pointer keeps the old box's destructor from removing the new box's
    // entry.
    if (it != open.end() && it.value() == this)
        open.erase(it);
    queue().removeAll(this);
}

SignalMessageBox::~SignalMessageBox()
{
    leaveQueue();
    // A spacer never placed in the layout is ours.
    if (!mPlaced)
        delete mPositionSpacer;
}

void SignalMessageBox::showStopMessage(QWidget *parent, const ProcessSet &ranks, int thread, const QString &text,
                                       int kind, bool memoryErrorBox)
{
    LogStop stop(text, ranks);
    stop.setStopType(kind);
    reportStop(parent, KyrMainGUI::instance(), stop, thread, memoryErrorBox);
}

void SignalMessageBox::reportStop(QWidget *parent, QObject *mainGUI, const LogStop &stop, int thread,
                                  bool memoryErrorBox)
{
    // The caller's stop is const, while the thread id may have to be set and the log takes a
    // pointer to a modifiable stop. The same copy goes on to the box.
    LogStop copy(stop);
    if (Morphable::focusMode() != 0)
        copy.setThreadUniqueId(thread);
    OfflineSupport::log(&copy);
    // The request is made before the offline check, so it is set in interactive runs too.
    if (copy.stopType() == LogStop::MemoryError)
        OfflineSupport::instance()->setKillRequested(true);
    if (!OfflineSupport::isOffline())
        showStopBox(parent, mainGUI, copy, memoryErrorBox);
}

void SignalMessageBox::showStopBox(QWidget *parent, QObject *mainGUI, const LogStop &stop, bool memoryErrorBox)
{
    const int kind = stop.stopType();
    if (!kindIsShown(kind))
        return;
    QHash<QString, SignalMessageBox *> &open = openBoxes();
    const QString key = stop.mergeKey();
    // A merged report adds its processes to the open box and leaves the queue and its numbering
    // alone. The redraw is deferred, so a burst of reports costs one layout.
    if (SignalMessageBox *box = open.value(key)) {
        box->mStop.mergeFrom(stop);
        box->refreshLater();
        return;
    }

    // A suppressible memory error gets the box with the suppression choice.
    SignalMessageBox *box = memoryErrorBox ? new MemoryErrorMessageBox(parent) : new SignalMessageBox(parent, nullptr);
    OfflineWatchdog::exclude(box);
    if (auto *gui = qobject_cast<MainGUI *>(mainGUI))
        connect(gui, &MainGUI::sessionTerminating, box, &QObject::deleteLater);
    box->mStop = stop;
    // Must follow the assignment of mStop, from which the text, the icon and the choice of check
    // box are taken.
    box->refresh();
    if (kind == LogStop::Exit)
        box->addButton(QMessageBox::Ok);
    // A process that has exited or received a fatal signal is not offered Continue. An exit also
    // loses both pause buttons below and keeps just OK.
    if (kind == LogStop::Exit || kind == LogStop::FatalSignal)
        box->mContinueButton->hide();
    if (kind == LogStop::Exit) {
        box->mPauseButton->hide();
        box->mPauseAllButton->hide();
    }
    open.insert(key, box);

    QList<SignalMessageBox *> &boxes = queue();
    // The counter restarts with an empty queue but does not fall when a box closes. Two boxes read
    // "1/2" and "2/2"; if the first is closed and a third arrives, the remaining ones read "2/3"
    // and "3/3".
    if (boxes.isEmpty())
        queueCounter = 0;
    else
        connect(boxes.last(), &QDialog::finished, box, &QWidget::show);
    // The index has to be set before setQueueTotal, which builds the label from it. The new box is
    // appended before the loop so that it gets its total as well.
    box->setQueueIndex(queueCounter);
    boxes.append(box);
    ++queueCounter;
    for (SignalMessageBox *queued : boxes)
        queued->setQueueTotal(queueCounter);
    // A box that is not alone stays hidden until its predecessor's finished signal shows it.
    if (boxes.size() == 1) {
        box->setModal(false);
        box->show();
    }
}

void SignalMessageBox::processUpdated(VProcess *process)
{
    if (!process)
        return;
    const int rank = process->rank();
    // Thread names affect the text alone, so the icon and the check box are left as they are.
    for (SignalMessageBox *box : queue())
        if (box->mStop.ranks().contains(rank))
            box->updateText();
}

QString SignalMessageBox::currentStopText()
{
    if (queue().isEmpty())
        return QString();
    SignalMessageBox *box = queue().last();
    // Merged reports may still be waiting for their deferred redraw; without this the returned
    // text could lack their processes.
    box->flushRefresh();
    return box->text();
}

QList<SignalMessageBox *> SignalMessageBox::queuedBoxes()
{
    return queue();
}

void SignalMessageBox::refresh()
{
    // Cleared first, so a timer still scheduled by refreshLater finds nothing due after a direct
    // refresh.
    mRefreshPending = false;
    updateText();
    updateIconAndCheckBox();
}

void SignalMessageBox::refreshLater()
{
    if (mRefreshPending)
        return;
    mRefreshPending = true;
    // The zero timer fires once control is back in the event loop, after the reports being handled
    // now. With the box as its context, it is dropped if the box is deleted first.
    QTimer::singleShot(0, this, &SignalMessageBox::flushRefresh);
}

void SignalMessageBox::flushRefresh()
{
    if (mRefreshPending)
        refresh();
}

void SignalMessageBox::setQueueTotal(int total)
{
    if (mPositionLabel)
        mPositionLabel->setText(QStringLiteral("%1/%2").arg(mQueueIndex + 1).arg(total));
    // A lone box shows neither position nor Pause All. The first total of 2 or more places them
    // once; later calls change the label's text, since placing again would insert the spacer
    // twice.
    if (total < 2 || mPlaced)
        return;
    mPlaced = true;
    if (mStop.stopType() != LogStop::Exit)
        mPauseAllButton->show();
    placePositionLabel();
}

void SignalMessageBox::placePositionLabel()
{
    if (!mPositionLabel || !mButtonBoxLayout)
        return;
    mPositionLabel->show();
    // Centred buttons get the label at the end and the spacer at the start; otherwise the label
    // goes first in the row.
    if (mPositionSpacer) {
        mButtonBoxLayout->addWidget(mPositionLabel);
        mPositionSpacer->changeSize(mPositionLabel->sizeHint().width(), 1, QSizePolicy::Fixed,
                                    QSizePolicy::Expanding);
        mButtonBoxLayout->insertSpacerItem(0, mPositionSpacer);
    } else {
        mButtonBoxLayout->insertWidget(0, mPositionLabel);
    }
}

QString SignalMessageBox::notesText() const
{
    if (!mStop.isOverNodeMemoryLimit())
        return QString();
    QStringList notes;
    notes << tr("To suppress this memory error in the future, go to <em>Control</em> -> <em>Memory Debugging "
                "Options</em> and increase or disable the node memory threshold.")
          << tr("The reported location might not be the root cause of reaching the threshold, use <em>Tools</em> -> "
                "<em>Current Memory Usage</em> to diagnose the issue.");
    // A single-process session gets two notes and a session of several processes three; a fourth
    // is added when the stop itself also covers more than one process.
    if (VProcess::allProcesses().size() > 1) {
        notes << tr("As the reached threshold is per node (and not per process), the reported process might not be "
                    "the root cause of reaching the threshold, use <em>Tools</em> -> <em>Overall Memory Stats</em> "
                    "diagnose the issue.");
        if (mStop.ranks().size() > 1)
            notes << tr("Use <em>Tools</em> -> <em>Process Details</em> to find the nodes for affected %1.")
                         .arg(Nomenclature::processesTerm(false, true, false, true).toLower());
    }
    QString text = QStringLiteral("<hr>Notes:\n<ol>");
    for (const QString &note : notes)
        text += QStringLiteral("<li>%1</li>\n").arg(note);
    return text + QStringLiteral("\n</ol>");
}

void SignalMessageBox::updateText()
{
    const ProcessSet processes = mStop.ranks();
    if (processes.isEmpty())
        return;
    const QString word = Nomenclature::processesTerm(true, processes.size() > 1, false, true);
    const QString header = QStringLiteral("%0 ").arg(word)
        + processSetToString(processes, TextLengthLimit, 0, true, nullptr, true) + QStringLiteral(": ");
    // The box heads its text with the ranks; the stop's own text names the
    // thread once the process's thread list tells its name.
    QString body = htmlEscape(mStop.updateText());
    // The line breaks are inserted after escaping, which would otherwise turn the tags into
    // visible text.
    body.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    body = htmlBreakOpportunities(body);
    // The three strings are filled in by one arg call, so a "%2" inside the program's own text is
    // not taken for a placeholder. The notes are already markup and are not escaped.
    setText(QStringLiteral("<p>%1<br><br>%2%3").arg(htmlEscape(header), body, notesText()));
}

void SignalMessageBox::updateIconAndCheckBox()
{
    setIcon(mStop.messageBoxIcon());
    const QString word = checkBoxWord(mStop.stopType());
    // Refreshes repeat as reports are merged, so the flag keeps a second check box from being
    // added.
    if (word.isEmpty() || mHasCheckBox)
        return;
    auto *grid = qobject_cast<QGridLayout *>(layout());
    if (!grid)
        return;
    mHasCheckBox = true;
    auto *check = new QCheckBox(tr("&Always show this window for %1").arg(word), this);
    check->setObjectName(QStringLiteral("mShowAgainCheckBox"));
    // The box is visible, so its kind is currently being shown and the check box starts ticked.
    // Ticking it before connecting keeps this from being written back as a user's choice.
    check->setChecked(true);
    grid->addWidget(check, 1, 1, 1, 2);
    connect(check, &QCheckBox::toggled, this, [this](bool enabled) { showCheckBoxToggled(enabled); });
}

void SignalMessageBox::continueClicked()
{
    // Resumes the processes merged into this box so far, not just those of the first report.
    VProcess::playProcesses(mStop.ranks(), true);
}

void SignalMessageBox::showCheckBoxToggled(bool enabled)
{
    // The choice is stored per stop kind and is read by kindIsShown at the next new report. Boxes
    // already queued are still shown.
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    switch (mStop.stopType()) {
    case LogStop::DefaultBreakpoint:
        config->setShowDefaultBreakpointMessages(enabled);
        break;
    case LogStop::UserDefinedBreakpoint:
        config->setShowUserDefinedBreakpointMessages(enabled);
        break;
    case LogStop::MemoryError:
        config->setShowMemoryDebuggingErrorMessages(enabled);
        break;
    case LogStop::Signal:
        config->setShowSignalMessages(enabled);
        break;
    case LogStop::FatalSignal:
        config->setShowFatalSignalMessages(enabled);
        break;
    case LogStop::Watchpoint:
        config->setShowWatchpointMessages(enabled);
        break;
    case LogStop::CudaKernelLaunch:
        config->setShowCudaKernelLaunchMessages(enabled);
        break;
    default:
        break;
    }
}

void SignalMessageBox::pauseAllClicked()
{
    // Deleting a box calls leaveQueue, which changes the shared list, so the loop runs over a
    // copy. This box is skipped because its own button click is still being handled; it closes
    // through the normal button path.
    const QList<SignalMessageBox *> boxes = queue();
    for (SignalMessageBox *box : boxes)
        if (box != this)
            delete box;
}
