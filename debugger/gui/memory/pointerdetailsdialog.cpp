/*
 * Shows what is known about one pointer: where it points, how big its block is, and the stacks
 * that allocated and freed it. requestDetails() sends the question through the process's master;
 * the answer arrives later in responseReceived(), which keeps copies of the stack frames and hands
 * the texts to setData() for display. A click on a stack line goes out as frameClicked, and
 * jumpToFrame() uses the row number to find the kept frame and sends the main window to its source
 * line. clear() restores the waiting state, and a dialog that is used again needs it before the
 * next answer, because showStack() reveals panes without ever hiding them.
 */
#include "debugger/gui/memory/pointerdetailsdialog.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/model/vmaster.h"
#include "protocol/commands/command.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/actoraction.h"
#include "gui/valueformat.h"
#include "protocol/replies/pointerdetailsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QSpacerItem>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Page and anchor that helpRequested() passes on through launchAssistant; the dialog itself opens
// nothing.
const char *const pointerDetailsHelpPage =
    "kyr/memory_debugging_kyr/pointer_error_detection_and_validity_checking.html#view-pointer-details";

// The dialog's own copies of a stack's frame positions.
std::vector<std::unique_ptr<PositionResponse>> pointerDetailsFrameCopies(const StackResponse &stack)
{
    // The order of the stack is kept, because jumpToFrame() uses a list row directly as an index
    // into this vector. Copies let a click work long after the answer arrived, whatever has become
    // of the response by then.
    std::vector<std::unique_ptr<PositionResponse>> frames;
    frames.reserve(size_t(stack.frameVector().size()));
    for (const PositionResponse *frame : stack.frameVector())
        frames.push_back(std::make_unique<PositionResponse>(*frame));
    return frames;
}

// The parent owns the label. The object name makes it possible to look the label up with
// findChild().
QLabel *pointerDetailsLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(false);
    return label;
}

} // namespace

PointerDetailsDialog::PointerDetailsDialog(QWidget *parent) : FixedHeightDialog(parent)
{
    // Registered under its qualified name so that a StackType argument of frameClicked can also
    // travel through a queued connection.
    qRegisterMetaType<PointerDetailsDialog::StackType>("PointerDetailsDialog::StackType");
    // The form has to exist first: clear() writes into its labels and lists, and the connections
    // below use its button box and advice labels.
    buildForm();
    clear();

    m_allocatedMenu = new QMenu(this);
    QAction *copyAllocated = m_allocatedMenu->addAction(tr("&Copy to clipboard"));
    copyAllocated->setShortcut(QKeySequence::Copy);
    connect(copyAllocated, &QAction::triggered, this, &PointerDetailsDialog::copyAllocatedStackToClipboard);
    m_deallocatedMenu = new QMenu(this);
    QAction *copyDeallocated = m_deallocatedMenu->addAction(tr("&Copy to clipboard"));
    copyDeallocated->setShortcut(QKeySequence::Copy);
    connect(copyDeallocated, &QAction::triggered, this, &PointerDetailsDialog::copyDeallocatedStackToClipboard);

    // The dialog listens to its own signal, so a click takes the same path as for an outside
    // listener, and emitting frameClicked is enough to jump.
    connect(this, &PointerDetailsDialog::frameClicked, this, &PointerDetailsDialog::jumpToFrame);
    // The details describe a process of the running session, so the dialog closes with it. Without
    // a main window there is nothing to connect to and this is skipped.
    if (KyrMainGUI *gui = KyrMainGUI::instance())
        connect(gui, &MainGUI::sessionTerminating, this, &QWidget::close);
    // The Close button has the reject role, so pressing it arrives here as rejected.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(mCompareProcessesAdvice, &QLabel::linkActivated, this, &PointerDetailsDialog::linkActivated);
    connect(mCompareThreadsAdvice, &QLabel::linkActivated, this, &PointerDetailsDialog::linkActivated);
}

PointerDetailsDialog::~PointerDetailsDialog()
{
    // An answer still on its way has nowhere to go.
    cancelActions(true);
}

// ------------------------------------------------------------ form

