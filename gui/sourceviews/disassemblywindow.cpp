/*
 * Builds the disassembly dialog and fills it from the signals of its actor. A request goes from
 * the input field to the actor, which answers through symbolChanged (old rows go), then
 * disassembly (new rows come) or disassemblyFailed. The address of the current instruction arrives
 * separately and is remembered, so whichever of rows and address comes last leads to the right row
 * being selected. Items are found through a map from address to row, which has to be emptied
 * whenever the tree is.
 */
#include "gui/sourceviews/disassemblywindow.h"

#include "config/sharedhelpers.h"
#include "debugger/model/idlewatcher.h"
#include "gui/maingui.h"
#include "gui/readonlyselectionmodel.h"
#include "gui/sourceviews/disassemblyactor.h"
#include "gui/windowgrowth.h"
#include "libs/util-gui/qqueuedmessagebox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

DisassemblyWindow::DisassemblyWindow(DisassemblyActor *actor, QWidget *parent) : QDialog(parent), mActor(actor)
{
    setupForm();
    connect(mActor, &DisassemblyActor::symbolChanged, this, &DisassemblyWindow::symbolChanged);
    connect(mActor, &DisassemblyActor::disassembly, this, &DisassemblyWindow::disassembly);
    connect(mActor, &Actor::busy, this, &DisassemblyWindow::busy);
    connect(mActor, &Actor::idle, this, &DisassemblyWindow::idle);
    connect(mActor, &DisassemblyActor::allBusy, this, &DisassemblyWindow::allBusy);
    connect(mActor, &DisassemblyActor::currentInstructionAddressChanged, this,
            &DisassemblyWindow::currentInstructionAddressChanged);
    connect(mActor, &DisassemblyActor::disassemblyFailed, this, &DisassemblyWindow::disassemblyFailed);
    connect(mSymbolLineEdit, &QLineEdit::returnPressed, this, &DisassemblyWindow::disassemble);
    connect(mDisassemblePushButton, &QPushButton::clicked, this, &DisassemblyWindow::disassemble);
    connect(mButtonBox, &QDialogButtonBox::helpRequested, this, &DisassemblyWindow::helpPushButton_clicked);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DisassemblyWindow::~DisassemblyWindow()
{
    // A window closed while its request runs leaves no wait cursor behind.
    if (mOverrideCursorSet)
        QApplication::restoreOverrideCursor();
}

void DisassemblyWindow::setupForm()
{
    setObjectName(QStringLiteral("DisassemblyWindow"));
    resize(720, 512);
    setWindowTitle(tr("Disassembly"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    mLabel = new QLabel(tr("&Function:"), this);
    mLabel->setObjectName(QStringLiteral("label"));
    mSymbolLineEdit = new QLineEdit(this);
    mSymbolLineEdit->setObjectName(QStringLiteral("symbolLineEdit"));
    mLabel->setBuddy(mSymbolLineEdit);
    mDisassemblePushButton = new QPushButton(tr("&Disassemble"), this);
    mDisassemblePushButton->setObjectName(QStringLiteral("disassemblePushButton"));
    horizontalLayout->addWidget(mLabel);
    horizontalLayout->addWidget(mSymbolLineEdit);
    horizontalLayout->addWidget(mDisassemblePushButton);
    verticalLayout->addLayout(horizontalLayout);

    mInstructionsTreeWidget = new ReadOnlySelectionTreeWidget(this);
    mInstructionsTreeWidget->setObjectName(QStringLiteral("instructionsTreeWidget"));
    mInstructionsTreeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mInstructionsTreeWidget->setRootIsDecorated(false);
    mInstructionsTreeWidget->setUniformRowHeights(true);
    mInstructionsTreeWidget->setAllColumnsShowFocus(true);
    mInstructionsTreeWidget->setHeaderLabels({tr("Address"), tr("Offset"), tr("Bytes"), tr("Instruction")});
    verticalLayout->addWidget(mInstructionsTreeWidget);

    mButtonBox = new QDialogButtonBox(Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->setStandardButtons(QDialogButtonBox::Close | QDialogButtonBox::Help);
    mButtonBox->button(QDialogButtonBox::Close)->setText(tr("&Close"));
    mButtonBox->button(QDialogButtonBox::Help)->setText(tr("&Help"));
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    verticalLayout->addWidget(mButtonBox);
}

// The session's idle watcher belongs to the main GUI that made the actor;
// without one nothing is known to be busy.
bool DisassemblyWindow::sessionIsIdle() const
{
    // The actor pointer turns null once the actor is deleted, and a parent of another type gives
    // no GUI; both cases end in "idle" below.
    auto *gui = mActor ? qobject_cast<MainGUI *>(mActor->parent()) : nullptr;
    IdleWatcher *watcher = gui ? gui->idleWatcher() : nullptr;
    return !watcher || watcher->isIdle();
}

void DisassemblyWindow::disassemble()
{
    if (!mActor)
        return;
    if (!sessionIsIdle()) {
        QMessageBox::warning(this, tr("Processes Busy"),
                             tr("This operation cannot be performed at the moment, because there are busy "
                                "processes. Wait until Kyr is idle."),
                             QMessageBox::Ok);
        return;
    }
    // The actor emits symbolChanged while disassemble() is still running. The flag tells that slot
    // that the text came from this field, so it is not written back, which would move the user's
    // text cursor. It must be reset right after the call, so that requests made elsewhere do
    // update the field.
    mRequestedHere = true;
    mActor->disassemble(mSymbolLineEdit->text());
    mRequestedHere = false;
}

void DisassemblyWindow::symbolChanged(const QString &symbol)
{
    // Clearing the tree deletes its items, so the map of pointers to them has to be emptied along
    // with it.
    mInstructionsTreeWidget->clear();
    mAddressItems.clear();
    if (!mRequestedHere)
        mSymbolLineEdit->setText(symbol);
}

void DisassemblyWindow::busy()
{
    // Qt keeps override cursors on a stack. The flag lets this window push at most one, however
    // often busy arrives, so that a single restore in idle() or the destructor balances it.
    if (mOverrideCursorSet)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mOverrideCursorSet = true;
}

void DisassemblyWindow::idle()
{
    // Without a cursor of its own the window must not restore, or it would pop one that other code
    // had set.
    if (!mOverrideCursorSet)
        return;
    QApplication::restoreOverrideCursor();
    mOverrideCursorSet = false;
}

void DisassemblyWindow::allBusy()
{
    QMessageBox::warning(this, tr("All Processes Busy"),
                         tr("This operation cannot be performed at the moment because all processes are busy."),
                         QMessageBox::Ok);
}

namespace {

// Writes the bytes as two-digit hex separated by spaces: 0x0f 0xb6 becomes "0f b6". The cast to
// uchar comes first because char may be signed, and 0xb6 would then widen to ffffffb6.
QString instructionBytesText(const QByteArray &bytes)
{
    QStringList parts;
    for (char byte : bytes)
        parts << QStringLiteral("%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

} // namespace

void DisassemblyWindow::disassembly(const QList<DisassemblyResponse::Instruction> &instructions)
{
    // The tree itself is not cleared here: symbolChanged has emptied it when the request started.
    mAddressItems.clear();
    const QFont font = fixedWidthFont();
    for (const DisassemblyResponse::Instruction &instruction : instructions) {
        QString text = instruction.name;
        if (!instruction.operands.isEmpty())
            text += QLatin1Char('\t') + instruction.operands;
        // The address is shown in hex with its prefix, so 4198400 reads 0x401000. The four texts
        // follow the order of the header labels.
        auto *item = new QTreeWidgetItem(QStringList{QStringLiteral("0x") + QString::number(instruction.address, 16),
                                                     instruction.symbol, instructionBytesText(instruction.bytes),
                                                     text});
        for (int column = 0; column < 4; ++column)
            item->setFont(column, font);
        // With auto scroll off the view does not move by itself; updateSelectedLine scrolls
        // explicitly instead.
        mInstructionsTreeWidget->setAutoScroll(false);
        mInstructionsTreeWidget->addTopLevelItem(item);
        // Should two instructions carry the same address, the map keeps the later row.
        mAddressItems.insert(instruction.address, item);
    }
    for (int column = 0; column < 4; ++column)
        mInstructionsTreeWidget->resizeColumnToContents(column);
    widenToColumns();
    // Queued, so the row is selected and scrolled to after control is back in the event loop, when
    // the new columns and window size are in place.
    QMetaObject::invokeMethod(this, &DisassemblyWindow::updateSelectedLine, Qt::QueuedConnection);
}

// The window widens, as far as the screen lets it, until the instructions'
// columns show whole (the longest instructions, the branches with their
// targets, lie further down the list). It never narrows, so a width the
// user chose holds; a window not shown yet opens at that width.
void DisassemblyWindow::widenToColumns()
{
    // Pending layout changes are applied first, since the sizes of the tree read below would
    // otherwise be out of date.
    if (QLayout *own = layout())
        own->activate();
    const QTreeWidget *tree = mInstructionsTreeWidget;
    // Rows have uniform heights, so the first one stands for all. An empty tree has no row hint,
    // but its count of 0 makes the product 0.
    const int rowsHeight = tree->topLevelItemCount() * qMax(1, tree->sizeHintForRow(0));
    const bool barNeeded = rowsHeight > tree->viewport()->height();
    const int needed = tree->header()->length() + 2 * tree->frameWidth()
                       + (barNeeded ? tree->verticalScrollBar()->sizeHint().width() : 0);
    // Example: a header of 880, frames of 1 on both sides and a scroll bar of 15 need 897. In a
    // tree 700 wide 197 are lacking, so a window of 720 asks for 917.
    const int lacking = needed - tree->width();
    if (lacking <= 0)
        return;
    const int widest = screenRoom(this).width();
    // With room for 900 that window stops at 900. The outer qMax keeps a window that is already
    // wider than the room from shrinking.
    resize(qMax(width(), qMin(width() + lacking, widest)), height());
}

void DisassemblyWindow::currentInstructionAddressChanged(quint64 address)
{
    // Stored even when no row matches, because the rows of a later answer are checked against it.
    mCurrentAddress = address;
    updateSelectedLine();
}

void DisassemblyWindow::updateSelectedLine()
{
    // An address outside the listed function finds no item. Setting a null current item then takes
    // the mark off the old row.
    QTreeWidgetItem *item = mAddressItems.value(mCurrentAddress, nullptr);
    ReadOnlySelectionModel *selection = mInstructionsTreeWidget->readOnlySelectionModel();
    // The selection model refuses changes while read-only, so it is opened just for this one and
    // locked again before anything else can happen.
    selection->setReadOnly(false);
    mInstructionsTreeWidget->setCurrentItem(item);
    selection->setReadOnly(true);
    if (item)
        mInstructionsTreeWidget->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void DisassemblyWindow::disassemblyFailed(const QString &symbol, const QString &errorMessage)
{
    // Null, not merely empty, selects the short text. The two-argument arg() fills both places in
    // one pass, so a "%1" inside the symbol or message stays as it is.
    const QString text = errorMessage.isNull() ? tr("Disassembly of '%1' failed.").arg(symbol)
                                               : tr("Disassembly of '%1' failed:\n\n%2").arg(symbol, errorMessage);
    QQueuedMessageBox::warning(this, tr("Disassembly Failed"), text, QMessageBox::Ok, QMessageBox::NoButton, nullptr,
                               nullptr);
}

void DisassemblyWindow::helpPushButton_clicked()
{
    emit launchAssistant(QStringLiteral("kyr/variables_and_data/disassembly.html#disassembly"));
}
