/*
 * Builds the message-queue window and runs its side of a gathering. A click on Update, a group
 * change or showing the window leads to updateViewClicked, which pauses the processes and passes
 * their ranks to updateView(ranks); that blocks the process controls, empties the views and emits
 * the request. The results come back through the other updateView, which fills list, graph and
 * table and then grows the window, and finishedUpdate releases the controls. The graph and the
 * table read one shared visibility map, so the queue check boxes change it and refresh both
 * without a new gathering.
 */
#include "debugger/gui/messagequeues/messagequeuedialog.h"

#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/messagequeues/gatherqueuedatadialog.h"
#include "debugger/gui/messagequeues/messagequeuetable.h"
#include "debugger/gui/messagequeues/messagequeuewidget.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"
#include "gui/windowgrowth.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A negative `margins` keeps the style's own margins, as the group boxes do with -1; 0 really
// means none.
QVBoxLayout *messageQueueBoxLayout(QWidget *owner, const char *name, int margins)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(6);
    if (margins >= 0)
        layout->setContentsMargins(margins, margins, margins, margins);
    return layout;
}

// The box comes with its vertical layout already set, which callers rely on when they add to
// box->layout() or cast it to QVBoxLayout.
QGroupBox *messageQueueGroupBox(QWidget *parent, const char *name, const QString &title, const char *layoutName)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    messageQueueBoxLayout(box, layoutName, -1);
    return box;
}

// The box must already have a layout. The state is set before anything is connected to the check
// box, so the initial value triggers no slot.
QCheckBox *messageQueueCheckBox(QGroupBox *box, const char *name, const QString &text, bool checked)
{
    auto *check = new QCheckBox(text, box);
    check->setObjectName(QLatin1String(name));
    check->setChecked(checked);
    box->layout()->addWidget(check);
    return check;
}

} // namespace

// buildForm has to run first, since it creates the widgets used here. Table and graph get a
// pointer to the same map, not a copy each, so one change in setQueueShown reaches both.
MessageQueueDialog::MessageQueueDialog(QWidget *parent) : QDialog(parent)
{
    buildForm();
    m_table->setQueueVisibility(m_visibility.get());
    m_graph->setQueueVisibility(m_visibility.get());
    m_notice = new GatherQueueDataDialog(this);
    connect(m_notice, &GatherQueueDataDialog::cancelMessageQueueRequest, this,
            &MessageQueueDialog::cancelMessageQueueRequest);
    connect(m_localRanks, &QRadioButton::toggled, m_graph, &MessageQueueWidget::setLocalRanks);
    m_globalRanks->setChecked(true);
    connect(m_onlyRanksWithMessages, &QCheckBox::toggled, this, &MessageQueueDialog::toggleShowOnlyRanksWithMessages);
    connect(m_displayMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MessageQueueDialog::displayModeComboBoxChanged);
    connect(m_graph, &MessageQueueWidget::procSelectionChanged, m_table, &MessageQueueTable::filterByProcs);
    connect(m_graph, &MessageQueueWidget::groupSelectionChanged, m_table, &MessageQueueTable::filterByGroups);
    connect(m_diagramKeyButton, &QPushButton::clicked, this, &MessageQueueDialog::showDiagramKeyDialog);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
}

// A window deleted while it gathers ends the gathering and gives the
// process controls back; nothing else would.
MessageQueueDialog::~MessageQueueDialog()
{
    // The flag is true only between updateView(ranks) and finishedUpdate, so an idle window leaves
    // alone a block that was set for some other operation.
    if (!m_gathering)
        return;
    emit cancelMessageQueueRequest();
    Morphable::setBlockingOperation(false, QString());
}

