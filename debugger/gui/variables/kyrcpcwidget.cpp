/*
 * Runs the dialog that compares one expression across the processes of the current group or the
 * threads of the current process. It gathers the inputs and shows the results, but leaves the work
 * to the receivers of its signals: Compare emits doComparison, Cancel emits cancelled, and
 * progress and completion come back through setProgress(), setBusy() and comparisonDone(). The
 * mode flag m_threads decides the title, the toolbar and the subject line. The enabled state of
 * the Cancel button doubles as the record that a comparison is running, so the methods that switch
 * it also control whether closing or disabling the dialog cancels anything.
 */
#include "debugger/gui/variables/kyrcpcwidget.h"

#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "debugger/gui/arrays/statisticswidget.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/variables/variablecombobox.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/windowgrowth.h"
#include "libs/util-gui/filedialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

const char helpPage[] =
    "kyr/variables_and_data/cross_process_and_cross_thread_comparison.html#cross-process-and-cross-thread-comparison";

// Column 1 is narrowed to this after fitting its contents.
const int widestValueColumn = 400;

} // namespace

// The order matters: setupUi() creates the widgets and the frame that createToolBar() puts its bar
// into, and nomenclatureChanged() writes to an action that createToolBar() has made.
KyrCPCWidget::KyrCPCWidget(QWidget *parent) : QDialog(parent)
{
    setupUi();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    createToolBar();
    nomenclatureChanged();
    m_expression->setFocus();
    m_threads = false;
    // Unticks the box and greys out the number of figures to match.
    roundNumbers(false);
    m_cancelButton->setEnabled(false);
    KyrConfig *config = KyrConfig::instance();
    // Ticked when there is no configuration. The box is already connected by now, so ticking it
    // also hands the value just read back to the configuration, which changes nothing there.
    m_alignStackFrames->setChecked(config ? config->autoAlignStackFrames() : true);
    // Nothing has been compared yet; comparisonDone() decides when these three become available.
    m_createGroupsAction->setEnabled(false);
    m_useAsRankAction->setEnabled(false);
    m_exportAction->setEnabled(false);
    m_progressBar->hide();

    connect(m_expression->lineEdit(), &QLineEdit::returnPressed, this, &KyrCPCWidget::returnPressedOnExpression);
    // The word for ranks can change while the dialog is open, and the action's text and tip
    // contain it.
    if (Nomenclature *nomenclature = Nomenclature::instance())
        connect(nomenclature, &Nomenclature::changed, this, &KyrCPCWidget::nomenclatureChanged);
}

// On the first show: 780 x 700, or as much larger as the statistics panel
// needs to show its rows whole, within the screen.
void KyrCPCWidget::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window, and must not resize it. The flag keeps a size chosen by the user when the dialog is
    // hidden and shown again.
    if (!m_fitted && !event->spontaneous()) {
        m_fitted = true;
        growTowards(this, sizeHint(), screenRoom(this));
    }
    QDialog::showEvent(event);
}

KyrCPCWidget::~KyrCPCWidget() = default;

// --- The form ---------------------------------------------------------------------------------