QWidget *PointerDetailsDialog::buildStackPane(const QString &suffix, const QString &title, QListWidget **list)
{
    // An empty suffix builds the first pane, any other the second. The suffix is also appended to
    // the object names: "1" gives "mDetailsFrame1" and "textLabel31", which keeps the names of the
    // two panes distinct.
    const bool second = !suffix.isEmpty();
    // Created without a parent: the caller has to put the pane into a layout or splitter, which
    // then takes ownership. The list handed back through the pointer argument belongs to the frame
    // inside the pane.
    auto *pane = new QWidget;
    pane->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    auto *outer = new QVBoxLayout(pane);
    outer->setObjectName(second ? QStringLiteral("verticalLayout_21") : QStringLiteral("verticalLayout_2"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QVBoxLayout;
    inner->setObjectName(second ? QStringLiteral("vboxLayout2") : QStringLiteral("vboxLayout"));
    inner->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(inner);
    auto *frame = new QFrame(pane);
    frame->setObjectName(QStringLiteral("mDetailsFrame") + suffix);
    frame->setLineWidth(0);
    inner->addWidget(frame);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setObjectName(second ? QStringLiteral("vboxLayout3") : QStringLiteral("vboxLayout1"));
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(title, frame);
    heading->setObjectName(QStringLiteral("textLabel3") + suffix);
    frameLayout->addWidget(heading);
    *list = new QListWidget(frame);
    (*list)->setContextMenuPolicy(Qt::CustomContextMenu);
    frameLayout->addWidget(*list);
    frameLayout->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));
    return pane;
}