void MessageQueueDialog::buildForm()
{
    setObjectName(QStringLiteral("MessageQueueDialog"));
    setWindowTitle(tr("Message Queues"));
    resize(830, 777);
    setSizeGripEnabled(true);
    // Qt::Dialog contains the Qt::Window bit, so masking it out clears both; Qt::Window is put
    // back to keep this a top-level window, now with minimize and maximize buttons.
    setWindowFlags((windowFlags() & ~Qt::Dialog) | Qt::Window | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_Moved, false);

    QVBoxLayout *outer = messageQueueBoxLayout(this, "verticalLayout_6", 11);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter = splitter;
    outer->addWidget(splitter);

    // Each part creates its widget with the splitter as parent, which also inserts it there. The
    // order of the calls therefore matters: fitToContents takes widget(0) to be the graph part.
    buildGraphPart(splitter);
    buildTablePart(splitter);
    splitter->setChildrenCollapsible(false);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(m_buttonBox);

    // Connected only after both parts exist, because the widgets are made there. The initial check
    // states have been set by then and so start no toggle slot.
    connect(m_updateButton, &QPushButton::released, this, &MessageQueueDialog::updateViewClicked);
    connect(m_receive, &QCheckBox::toggled, this, &MessageQueueDialog::toggleReceive);
    connect(m_send, &QCheckBox::toggled, this, &MessageQueueDialog::toggleSend);
    connect(m_unexpected, &QCheckBox::toggled, this, &MessageQueueDialog::toggleUnexpected);
    connect(m_commList, &QListWidget::currentTextChanged, this, &MessageQueueDialog::communicatorChanged);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &MessageQueueDialog::helpRequested);
}