void KyrCPCWidget::setupUi()
{
    setObjectName(QStringLiteral("KyrCPCWidget"));
    resize(780, 700);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);

    // All inputs sit in this one frame so that toggleFullWindow() can hide them together.
    m_top = new QFrame(this);
    m_top->setObjectName(QStringLiteral("top"));
    auto *topLayout = new QVBoxLayout(m_top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto *expressionRow = new QHBoxLayout;
    m_expressionLabel = new QLabel(m_top);
    m_expressionLabel->setObjectName(QStringLiteral("textLabel1"));
    // A variable dragged from a view drops its expression here; Compare
    // keeps the list of compared expressions itself.
    m_expression = new VariableComboBox(m_top, QStringLiteral("expression"));
    m_expression->setInsertPolicy(QComboBox::NoInsert);
    m_expression->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives the label's underlined letter an effect: its shortcut moves the focus to the
    // expression box.
    m_expressionLabel->setBuddy(m_expression);
    expressionRow->addWidget(m_expressionLabel);
    expressionRow->addWidget(m_expression);
    topLayout->addLayout(expressionRow);

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_subjectLabel = new QLabel(m_top);
    m_subjectLabel->setObjectName(QStringLiteral("compareSubjectLabel"));
    // The text contains the group's name, which must appear literally even if it looks like
    // markup.
    m_subjectLabel->setTextFormat(Qt::PlainText);
    left->addWidget(m_subjectLabel);
    auto *roundRow = new QHBoxLayout;
    m_rounded = new QCheckBox(m_top);
    m_rounded->setObjectName(QStringLiteral("rounded"));
    m_numsf = new QSpinBox(m_top);
    m_numsf->setObjectName(QStringLiteral("numsf"));
    // Starting at 1 leaves 0 free for significantFigures() to mean that no rounding is wanted.
    m_numsf->setMinimum(1);
    m_figuresLabel = new QLabel(m_top);
    m_figuresLabel->setObjectName(QStringLiteral("textLabel1_4"));
    roundRow->addWidget(m_rounded);
    roundRow->addWidget(m_numsf);
    roundRow->addWidget(m_figuresLabel);
    roundRow->addStretch();
    left->addLayout(roundRow);
    auto *filterRow = new QHBoxLayout;
    m_filterCheckBox = new QCheckBox(m_top);
    m_filterCheckBox->setObjectName(QStringLiteral("filterCheckBox"));
    m_filterLineEdit = new QLineEdit(m_top);
    m_filterLineEdit->setObjectName(QStringLiteral("filterLineEdit"));
    // Matches the unticked filter box; from then on the toggled connection and setInputsEnabled()
    // keep the two in step.
    m_filterLineEdit->setEnabled(false);
    m_examplesLabel = new QLabel(m_top);
    m_examplesLabel->setObjectName(QStringLiteral("examplesLabel"));
    m_examplesLabel->setTextFormat(Qt::RichText);
    filterRow->addWidget(m_filterCheckBox);
    filterRow->addWidget(m_filterLineEdit);
    filterRow->addWidget(m_examplesLabel);
    left->addLayout(filterRow);
    columns->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    m_alignStackFrames = new QCheckBox(m_top);
    m_alignStackFrames->setObjectName(QStringLiteral("alignStackFrames"));
    m_compareButton = new QPushButton(m_top);
    m_compareButton->setObjectName(QStringLiteral("compareButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Return in the
    // expression box would then click one of them on top of the returnPressed handler. The other
    // buttons below are set the same way.
    m_compareButton->setAutoDefault(false);
    m_compareButton->setDefault(false);
    m_cancelButton = new QPushButton(m_top);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setAutoDefault(false);
    right->addWidget(m_alignStackFrames);
    right->addWidget(m_compareButton);
    right->addWidget(m_cancelButton);
    right->addStretch();
    columns->addLayout(right);
    topLayout->addLayout(columns);
    layout->addWidget(m_top);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Sunken);
    auto *frameLayout = new QVBoxLayout(m_frame);
    m_splitter = new QSplitter(Qt::Horizontal, m_frame);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_tableView = new QTableView(m_splitter);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_groupBox = new QGroupBox(m_splitter);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *groupLayout = new QVBoxLayout(m_groupBox);
    m_statisticsWidget = new StatisticsWidget(m_groupBox);
    m_statisticsWidget->setObjectName(QStringLiteral("statisticsWidget"));
    groupLayout->addWidget(m_statisticsWidget);
    m_splitter->addWidget(m_tableView);
    m_splitter->addWidget(m_groupBox);
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 1);
    frameLayout->addWidget(m_splitter);
    // The results take the spare height, while the inputs and the bottom row keep theirs.
    layout->addWidget(m_frame, 1);

    auto *bottom = new QHBoxLayout;
    m_helpButton = new QPushButton(this);
    m_helpButton->setObjectName(QStringLiteral("helpPushButton"));
    m_helpButton->setAutoDefault(false);
    // The progress bar is hidden most of the time. Its container stays in the layout and holds the
    // stretch, so Help and Close keep to their sides.
    m_progressBarContainer = new QFrame(this);
    m_progressBarContainer->setObjectName(QStringLiteral("progressBarContainer"));
    m_progressBarContainer->setFrameShape(QFrame::NoFrame);
    auto *barLayout = new QHBoxLayout(m_progressBarContainer);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_progressBar = new QProgressBar(m_progressBarContainer);
    m_progressBar->setObjectName(QStringLiteral("pBar"));
    barLayout->addWidget(m_progressBar);
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setAutoDefault(false);
    bottom->addWidget(m_helpButton);
    bottom->addWidget(m_progressBarContainer, 100);
    bottom->addWidget(m_closeButton);
    layout->addLayout(bottom);

    // The table: rows are read only as the view shows them, so nothing may
    // walk every row on its own (a paged comparison fetches a page per
    // row read). Sorting waits for the user to pick a column.
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setShowGrid(false);
    m_tableView->setCornerButtonEnabled(false);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for all rows spares the view from measuring their contents.
    m_tableView->verticalHeader()->setDefaultSectionSize(m_tableView->verticalHeader()->minimumSectionSize());
    // With precision 0, fitting a column to its contents looks only at the rows in view, so the
    // fitting in comparisonDone() does not read the whole table.
    m_tableView->horizontalHeader()->setResizeContentsPrecision(0);
    // This has to come before sorting is enabled, because enabling it sorts at once by the column
    // of the indicator; -1 means none and keeps the model's own order.
    m_tableView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_tableView->setSortingEnabled(true);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->horizontalHeader()->setHighlightSections(false);
    m_tableView->setColumnWidth(1, 100);

    // Runs after the last widget is created, since it sets texts on widgets from all parts of the
    // form.
    retranslateUi();

    connect(m_compareButton, &QPushButton::clicked, this, &KyrCPCWidget::compareClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &KyrCPCWidget::cancelClicked);
    connect(m_rounded, &QCheckBox::toggled, this, &KyrCPCWidget::roundNumbers);
    // Close is connected twice, and the slots run in the order of connection: a running comparison
    // is cancelled first, then the dialog closes. When idle the first call does nothing.
    connect(m_closeButton, &QPushButton::clicked, this, &KyrCPCWidget::cancelClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_filterCheckBox, &QCheckBox::toggled, m_filterLineEdit, &QLineEdit::setEnabled);
    connect(m_alignStackFrames, &QCheckBox::toggled, this, &KyrCPCWidget::alignStackFramesToggled);
    connect(m_examplesLabel, &QLabel::linkActivated, this, &KyrCPCWidget::showExamples);
    connect(m_tableView, &QWidget::customContextMenuRequested, this,
            &KyrCPCWidget::tableContextMenuRequested);
    connect(m_helpButton, &QPushButton::clicked, this, &KyrCPCWidget::showHelp);
}