void PointerDetailsDialog::buildForm()
{
    setObjectName(QStringLiteral("PointerDetailsDialog"));
    resize(704, 378);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(0, 0);
    setSizeGripEnabled(true);
    setWindowTitle(tr("Pointer Details"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSpacing(6);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    mVariableLabel = pointerDetailsLabel("mVariableLabel", QStringLiteral("Pointer:"), this);
    mPointerLabel = pointerDetailsLabel("mPointerLabel", tr("address"), this);
    mPointerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mPointerLabel->setToolTip(tr("This is the name or address of the pointer being viewed."));
    auto *locationLabel = new QLabel(tr("Location: "), this);
    locationLabel->setObjectName(QStringLiteral("label"));
    mTypeLabel = new QLabel(tr("type"), this);
    mTypeLabel->setObjectName(QStringLiteral("mTypeLabel"));
    mSizeTextLabel = pointerDetailsLabel("mSizeTextLabel", tr("Size:"), this);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setObjectName(QStringLiteral("hboxLayout"));
    sizeRow->setSpacing(6);
    const QString sizeTip = tr("The amount of memory that was allocated to this pointer");
    mSizeLabel = pointerDetailsLabel("mSizeLabel", tr("size"), this);
    // A fixed width keeps the number as narrow as its text, so the unit in mBytesLabel follows it
    // directly and the spare width goes to the right of both.
    mSizeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    mSizeLabel->setToolTip(sizeTip);
    mBytesLabel = pointerDetailsLabel("mBytesLabel", tr("bytes"), this);
    mBytesLabel->setToolTip(sizeTip);
    sizeRow->addWidget(mSizeLabel);
    sizeRow->addWidget(mBytesLabel);
    grid->addWidget(mVariableLabel, 0, 0);
    grid->addWidget(mPointerLabel, 0, 1);
    grid->addWidget(locationLabel, 1, 0);
    grid->addWidget(mTypeLabel, 1, 1);
    grid->addWidget(mSizeTextLabel, 2, 0);
    grid->addLayout(sizeRow, 2, 1);
    form->setLayout(0, QFormLayout::LabelRole, grid);
    // An expanding spacer in the field column takes up the spare width, so the grid of labels
    // stays together at the left when the window is widened.
    form->setItem(0, QFormLayout::FieldRole, new QSpacerItem(365, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(form);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setOpaqueResize(true);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mAllocatedStackWidget = buildStackPane(QString(), tr("Allocated at:"), &mAllocatedStackListWidget);
    mAllocatedStackWidget->setObjectName(QStringLiteral("mAllocatedStackWidget"));
    mAllocatedStackListWidget->setObjectName(QStringLiteral("mAllocatedStackListWidget"));
    mDeallocatedStackWidget = buildStackPane(QStringLiteral("1"), tr("Deallocated at:"), &mDeallocatedStackListWidget);
    mDeallocatedStackWidget->setObjectName(QStringLiteral("mDeallocatedStackWidget"));
    mDeallocatedStackListWidget->setObjectName(QStringLiteral("mDeallocatedStackListWidget"));
    // The splitter becomes the parent of both panes here. A hidden pane takes no room in it, so a
    // single stack gets the full width.
    splitter->addWidget(mAllocatedStackWidget);
    splitter->addWidget(mDeallocatedStackWidget);
    layout->addWidget(splitter);

    clickAdvice = new QLabel(tr("Clicking on one of the above lines will jump to that location in your code."), this);
    clickAdvice->setObjectName(QStringLiteral("clickAdvice"));
    clickAdvice->setMaximumHeight(79);
    clickAdvice->setAlignment(Qt::AlignVCenter);
    clickAdvice->setWordWrap(true);
    layout->addWidget(clickAdvice);
    // The target "#cpc" is what linkActivated() compares against, so the two must change together,
    // and a translation has to keep the link as it is. QLabel reports the click instead of opening
    // the link, as external links are off by default.
    mCompareProcessesAdvice = new QLabel(tr("These details are for the current process only.  To find the location "
                                            "for all processes, <a href=\"#cpc\">compare across processes</a>."),
                                         this);
    mCompareProcessesAdvice->setObjectName(QStringLiteral("mCompareProcessesAdvice"));
    mCompareProcessesAdvice->hide();
    layout->addWidget(mCompareProcessesAdvice);
    // Works like the label above, with "#ctc" as its target. Both start hidden, and setData()
    // shows one of them once there is something to compare.
    mCompareThreadsAdvice = new QLabel(tr("These details are for the current thread only.  To find the location "
                                          "for all threads, <a href=\"#ctc\">compare across threads</a>."),
                                       this);
    mCompareThreadsAdvice->setObjectName(QStringLiteral("mCompareThreadsAdvice"));
    mCompareThreadsAdvice->hide();
    layout->addWidget(mCompareThreadsAdvice);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);

    // The clicked signal of the view base class is used because it carries a model index, whose
    // row is the frame number.
    connect(mAllocatedStackListWidget, &QAbstractItemView::clicked, this, &PointerDetailsDialog::allocatedFrameClicked);
    connect(mAllocatedStackListWidget, &QWidget::customContextMenuRequested, this,
            &PointerDetailsDialog::allocatedMenuRequested);
    connect(mDeallocatedStackListWidget, &QAbstractItemView::clicked, this,
            &PointerDetailsDialog::deallocatedFrameClicked);
    connect(mDeallocatedStackListWidget, &QWidget::customContextMenuRequested, this,
            &PointerDetailsDialog::deallocatedMenuRequested);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &PointerDetailsDialog::helpRequested);
}

// ------------------------------------------------------------ request

void PointerDetailsDialog::requestDetails(PointerDetailsDialog *dialog, const QString &pointer, int process)
{
    // A null dialog is accepted and nothing is sent.
    if (!dialog)
        return;
    // Stored before the process is looked up, so it is set even if no request can be sent.
    dialog->m_requestedPointer = pointer;
    // The value -6 stands for the current process; other numbers are taken as ranks. With no such
    // process, or one without a master, the method returns silently and the dialog keeps showing
    // what it showed before.
    VProcess *found = process == -6 ? VProcess::current() : VProcess::fromRank(process);
    if (!found || !found->master())
        return;
    // Taken from the process that was found, so a request for -6 records the rank it was resolved
    // to.
    dialog->m_requestedRank = found->rank();
    auto *action = new ActorAction(dialog, false);
    // Connected before the request goes out, so that the answer cannot come before there is a
    // receiver.
    connect(action, &Action::newResponse, dialog, &PointerDetailsDialog::responseReceived);
    found->master()->getPointerDetails(pointer, action);
}

void PointerDetailsDialog::responseReceived(Command *, Response *response)
{
    // The cast gives null for a null response as well as for one of another type. Both, like an
    // answer to a different command, are logged and leave the dialog unchanged.
    auto *details = dynamic_cast<PointerDetailsResponse *>(response);
    if (!details || details->command() != QLatin1String("get pointer details")) {
        qWarning("PointerDetailsDialog::responseReceived : unrecognised response %p.", static_cast<void *>(response));
        return;
    }
    QStringList allocatedLines;
    // An answer may lack either stack. The lines then stay empty, which setData() takes to mean
    // that there is no such stack. Lines and frames must run in the same order, since a line's row
    // later selects the frame.
    if (const StackResponse *stack = details->allocatedStack()) {
        allocatedLines = stack->lines();
        m_allocatedFrames = pointerDetailsFrameCopies(*stack);
    }
    QStringList deallocatedLines;
    if (const StackResponse *stack = details->deallocatedStack()) {
        deallocatedLines = stack->lines();
        m_deallocatedFrames = pointerDetailsFrameCopies(*stack);
    }
    // Kept as a plain number, the form in which locationMessage() takes it.
    m_locationCode = int(details->location());
    m_locationName = details->memoryKind();
    setData(details->pointer(), locationMessage(m_locationCode, m_locationName), details->size(), allocatedLines,
            deallocatedLines, details->address());
    // Emitted last, when the labels and lists are filled, so a listener can read the accessors at
    // once.
    emit dataReceived();
}

// The code is an int rather than an enumerator, so a value without a case of its own is possible
// and gets the general text about invalid memory. The name is used for PointerMemkind alone: with
// the name "X" the text ends in "a valid location in X."; for other codes it is ignored and may be
// empty.
QString PointerDetailsDialog::locationMessage(int code, const QString &name)
{
    switch (code) {
    case PointerNull: return tr("The expression is a null pointer.");
    case PointerBeforeHeap: return tr("The expression points before the beginning of an allocation.");
    case PointerHeap: return tr("The expression points to a valid heap allocation.");
    case PointerAfterHeap: return tr("The expression points beyond the end of an allocation.");
    case PointerBeforeFreedHeap:
        return tr("The expression points before the beginning of an allocation that has already been freed.");
    case PointerFreedHeap: return tr("The expression points to an allocation that has already been freed.");
    case PointerAfterFreedHeap:
        return tr("The expression points beyond the end an allocation that has already been freed.");
    case PointerStack: return tr("The expression points to an address on the stack.");
    case PointerTextSection: return tr("The expression points to the program's code section or a shared library.");
    case PointerDataSection: return tr("The expression points to the program's data section or a shared library.");
    case PointerBssSection:
        return tr("The expression points to the program's bss section (or Fortran COMMON block) or a shared library.");
    case PointerOtherSection: return tr("The expression points to the program's executable or a shared library.");
    case PointerMapped: return tr("The expression points to a memory mapped file.");
    case PointerGpuHeap: return tr("The expression points to a valid GPU heap allocation.");
    case PointerNotPointer: return tr("The expression is not a pointer.");
    case PointerMemkind: return tr("The expression points to a valid location in %1.").arg(name, 0, QLatin1Char(' '));
    case PointerPmem: return tr("The expression points to a valid PMDK allocation.");
    default:
        return tr("The expression points to invalid memory or memory that was not allocated on the heap.");
    }
}

// ------------------------------------------------------------ showing

void PointerDetailsDialog::clear()
{
    const QString waiting = tr("waiting for data...");
    mPointerLabel->setText(waiting);
    mTypeLabel->setText(waiting);
    mSizeLabel->setText(waiting);
    // The unit stands right after the size label, where it would read as "waiting for data...
    // bytes".
    mBytesLabel->hide();
    mAllocatedStackListWidget->clear();
    mDeallocatedStackListWidget->clear();
    mAllocatedStackWidget->hide();
    mDeallocatedStackWidget->hide();
    clickAdvice->hide();
    mCompareProcessesAdvice->hide();
    mCompareThreadsAdvice->hide();
    m_expression.clear();
    // Has to be false while no stack is on show: otherwise the next layout request would make
    // event() raise the minimum height to 300 or more for a few lines of text.
    m_stacksShown = false;
    setFixedHeightConstraint(true);
    adjustSize();
}

// With a stack shown the height is free, but at least 300 pixels and never
// lower than the stacks' panes need: a lower window would cut them.
void PointerDetailsDialog::keepStacksWhole()
{
    // Unlike the plain minimum size, the total one includes the contents margins of the window. If
    // the panes need 420 pixels the minimum is 420; if they need 180 it is 300, as it is without a
    // layout.
    const int panes = layout() ? layout()->totalMinimumSize().height() : 0;
    setMinimumHeight(qMax(300, panes));
}

// Both cases act only while m_stacksShown is set. A spontaneous show event, such as when the
// window system restores a minimised window, is left out because the dialog is not being opened
// then.
bool PointerDetailsDialog::event(QEvent *event)
{
    // Also on the way to the screen, before the dialog centres itself: it
    // opens as high as its stacks need, rather than growing once it is
    // there.
    if (event->type() == QEvent::Show && !event->spontaneous() && m_stacksShown)
        keepStacksWhole();
    const bool handled = FixedHeightDialog::event(event);
    // Done after the base class has handled the request, so the minimum is read once that handling
    // is over.
    if (event->type() == QEvent::LayoutRequest && m_stacksShown)
        keepStacksWhole();
    return handled;
}

// Appends to the list, so the caller clears it first. Without lines the pane stays as it was,
// hidden after clear(). The lines "a" and "b" become "#0 a" and "#1 b", numbered from 0 like the
// frames.
void PointerDetailsDialog::showStack(QWidget *pane, QListWidget *list, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    pane->show();
    for (int i = 0; i < lines.size(); ++i)
        list->addItem(QLatin1Char('#') + QString::number(i) + QLatin1Char(' ') + lines.at(i));
    // Brings the end of the stack into view. The early return above ensures that there is a last
    // item.
    list->scrollToItem(list->item(list->count() - 1));
}

// Fills the whole dialog from one answer. A nonzero address is added in hexadecimal: pointer "p"
// with address 4096 reads "p (0x1000)".
void PointerDetailsDialog::setData(const QString &pointer, const QString &message, qulonglong size,
                                   const QStringList &allocatedStack, const QStringList &deallocatedStack,
                                   Address addr)
{
    // The pointer text without the address suffix, as this is what the compare links send on.
    m_expression = pointer;
    mVariableLabel->setText(VProcess::indexBracket() == QLatin1Char('(') ? QStringLiteral("Variable:")
                                                                         : QStringLiteral("Pointer:"));
    // No block starts at 0: an answer without the block's address gives 0,
    // which is left out rather than shown as a null pointer.
    mPointerLabel->setText(addr == 0 ? pointer
                                     : pointer + QStringLiteral(" (0x") + QString::number(addr, 16) + QLatin1Char(')'));
    mTypeLabel->setText(message);
    // showStack() appends, so lines of an earlier answer would otherwise stay above the new ones.
    mAllocatedStackListWidget->clear();
    mDeallocatedStackListWidget->clear();

    const bool anyStack = !allocatedStack.isEmpty() || !deallocatedStack.isEmpty();
    // Both must be missing before the size is hidden. A block of size 0 with a stack takes the
    // other branch and is shown as "0 bytes" with its stack.
    if (size == 0 && !anyStack) {
        mSizeTextLabel->hide();
        mSizeLabel->hide();
        mBytesLabel->hide();
        mAllocatedStackWidget->hide();
        mDeallocatedStackWidget->hide();
        clickAdvice->hide();
        setFixedHeightConstraint(true);
    } else {
        mSizeTextLabel->show();
        // The exact number, with the digit grouping of the system's locale. From 1024 on the unit
        // label adds a short form in brackets: 1023 is followed by "bytes" alone, 1024 by "bytes
        // (" and the formatted size.
        mSizeLabel->setText(QLocale::system().toString(size));
        mSizeLabel->show();
        // The threshold is a binary kilobyte, the formatted size steps by 1000.
        mBytesLabel->setText(size < 1024 ? tr("bytes") : tr("bytes (") + formatSiBytes(size) + QLatin1Char(')'));
        mBytesLabel->show();
        showStack(mAllocatedStackWidget, mAllocatedStackListWidget, allocatedStack);
        showStack(mDeallocatedStackWidget, mDeallocatedStackListWidget, deallocatedStack);
        if (anyStack) {
            clickAdvice->show();
            setFixedHeightConstraint(false);
            // From here on event() repeats keepStacksWhole() after layout requests, since the
            // panes may come to need more height later. clear() ends this.
            m_stacksShown = true;
            keepStacksWhole();
        }
    }

    // One of the two hints is shown, never both: an expected count of 4 offers the comparison
    // across processes, a count of 1 the one across threads. Without a system object the thread
    // hint is used.
    VSystem2 *system = VSystem2::instance();
    const bool severalProcesses = system && system->expectedProcessCount() != 1;
    mCompareProcessesAdvice->setVisible(severalProcesses);
    mCompareThreadsAdvice->setVisible(!severalProcesses);
    // Comes last because the fitting size depends on which of the panes and hints are now visible.
    adjustSize();
}

// ------------------------------------------------------------ frames

void PointerDetailsDialog::jumpToFrame(int index, PointerDetailsDialog::StackType stack)
{
    // An invalid model index has row -1, which ends here, as does a stack type that is neither of
    // the two lists.
    if (index < 0 || (stack != AllocatedStack && stack != DeallocatedStack))
        return;
    // The row is the frame number: a click on the line "#2 ..." passes 2 and picks the third kept
    // frame. A row beyond the kept frames is ignored.
    const Frames &frames = stack == AllocatedStack ? m_allocatedFrames : m_deallocatedFrames;
    KyrMainGUI *gui = KyrMainGUI::instance();
    if (size_t(index) >= frames.size() || !gui)
        return;
    gui->jumpTo(frames[size_t(index)]->file(), frames[size_t(index)]->line(), 0, false);
}

// Asks about the allocation stack. Besides a frame at that index it requires a file name, since a
// frame without one names no source to show.
bool PointerDetailsDialog::canJumpToFrame(int index)
{
    return index >= 0 && size_t(index) < m_allocatedFrames.size()
           && !m_allocatedFrames[size_t(index)]->file().isEmpty();
}

void PointerDetailsDialog::allocatedFrameClicked(const QModelIndex &index)
{
    emit frameClicked(index.row(), AllocatedStack);
}

void PointerDetailsDialog::deallocatedFrameClicked(const QModelIndex &index)
{
    emit frameClicked(index.row(), DeallocatedStack);
}

// The position that comes with the signal is local to the list, while popup() needs a global one,
// so the cursor's position is used instead.
void PointerDetailsDialog::allocatedMenuRequested(const QPoint &)
{
    m_allocatedMenu->popup(QCursor::pos());
}

void PointerDetailsDialog::deallocatedMenuRequested(const QPoint &)
{
    m_deallocatedMenu->popup(QCursor::pos());
}

// Copies the lines as displayed, with their "#0 " numbers, and ends the last one with a line break
// too. An empty list puts an empty text on the clipboard, replacing what was there.
void PointerDetailsDialog::copyListToClipboard(QListWidget *list)
{
    QString text;
    for (int i = 0; i < list->count(); ++i)
        text += list->item(i)->text() + QLatin1Char('\n');
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void PointerDetailsDialog::copyAllocatedStackToClipboard()
{
    copyListToClipboard(mAllocatedStackListWidget);
}

void PointerDetailsDialog::copyDeallocatedStackToClipboard()
{
    copyListToClipboard(mDeallocatedStackListWidget);
}

// The targets are those written in the two advice labels; other links do nothing. The dialog just
// emits the expression, and the comparison is up to whoever is connected.
void PointerDetailsDialog::linkActivated(const QString &link)
{
    if (link == QLatin1String("#cpc"))
        emit sendExpressionToCPC(m_expression);
    else if (link == QLatin1String("#ctc"))
        emit sendExpressionToCTC(m_expression);
}

void PointerDetailsDialog::helpRequested()
{
    emit launchAssistant(QLatin1String(pointerDetailsHelpPage));
}

// ------------------------------------------------------------ accessors

QString PointerDetailsDialog::sizeText() const
{
    return mSizeLabel->text();
}

QString PointerDetailsDialog::typeText() const
{
    return mTypeLabel->text();
}

// Includes the " (0x...)" suffix when the answer had an address.
QString PointerDetailsDialog::pointerText() const
{
    return mPointerLabel->text();
}

// clear() hides this label without changing its text, so the result does not tell whether a size
// is on show.
QString PointerDetailsDialog::bytesText() const
{
    return mBytesLabel->text();
}

// isHidden() reports whether the pane itself was hidden, so the answer is right even while the
// dialog is not on the screen; isVisible() would be false then.
bool PointerDetailsDialog::isDeallocatedStackHidden() const
{
    return mDeallocatedStackWidget->isHidden();
}

bool PointerDetailsDialog::isAllocatedStackHidden() const
{
    return mAllocatedStackWidget->isHidden();
}

// Returns the lines with their "#0 " numbering, as the user sees them. A stack type other than
// AllocatedStack reads the deallocation list.
QStringList PointerDetailsDialog::stackLines(StackType stack) const
{
    const QListWidget *list = stack == AllocatedStack ? mAllocatedStackListWidget : mDeallocatedStackListWidget;
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

#include "moc_pointerdetailsdialog.cpp"