void MessageQueueDialog::buildGraphPart(QSplitter *splitter)
{
    auto *top = new QWidget(splitter);
    top->setObjectName(QStringLiteral("layoutWidget"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setObjectName(QStringLiteral("horizontalLayout"));
    topLayout->setSpacing(6);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto *graphFrame = new QFrame(top);
    graphFrame->setObjectName(QStringLiteral("messageQueueFrame"));
    graphFrame->setFrameShape(QFrame::NoFrame);
    graphFrame->setFrameShadow(QFrame::Raised);
    graphFrame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    QVBoxLayout *graphLayout = messageQueueBoxLayout(graphFrame, "verticalLayout_2", 0);
    m_graph = new MessageQueueWidget(graphFrame);
    m_graph->setObjectName(QStringLiteral("mMessageQueueWidget"));
    QSizePolicy graphPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    graphPolicy.setHorizontalStretch(1);
    graphPolicy.setVerticalStretch(1);
    m_graph->setSizePolicy(graphPolicy);
    graphLayout->addWidget(m_graph);
    topLayout->addWidget(graphFrame);
    topLayout->addWidget(buildOptions(top));
}

void MessageQueueDialog::buildTablePart(QSplitter *splitter)
{
    auto *bottom = new QWidget(splitter);
    bottom->setObjectName(QStringLiteral("layoutWidget1"));
    QVBoxLayout *tableLayout = messageQueueBoxLayout(bottom, "tableLayout", 0);
    m_table = new MessageQueueTable(bottom);
    m_table->setObjectName(QStringLiteral("mTable"));
    m_table->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_table->setMinimumHeight(150);
    m_table->setSortingEnabled(true);
    // The table asks for all its rows and columns; the window grows
    // towards that when a gathering fills it (fitToContents).
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tableLayout->addWidget(m_table);
}

QWidget *MessageQueueDialog::buildOptions(QWidget *parent)
{
    auto *options = new QFrame(parent);
    options->setObjectName(QStringLiteral("optionsFrame"));
    options->setFrameShape(QFrame::StyledPanel);
    options->setFrameShadow(QFrame::Raised);
    options->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // The groups stand two by two beside the graph, so that the window
    // fits a low screen with room for the table's rows.
    QVBoxLayout *layout = messageQueueBoxLayout(options, "verticalLayout_5", 11);
    auto *firstRow = new QHBoxLayout;
    auto *secondRow = new QHBoxLayout;
    auto *buttonRow = new QHBoxLayout;
    layout->addLayout(firstRow);
    layout->addLayout(secondRow);
    layout->addLayout(buttonRow);

    QGroupBox *modeBox = messageQueueGroupBox(options, "displayModeGroupBox", tr("Display mode"), "verticalLayout_7");
    m_displayMode = new QComboBox(modeBox);
    m_displayMode->setObjectName(QStringLiteral("mDisplayModeComboBox"));
    // The positions carry the meaning: showEvent and displayModeComboBoxChanged take 0 as
    // individual processes and 1 as process groups, and updateView(ranks) swaps the text of entry
    // 0 in place.
    m_displayMode->addItem(tr("Individual Processes"));
    m_displayMode->addItem(tr("Process Groups"));
    modeBox->layout()->addWidget(m_displayMode);
    static_cast<QVBoxLayout *>(modeBox->layout())->addStretch();
    firstRow->addWidget(modeBox);

    QGroupBox *queues = messageQueueGroupBox(options, "queuesGroupBox", tr("Select queues to show"), "verticalLayout");
    // The three boxes start checked to match the initial contents of m_visibility. No signal
    // copies one to the other at start, so both defaults have to be changed together.
    m_send = messageQueueCheckBox(queues, "mSendRadioButton", tr("Send"), true);
    m_receive = messageQueueCheckBox(queues, "mReceiveRadioButton", tr("Receive"), true);
    m_unexpected = messageQueueCheckBox(queues, "mUnexpectedRadioButton", tr("Unexpected"), true);
    firstRow->addWidget(queues);

    m_ranksGroup = messageQueueGroupBox(options, "ranksGroupBox", tr("Ranks"), "verticalLayout_4");
    // The two radio buttons share a parent and so exclude each other. Checking the global one
    // unchecks the local one, and that button's toggled signal is what tells the graph.
    m_localRanks = new QRadioButton(tr("Show local ranks"), m_ranksGroup);
    m_localRanks->setObjectName(QStringLiteral("mLocalRanks"));
    m_globalRanks = new QRadioButton(tr("Show global ranks"), m_ranksGroup);
    m_globalRanks->setObjectName(QStringLiteral("mGlobalRanks"));
    m_ranksGroup->layout()->addWidget(m_localRanks);
    m_ranksGroup->layout()->addWidget(m_globalRanks);
    m_onlyRanksWithMessages =
        messageQueueCheckBox(m_ranksGroup, "mShowOnlyRanksWithMessagesCheckBox", tr("Only ranks with messages"), false);
    secondRow->addWidget(m_ranksGroup);

    QGroupBox *commBox = messageQueueGroupBox(options, "commGroupBox", tr("Select communicator"), "verticalLayout_3");
    m_commList = new QListWidget(commBox);
    m_commList->setObjectName(QStringLiteral("mCommListBox"));
    QSizePolicy listPolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    listPolicy.setHorizontalStretch(1);
    m_commList->setSizePolicy(listPolicy);
    commBox->layout()->addWidget(m_commList);
    secondRow->addWidget(commBox);

    m_diagramKeyButton = new QPushButton(tr("Show Diagram Key"), options);
    m_diagramKeyButton->setObjectName(QStringLiteral("mDiagramKeyButton"));
    buttonRow->addWidget(m_diagramKeyButton);
    m_updateButton = new QPushButton(tr("Update"), options);
    m_updateButton->setObjectName(QStringLiteral("mUpdateButton"));
    buttonRow->addWidget(m_updateButton);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return options;
}

// Changes the shared map only: neither the graph and table nor the check boxes are brought up to
// date here. toggleQueue does the refresh.
void MessageQueueDialog::setQueueShown(int type, bool shown)
{
    (*m_visibility)[type] = shown;
}

// The list is made wide enough for its longest name, taking the width from
// the graph beside it, but never more than half the window, and high
// enough for its entries, up to eight of them.
void MessageQueueDialog::fitCommunicatorList()
{
    const int names = m_commList->sizeHintForColumn(0);
    // Counts the frame on both sides and the vertical scroll bar, so the longest name still fits
    // when the bar appears.
    const int frame = 2 * m_commList->frameWidth() + m_commList->verticalScrollBar()->sizeHint().width();
    // In a window 830 wide the limit is 415: a list that needs 300 gets 300, one that needs 600
    // gets 415.
    m_commList->setMinimumWidth(qMin(names + frame, width() / 2));
    constexpr int shownEntries = 8;
    const int rows = qMin(m_commList->count(), shownEntries);
    // An empty list has no row to measure, so its minimum height stays as it was.
    if (rows > 0)
        m_commList->setMinimumHeight(rows * m_commList->sizeHintForRow(0) + 2 * m_commList->frameWidth());
    // Needed before the check below: the window's minimum size hint takes in the new list height
    // only once the layouts in between have heard of it.
    settleLayoutsAbove(m_commList);
    // On a low screen the list gives up entries (down to a few, then it
    // scrolls) rather than push the window's buttons off the screen.
    constexpr int leastEntries = 3;
    const int over = minimumSizeHint().height() - screenRoom(this).height();
    if (rows > leastEntries && over > 0) {
        // With rows of 20 pixels and a frame of 1, eight entries take 162 and three take 62. A
        // window 50 too high leaves the list 112; one 150 too high would leave 12, so the list
        // stops at 62.
        const int least = leastEntries * m_commList->sizeHintForRow(0) + 2 * m_commList->frameWidth();
        m_commList->setMinimumHeight(qMax(least, m_commList->minimumHeight() - over));
        settleLayoutsAbove(m_commList);
    }
}

// A new minimum climbs to the window one posted layout request per level;
// they are settled here, so the widget is never drawn larger than its box.
void MessageQueueDialog::settleLayoutsAbove(QWidget *widget)
{
    // Goes from the inside out, because a layout that handles its request posts the next one to
    // its parent. Only layout requests are delivered, so other pending events keep their turn, and
    // the walk ends at this window.
    for (QWidget *level = widget->parentWidget(); level; level = level->parentWidget()) {
        QCoreApplication::sendPostedEvents(level, QEvent::LayoutRequest);
        if (level == this)
            break;
    }
}

void MessageQueueDialog::emptyCommunicatorList()
{
    m_commList->clear();
}

// Empties the views only. The notice, the control block and m_gathering stay as they are, so a
// running gathering still has to end through finishedUpdate.
void MessageQueueDialog::clear()
{
    emptyCommunicatorList();
    m_graph->clear();
    // The kept list goes too, so refilling never brings back an earlier gathering.
    m_table->clearMessages();
}

void MessageQueueDialog::updateView(const QStringList &communicators, const QMap<QString, ProcessRankSet> &commRanks,
                                    const MessageList &messages)
{
    // Entries are appended, so the list must have been emptied before. The entry for all
    // communicators has to be row 0, because communicatorChanged recognises it by its row and not
    // by its translated text.
    m_commList->addItem(tr("<All>"));
    m_commList->addItems(communicators);
    fitCommunicatorList();
    {
        // The first row is chosen silently, so communicatorChanged does not run before the graph
        // and table have the new communicators and messages.
        const QSignalBlocker blocker(m_commList);
        m_commList->setCurrentRow(0);
    }
    m_graph->setCommunicators(commRanks);
    m_graph->setMessages(messages);
    m_graph->update();
    m_table->setMessages(messages);
    // Comes last because it measures the table, which must already hold its new rows.
    fitToContents();
}

// The window grows, as far as the screen lets it, until the table shows
// its rows, and its columns with their texts whole; it never shrinks here,
// so a size the user chose holds. Where the screen is narrower than that,
// the table's long texts give up what it lacks (they are elided). The
// graph and its options keep what they need, the table takes the rest.
// The growth is what the table lacks, measured on the table itself: the
// window's own size hint would still hold the table's from before its rows
// came (its layouts hear of the change only on the event loop's next turn).
void MessageQueueDialog::fitToContents()
{
    if (!layout() || !m_splitter)
        return;
    // Brings the table's present size up to date before it is compared with what the table wants.
    layout()->activate();
    // A table 250 high that wants 400 lacks 150, so a window 777 high asks for at least 927. The
    // lower bound of 0 means a table with room to spare never makes the window smaller.
    const int lacking = qMax(0, m_table->sizeHint().height() - m_table->height());
    const int narrow = qMax(0, m_table->widthForContents() - m_table->width());
    growTowards(this, QSize(width() + narrow, qMax(sizeHint().height(), height() + lacking)), screenRoom(this));
    // Passes the new window size down, so that the splitter height read below is the one after
    // growing.
    layout()->activate();
    QWidget *top = m_splitter->widget(0);
    const int total = m_splitter->height() - m_splitter->handleWidth();
    const int tableWanted = m_table->sizeHint().height();
    // With 700 to share and a table that wants 200, the graph part gets 500. If the table wants
    // 400 and the graph part needs at least 350, the graph part keeps 350 and the table makes do
    // with 350.
    const int topHeight = qMax(top->minimumSizeHint().height(), total - tableWanted);
    m_splitter->setSizes({topHeight, qMax(0, total - topHeight)});
}

void MessageQueueDialog::updateView(const ProcessRankSet &ranks)
{
    // A gathering still running ends first, so its end does not release
    // the notice and the controls of this one.
    emit cancelMessageQueueRequest();
    // After a failed library load the controls stay free, no notice appears and nothing is emptied
    // here, but the request is still sent. m_gathering stays false then, so the destructor has
    // nothing to release.
    if (!m_libraryLoadFailed) {
        Morphable::setBlockingOperation(true,
                                        tr("Note: process controls are disabled while gathering message queue data"));
        m_gathering = true;
        m_notice->show();
        emptyCommunicatorList();
        m_table->clearMessages();
        m_graph->clear();
        VProcessGroup *group = VProcessGroup::current();
        m_graph->setCurrentGroup(group);
        // The insertion comes before the removal to keep the chosen mode: a current entry 0 gives
        // way to the new text at 0, and a current entry 1 moves to 2 and back to 1. Blocking the
        // signals hides these moves from displayModeComboBoxChanged.
        const QSignalBlocker blocker(m_displayMode);
        m_displayMode->insertItem(1, tr("Individual Processes (%0)").arg(group ? group->name() : QString()));
        m_displayMode->removeItem(0);
    }
    // Sent last because a gathering can end at once. Were the notice and the block set up
    // afterwards, finishedUpdate would already have passed and nothing would take them away.
    emit updateMessageQueues(ranks);
}

void MessageQueueDialog::finishedUpdate()
{
    // From here on the destructor no longer cancels or unblocks anything for this gathering.
    m_gathering = false;
    Morphable::setBlockingOperation(false, QString());
    m_notice->hide();
    raise();
    m_commList->setCurrentRow(0);
}

void MessageQueueDialog::currentGroupChanged()
{
    // A hidden window does nothing, since showEvent starts a gathering anyway. The call is queued
    // so that whoever announced the change finishes before the processes are paused.
    if (isVisible())
        QMetaObject::invokeMethod(this, &MessageQueueDialog::updateViewClicked, Qt::QueuedConnection);
}

// Compares the texts of the rows the table holds at the moment, so filters and hidden queues can
// affect the answer. A row that lacks one of the three cells is passed over.
bool MessageQueueDialog::tableContains(const QString &type, int from, int to)
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *queue = m_table->item(row, MessageQueueTable::QueueColumn);
        const QTableWidgetItem *sender = m_table->item(row, MessageQueueTable::FromGlobalColumn);
        const QTableWidgetItem *receiver = m_table->item(row, MessageQueueTable::ToGlobalColumn);
        if (queue && sender && receiver && queue->text() == type && sender->text().toInt() == from
            && receiver->text().toInt() == to)
            return true;
    }
    return false;
}