// Also called on a language change, so it must be repeatable and may rely only on state that is
// still valid then, such as the mode for the title.
void KyrCPCWidget::retranslateUi()
{
    setWindowTitle(m_threads ? tr("Cross-Thread Comparison View") : tr("Cross-Process Comparison View"));
    m_expressionLabel->setText(tr("E&xpression:"));
    m_rounded->setText(tr("&Limit comparison to"));
    // Setting a button's text replaces its shortcut by the one from the ampersand, so each
    // explicit shortcut has to follow its text.
    m_rounded->setShortcut(QKeySequence(tr("Alt+L")));
    m_figuresLabel->setText(tr("significant figures"));
    m_filterCheckBox->setText(tr("&Only show if: "));
    // The link target is never followed; it only makes the label emit linkActivated, which opens
    // the examples.
    m_examplesLabel->setText(tr("<a href=\"#examples\">See Examples</a>"));
    m_alignStackFrames->setText(tr("Align stac&k frames"));
    m_alignStackFrames->setShortcut(QKeySequence(tr("Alt+K")));
    m_compareButton->setText(tr("Co&mpare"));
    m_compareButton->setShortcut(QKeySequence(tr("Alt+M")));
    m_cancelButton->setText(tr("C&ancel"));
    m_cancelButton->setShortcut(QKeySequence(tr("Alt+A")));
    m_groupBox->setTitle(tr("Statistics"));
    m_helpButton->setText(tr("&Help"));
    m_closeButton->setText(tr("Close"));
    m_closeButton->setShortcut(QKeySequence(tr("Alt+C, Esc")));
}

// Creates the four actions once and lets the mode setters choose which of them are on the bar. The
// bar owns them.
void KyrCPCWidget::createToolBar()
{
    m_toolBar = new QToolBar(m_frame);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The cast relies on setupUi() having given the frame a vertical layout; index 0 puts the bar
    // above the splitter.
    static_cast<QVBoxLayout *>(m_frame->layout())->insertWidget(0, m_toolBar);

    m_useAsRankAction = new QAction(QIcon(QStringLiteral(":/cpc/setranks.png")), tr("&Use as MPI Rank"), m_toolBar);
    m_useAsRankAction->setToolTip(tr("Use as MPI Rank"));
    connect(m_useAsRankAction, &QAction::triggered, this, &KyrCPCWidget::useAsRankClicked);
    m_createGroupsAction =
        new QAction(QIcon(QStringLiteral(":/cpc/creategroups.png")), tr("&Create Groups"), m_toolBar);
    m_createGroupsAction->setToolTip(tr("Create Groups"));
    connect(m_createGroupsAction, &QAction::triggered, this, &KyrCPCWidget::createCPCGroupsPressed);
    m_exportAction = new QAction(QIcon(QStringLiteral(":/kyr/export.png")), tr("&Export"), m_toolBar);
    m_exportAction->setToolTip(tr("Export to Spreadsheet"));
    connect(m_exportAction, &QAction::triggered, this, &KyrCPCWidget::exportClicked);
    m_fullWindowAction = new QAction(QIcon(QStringLiteral(":/kyr/fullwindow.png")), tr("&Full Window"), m_toolBar);
    m_fullWindowAction->setToolTip(tr("Use Full Window"));
    m_fullWindowAction->setCheckable(true);
    connect(m_fullWindowAction, &QAction::triggered, this, &KyrCPCWidget::toggleFullWindow);
    // Must come last, as it adds the actions created above; it also makes process comparison the
    // starting mode.
    setCompareAcrossProcs();
}

// --- Reading the inputs -----------------------------------------------------------------------

QString KyrCPCWidget::expression() const
{
    return m_expression->currentText();
}

bool KyrCPCWidget::isRounded() const
{
    return m_rounded->isChecked();
}

// With 3 in the spin box this returns 3 while the box is ticked and 0 once it is unticked,
// although the 3 remains visible.
int KyrCPCWidget::significantFigures() const
{
    return isRounded() ? m_numsf->value() : 0;
}

bool KyrCPCWidget::isFilterChecked() const
{
    return m_filterCheckBox->isChecked();
}

// Returns the text even when the filter is switched off, so a caller has to ask isFilterChecked()
// as well.
QString KyrCPCWidget::filterText() const
{
    return m_filterLineEdit->text();
}

bool KyrCPCWidget::isAlignStackFramesChecked() const
{
    return m_alignStackFrames->isChecked();
}

int KyrCPCWidget::messageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                             QMessageBox::StandardButtons buttons)
{
    // A function set here replaces the modal box: it gets the same arguments, and its return value
    // counts as the button pressed.
    if (m_messageBox)
        return m_messageBox(icon, title, text, buttons);
    QMessageBox box(icon, title, text, buttons, this);
    return box.exec();
}

// --- Comparing --------------------------------------------------------------------------------