void MessageQueueDialog::sortTableByColumn(int column)
{
    m_table->sortByColumn(column, Qt::AscendingOrder);
}

QVariant MessageQueueDialog::tableData(int row, int column)
{
    // A position outside the table and a position without a cell both give an invalid QVariant, so
    // a caller cannot tell them apart.
    if (row < 0 || row >= m_table->rowCount() || column < 0 || column >= m_table->columnCount())
        return QVariant();
    const QTableWidgetItem *cell = m_table->item(row, column);
    return cell ? cell->data(Qt::DisplayRole) : QVariant();
}

void MessageQueueDialog::toggleQueue(int type, bool on)
{
    // The map has to change first, because the repaint and the refill both read it. The refill
    // works from the messages the table kept, so no process is asked again.
    setQueueShown(type, on);
    m_graph->update();
    m_table->refill();
}

void MessageQueueDialog::toggleSend(bool on) { toggleQueue(QueueMessage::Send, on); }

void MessageQueueDialog::toggleReceive(bool on) { toggleQueue(QueueMessage::Receive, on); }

void MessageQueueDialog::toggleUnexpected(bool on) { toggleQueue(QueueMessage::Unexpected, on); }

void MessageQueueDialog::toggleShowOnlyRanksWithMessages(bool on)
{
    m_graph->setOnlyRanksWithMessages(on);
}