void KyrCPCWidget::compareClicked()
{
    const QString text = m_expression->currentText().trimmed();
    if (text.isEmpty())
        return;
    // Case counts, so "Total" and "total" are separate entries. A new expression goes to the top
    // and becomes current, which also puts the trimmed text into the edit field: " x " becomes "x"
    // before it is sent.
    if (m_expression->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        m_expression->insertItem(0, text);
        m_expression->setCurrentIndex(0);
    }
    PauseQuery query(this);
    // If the group is not paused, nothing is compared and the buttons stay as they were.
    if (!query.pauseCurrentGroup())
        return;
    // The buttons are switched before the signal because a directly connected receiver runs inside
    // the emit. If it finished there and called comparisonDone(), setting them afterwards would
    // undo the finished state.
    m_compareButton->setEnabled(false);
    m_exportAction->setEnabled(false);
    m_cancelButton->setEnabled(true);
    m_createGroupsAction->setEnabled(false);
    m_useAsRankAction->setEnabled(false);
    emit doComparison(m_expression->currentText());
}

// Serves Cancel, Close and setInteractionEnabled(). The check on the button keeps the signal from
// going out when no comparison is running.
void KyrCPCWidget::cancelClicked()
{
    if (m_cancelButton->isEnabled())
        emit cancelled();
}

void KyrCPCWidget::returnPressedOnExpression()
{
    // Return ignores the keypress while a comparison runs, since Compare is disabled then.
    if (m_compareButton->isEnabled())
        compareClicked();
}

// Returns the buttons to their idle state and fits the columns to the new results. Groups and
// ranks apply to processes, so those two actions stay off in thread mode.
void KyrCPCWidget::comparisonDone()
{
    TimingLog::instance()->finish(QStringLiteral("compare"), false);
    m_progressBar->hide();
    m_compareButton->setEnabled(true);
    m_cancelButton->setEnabled(false);
    // Asks for the number of rows only, without reading any; a table without a model counts as
    // empty.
    const bool hasRows = m_tableView->model() && m_tableView->model()->rowCount() > 0;
    m_createGroupsAction->setEnabled(!m_threads && hasRows);
    m_exportAction->setEnabled(hasRows);
    m_useAsRankAction->setEnabled(!m_threads);
    // A null text restores the normal tip without opening a message box, which removes a message
    // left by an earlier attempt.
    setUseAsRankToolTip(QString());
    if (m_tableView->model()) {
        m_tableView->resizeColumnToContents(2);
        m_tableView->resizeColumnToContents(1);
        m_tableView->resizeColumnToContents(0);
        // A column fitted to 650 pixels is cut to 400, while one of 250 keeps its width.
        if (m_tableView->columnWidth(1) > widestValueColumn)
            m_tableView->setColumnWidth(1, widestValueColumn);
    }
}

// Empties the statistics only; the table and the inputs are left alone.
void KyrCPCWidget::clear()
{
    m_statisticsWidget->clear();
}

// Both the handler of the check box and a way to set it from code. Setting the box emits toggled
// only if its state changes, so the call back into this method happens at most once.
void KyrCPCWidget::roundNumbers(bool rounded)
{
    m_numsf->setEnabled(rounded);
    m_rounded->setChecked(rounded);
}

// --- States -----------------------------------------------------------------------------------

void KyrCPCWidget::setInputsEnabled(bool enabled)
{
    m_expression->setEnabled(enabled);
    m_compareButton->setEnabled(enabled);
    m_alignStackFrames->setEnabled(enabled);
    m_rounded->setEnabled(enabled);
    m_filterCheckBox->setEnabled(enabled);
    m_examplesLabel->setEnabled(enabled);
    // The two dependent fields also need their own box ticked. Enabling the inputs with the filter
    // box unticked thus leaves the filter field greyed out.
    m_numsf->setEnabled(enabled && m_rounded->isChecked());
    m_filterLineEdit->setEnabled(enabled && m_filterCheckBox->isChecked());
}

// Switches between running and idle: the inputs and Cancel are always opposites here. The toolbar
// actions are not touched.
void KyrCPCWidget::setBusy(bool busy, bool showProgressBar)
{
    setInputsEnabled(!busy);
    m_cancelButton->setEnabled(busy);
    if (busy && showProgressBar) {
        // Clears the value left by the previous run before the bar appears.
        m_progressBar->reset();
        m_progressBar->show();
    } else {
        m_progressBar->hide();
    }
}

void KyrCPCWidget::setIdle()
{
    // The second argument has no effect when not busy, as the bar is hidden either way.
    setBusy(false, true);
}

void KyrCPCWidget::setInteractionEnabled(bool enabled)
{
    // The cancel goes first: cancelling a comparison makes the window
    // interactive again, which must not outlast a request to disable it.
    if (!enabled)
        cancelClicked();
    // Read by tableContextMenuRequested(), which is how the table loses its context menu while its
    // rows can still be viewed.
    m_interactionEnabled = enabled;
    setInputsEnabled(enabled);
    // These go off in both directions. After interaction is enabled again, groups and ranks wait
    // for the next comparison to finish.
    m_cancelButton->setEnabled(false);
    m_createGroupsAction->setEnabled(false);
    m_useAsRankAction->setEnabled(false);
}

void KyrCPCWidget::enableInteraction()
{
    setInteractionEnabled(true);
}

void KyrCPCWidget::disableInteraction()
{
    setInteractionEnabled(false);
}

void KyrCPCWidget::setProgress(double fraction)
{
    // Takes a fraction from 0 to 1 and drops the decimals: 0.456 gives 45. Values outside are
    // clamped, so 1.2 shows 100 and -0.1 shows 0.
    m_progressBar->setValue(qBound(0, int(fraction * 100), 100));
}

// --- Modes and texts --------------------------------------------------------------------------

void KyrCPCWidget::setCompareAcrossProcs()
{
    m_threads = false;
    setWindowTitle(tr("Cross-Process Comparison View"));
    // Clearing the bar takes the actions off it without deleting them, so they can be added again
    // at each change of mode.
    m_toolBar->clear();
    m_toolBar->addAction(m_useAsRankAction);
    m_toolBar->addAction(m_createGroupsAction);
    m_toolBar->addAction(m_exportAction);
    m_toolBar->addAction(m_fullWindowAction);
    updateProcessInfo();
}

// Leaves out the rank and group actions and disables them as well. They stay disabled after a
// return to process mode until a comparison finishes there.
void KyrCPCWidget::setCompareAcrossThreads()
{
    m_threads = true;
    setWindowTitle(tr("Cross-Thread Comparison View"));
    m_useAsRankAction->setEnabled(false);
    m_createGroupsAction->setEnabled(false);
    m_toolBar->clear();
    m_toolBar->addAction(m_exportAction);
    m_toolBar->addAction(m_fullWindowAction);
    updateProcessInfo();
}

// Rewrites the subject line for the current mode. Without a current group or process it keeps the
// previous text.
void KyrCPCWidget::updateProcessInfo()
{
    if (!m_threads) {
        VProcessGroup *group = VProcessGroup::current();
        if (!group)
            return;
        const int size = group->size();
        const QString count = size == 1 ? tr("%0 proc").arg(size) : tr("%0 procs").arg(size);
        // Both values are filled in by one call, so a group name that itself contains "%1" is not
        // mistaken for a placeholder. Four processes in a group named All give "(All, 4 procs)".
        m_subjectLabel->setText(tr("Processes in current group (%0, %1)").arg(group->name(), count));
        return;
    }
    VProcess *process = VProcess::current();
    if (!process)
        return;
    const int threads = process->threadCount();
    const QString count = threads == 1 ? tr("%0 thread").arg(threads) : tr("%0 threads").arg(threads);
    // The calls fill the lowest placeholder first: rank 3 with 8 threads reads "(Process 3, with 8
    // threads)".
    m_subjectLabel->setText(tr("Threads in current process (Process %0, with %1)").arg(process->rank()).arg(count));
}

QString KyrCPCWidget::useAsRankTip() const
{
    return tr("Use as %0").arg(Nomenclature::ranksTerm(true, false, true, true));
}

// Rewrites the tip along with the text, which also replaces a message put there by
// setUseAsRankToolTip().
void KyrCPCWidget::nomenclatureChanged()
{
    m_useAsRankAction->setText(tr("&Use as %0").arg(Nomenclature::ranksTerm(true, false, true, true)));
    m_useAsRankAction->setToolTip(useAsRankTip());
}