void MessageQueueDialog::updateViewClicked()
{
    PauseQuery query(this);
    // If the processes are not paused the request is dropped before updateView, and the window
    // keeps what it shows.
    if (!query.pauseAll(false))
        return;
    VProcessGroup *group = VProcessGroup::current();
    // The graph's mode decides, not the combo box: mode 0 asks for the current group's processes,
    // or an empty set without a group, and any other mode for all processes.
    const ProcessRankSet ranks = m_graph->displayMode() == 0 ? (group ? group->processes() : ProcessRankSet())
                                                             : VProcess::allProcesses();
    updateView(ranks);
}

// Index -1, which a combo box reports when it has no current entry, matches neither case and
// leaves the mode alone.
void MessageQueueDialog::displayModeComboBoxChanged(int index)
{
    if (index == 0) {
        m_ranksGroup->setEnabled(true);
        m_graph->setDisplayMode(0);
    } else if (index == 1) {
        m_ranksGroup->setEnabled(false);
        // Group mode goes back to global ranks and all ranks. Both are set through the buttons, so
        // their toggled signals tell the graph before its mode changes. Returning to entry 0
        // enables the box but does not bring the earlier choices back.
        m_globalRanks->setChecked(true);
        m_onlyRanksWithMessages->setChecked(false);
        m_graph->setDisplayMode(1);
    }
}