void KyrCPCWidget::setUseAsRankToolTip(const QString &text)
{
    // Null and empty differ here: only a null text resets the tip quietly. Any other text becomes
    // the tip and is shown in a warning box at once.
    if (text.isNull()) {
        m_useAsRankAction->setToolTip(useAsRankTip());
        return;
    }
    m_useAsRankAction->setToolTip(text);
    messageBox(QMessageBox::Warning, tr("Cross-Process Comparison"), text);
}

// --- Toolbar and table ------------------------------------------------------------------------

void KyrCPCWidget::useAsRankClicked()
{
    VSystem2 *system = VSystem2::instance();
    // Ranks may be reassigned only when no process is pending. Otherwise the user gets an error,
    // nothing is emitted, and the actions stay enabled for another try.
    if (!system || system->pendingProcessCount() == 0) {
        m_createGroupsAction->setEnabled(false);
        m_useAsRankAction->setEnabled(false);
        emit assignNewRanks();
        return;
    }
    messageBox(QMessageBox::Critical, tr("Use As %0").arg(Nomenclature::ranksTerm(true, false, false, true)),
               tr("You cannot change the ranks of the processes while one or more processes is playing or busy."));
}

void KyrCPCWidget::createCPCGroupsPressed()
{
    // Both actions go off before the signal, so the same results cannot be used twice;
    // comparisonDone() turns them on again.
    m_createGroupsAction->setEnabled(false);
    m_useAsRankAction->setEnabled(false);
    emit createCPCGroups();
}

void KyrCPCWidget::exportClicked()
{
    const QString name = FileDialog::getLocalSaveFileName(this, tr("Export Data"), QString(),
                                                          tr("Comma Separated Values (*.csv)"));
    // An empty name means that the file dialog was cancelled.
    if (!name.isEmpty())
        emit exportRequested(name);
}

void KyrCPCWidget::tableContextMenuRequested(const QPoint &position)
{
    if (!m_interactionEnabled)
        return;
    // The table view reports the position in viewport coordinates, so the viewport has to do the
    // mapping; the view itself would be off by the height of the header. A click below the last
    // row gives an invalid index, which the receiver must expect.
    emit compareRightButton(m_tableView->viewport()->mapToGlobal(position), m_tableView->indexAt(position));
}

void KyrCPCWidget::toggleFullWindow(bool checked)
{
    // The inputs are hidden, not reset, so the expression and options are unchanged when they come
    // back.
    m_top->setVisible(!checked);
}

void KyrCPCWidget::showExamples()
{
    // The text is shown as rich text, which is why the greater-than signs in the expressions are
    // written as entities.
    const QString text = tr("<tt>$value == 1234</tt><br/>"
                            "<tt>$value &gt; 0</tt><br/>"
                            "<tt>$value .LT. 42</tt><br/>"
                            "<tt>strcmp(mystring, \"aardvark\") &gt; 0</tt>"
                            "<h4>Special variables:</h4>"
                            "<table><tr><td><tt>$value</tt></td><td>Value of expression</td></tr>"
                            "<tr><td><tt>$rank</tt></td><td>Rank of process</td></tr></table>");
    QWhatsThis::showText(QCursor::pos(), text, m_examplesLabel);
}

void KyrCPCWidget::showHelp()
{
    // The dialog only names the page and its anchor; opening it is up to the receiver.
    emit launchAssistant(QLatin1String(helpPage));
}

void KyrCPCWidget::alignStackFramesToggled(bool align)
{
    // Saved at every toggle, so the next dialog starts with the last choice. Without a
    // configuration the choice lasts as long as this dialog.
    if (KyrConfig *config = KyrConfig::instance())
        config->setAutoAlignStackFrames(align);
}

// --- Events -----------------------------------------------------------------------------------

void KyrCPCWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    // The base class gets every event, including the language change handled above.
    QDialog::changeEvent(event);
}

void KyrCPCWidget::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Hide events from the window system, as on minimizing, leave isVisible() true. The two checks
    // keep closed() for a dialog that has really been hidden.
    if (!isVisible() && !isMinimized())
        emit closed();
}