void MessageQueueDialog::showDiagramKeyDialog()
{
    auto *key = new QDialog(this);
    key->setWindowTitle(tr("Message Queue Diagram Key"));
    auto *layout = new QGridLayout(key);
    auto *label = new QLabel(key);
    label->setPixmap(QPixmap::fromImage(m_graph->diagramKeyImage()));
    layout->addWidget(label, 0, 0);
    // Each click makes a new key window, which deletes itself when closed, or goes with this
    // window as its child.
    key->setAttribute(Qt::WA_DeleteOnClose);
    key->setWindowFlags(windowFlags() | Qt::Tool);
    key->show();
}

void MessageQueueDialog::communicatorChanged(const QString &text)
{
    // An empty name stands for no communicator filter, in the graph as in the table. Local ranks
    // are offered only with a single communicator chosen; going back to row 0 also checks the
    // global button, so the graph does not stay on local ranks.
    if (m_commList->currentRow() != 0) {
        m_graph->setCommunicator(text);
        m_table->filterByCommunicator(text);
        m_localRanks->setEnabled(true);
    } else {
        m_graph->setCommunicator(QString());
        m_table->filterByCommunicator(QString());
        m_localRanks->setEnabled(false);
        m_globalRanks->setChecked(true);
    }
}

void MessageQueueDialog::helpRequested()
{
    emit launchAssistant(helpPage());
}

void MessageQueueDialog::showEvent(QShowEvent *event)
{
    // move() marks the window as explicitly placed, which keeps QDialog::showEvent from centring
    // it over its parent again.
    move(pos());
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored, and must not start another gathering.
    if (event->spontaneous())
        return;
    const VProcessGroup *group = VProcessGroup::current();
    // A group of exactly MaxIndividualProcesses still opens as individual processes, one more
    // opens as groups. A changed index reaches the graph at once, so the queued gathering below
    // already asks for the right ranks.
    m_displayMode->setCurrentIndex(group && group->processes().size() > MessageQueueWidget::MaxIndividualProcesses ? 1
                                                                                                                : 0);
    QMetaObject::invokeMethod(this, &MessageQueueDialog::updateViewClicked, Qt::QueuedConnection);
}
