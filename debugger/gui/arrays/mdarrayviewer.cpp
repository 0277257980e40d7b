/*
 * Builds the array viewer's window, keeps its controls enabled or disabled to match its state, and
 * passes user commands on as signals. Construction order matters: setupUi makes the widgets and
 * their connections, then buildToolBar adds the actions that the update methods dereference.
 * Later, setBusy and setDataComplete store a flag and call small update methods, which recompute
 * enabled states from the stored flags and the auto-update box. In a typical run onEvaluateClicked
 * copies the expression and emits evaluateClicked, setBusy and setProgress show the work, and
 * setDataComplete(true) opens the data commands and enlarges the window.
 */
#include "debugger/gui/arrays/mdarrayviewer.h"

#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/arrayexpressioneditoractor.h"
#include "debugger/gui/arrays/preview/mdapreviewwidget.h"
#include "debugger/gui/arrays/statisticswidget.h"
#include "debugger/gui/variables/variabledrag.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/messageboxes.h"
#include "gui/windowgrowth.h"
#include "libs/util-gui/mdatable.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGLFormat>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// Shared by both help slots, which each append their own anchor to it.
const char viewerHelpPage[] = "kyr/variables_and_data/multi_dimensional_array_viewer.html";
// Names the timing event that onEvaluateClicked starts and setDataComplete finishes; both must use
// the same key for the timing to pair up.
const char evaluationEvent[] = "mda_eval";

// A free function has no translation context of its own, so the text goes through
// MDArrayViewer::tr. The whole block is one translatable string, and changing any part of it makes
// existing translations of it stop matching.
QString viewerExamplesText()
{
    return MDArrayViewer::tr(
        "<p><b>Examples:</b></p>"
        "<p><code>$value == 1234</code><br/>"
        "<code>$value > 0</code><br/>"
        "<code>$value .LT. 42</code><br/>"
        "<code>$value .GT. 15 .AND. $value .LT. 67</code><br/>"
        "<code>strcmp($value.mystring, \"aardvark\") > 0</code></p>"
        "<p><b>Special variables:</b></p>"
        "<table><tr><td><code>$value</code></td><td>Value of expression</td></tr></table>"
        "<p>In general any expression in the current language is valid here</p>");
}

} // namespace

MDArrayViewer::MDArrayViewer(QWidget *parent, const char *name) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    setupUi();
    connect(m_arrayExpressionEditor, &ArrayExpressionEditor::busyChanged, this, &MDArrayViewer::setBusy);
    // Needs m_dataTab and its layout from setupUi, and must come before anything that touches the
    // tool bar actions, such as the loop below that disables them.
    buildToolBar();
    m_progressBar->setMaximum(100);
    setStatusVisible(false);

    // Matches m_busyState starting as true and m_dataComplete as false: nothing can be evaluated,
    // cancelled or filtered until setBusy reports otherwise. The casts are needed because a braced
    // list of different pointer types has no common element type to deduce.
    for (QWidget *widget : {static_cast<QWidget *>(m_evaluateButton), static_cast<QWidget *>(m_cancelButton),
                            static_cast<QWidget *>(m_arrayExpressionEditor),
                            static_cast<QWidget *>(m_autoUpdateCheckBox), static_cast<QWidget *>(m_filterCheckBox),
                            static_cast<QWidget *>(m_filterLineEdit)})
        widget->setEnabled(false);
    for (QAction *action : {m_visualizeAction, m_exportAction, m_gotoAction})
        action->setEnabled(false);
    m_tabWidget->setTabEnabled(statisticsTabIndex(), false);

    // Paints the table's background in the disabled button colour while it is disabled, so that it
    // looks greyed out instead of like an empty but usable table.
    QPalette palette = m_dataTable->palette();
    palette.setBrush(QPalette::Disabled, QPalette::Base, palette.brush(QPalette::Disabled, QPalette::Button));
    m_dataTable->setPalette(palette);

    const KyrConfig *config = KyrConfig::instance();
    // Without a configuration object the box defaults to checked. The form is already connected
    // here, so checking the box also runs saveAlignStackFrames, which writes the same value back
    // or, with no configuration, does nothing.
    m_alignStackFrames->setChecked(config ? config->autoAlignStackFrames() : true);
    m_alignStackFrames->setToolTip(tr("Make sure all processes and threads are in the same stack frame when possible."));
    m_previewWidget->setProcessCount(VProcess::processCount());
    // The layout preview stays alive but out of the tabs; the window shows
    // the table first.
    m_tabWidget->removeTab(m_tabWidget->indexOf(m_previewTab));
    // removeTab takes the page out without deleting it, so previewWidget() stays valid. These tab
    // changes reach tabWidgetCurrentChanged, but m_busyState is still true and no
    // statisticsSelected goes out.
    m_tabWidget->setCurrentWidget(m_dataTab);

    connect(m_arrayExpressionEditor, &ArrayExpressionEditor::expressionChanged, this,
            &MDArrayViewer::updateEvaluateButtonState);
    connect(m_arrayExpressionEditor, &ArrayExpressionEditor::distributedDimensionCountChanged, this,
            &MDArrayViewer::updateAutoUpdateCheckBoxState);
    connect(m_arrayExpressionEditor, &ArrayExpressionEditor::dimensionExampleAvailable, this,
            &MDArrayViewer::setDimensionsExample);
    connect(m_arrayExpressionEditor, &ArrayExpressionEditor::anythingChanged, this,
            &MDArrayViewer::arrayExpressionChanged);

    // Only the window type bits are replaced; the hint flags outside the mask are kept.
    // onAutoUpdateToggled uses the same pattern to switch between Window and Dialog.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    setModal(false);
}

// The signal goes out while the child widgets still exist, since QWidget's destructor deletes them
// later. It marks destruction, not closing: the Close button only calls QWidget::close, and
// nothing in this class sets the window to be deleted on close.
MDArrayViewer::~MDArrayViewer()
{
    emit windowClosed();
}

// Creates the widgets without visible text, which retranslateUi supplies at the end so that
// construction and a language change share one source of strings. connectForm comes last because
// it needs every widget to exist, and because tabs added earlier then cause no call to
// tabWidgetCurrentChanged.
void MDArrayViewer::setupUi()
{
    resize(600, 640);
    setAcceptDrops(true);
    setSizeGripEnabled(true);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    m_top = new QFrame(this);
    m_top->setObjectName(QStringLiteral("top"));
    auto *topVerticalLayout = new QVBoxLayout(m_top);
    topVerticalLayout->setObjectName(QStringLiteral("topVerticalLayout"));
    topVerticalLayout->setSpacing(6);
    topVerticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    m_arrayExpressionEditor = new ArrayExpressionEditor(m_top);
    m_arrayExpressionEditor->setObjectName(QStringLiteral("mArrayExpression"));
    hboxLayout->addWidget(m_arrayExpressionEditor);
    auto *vboxLayout = new QVBoxLayout;
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    m_evaluateButton = new QPushButton(m_top);
    m_evaluateButton->setObjectName(QStringLiteral("evaluateButton"));
    m_evaluateButton->setDefault(true);
    m_cancelButton = new QPushButton(m_top);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_alignStackFrames = new QCheckBox(m_top);
    m_alignStackFrames->setObjectName(QStringLiteral("alignStackFrames"));
    m_autoUpdateCheckBox = new QCheckBox(m_top);
    m_autoUpdateCheckBox->setObjectName(QStringLiteral("autoUpdateCheckBox"));
    vboxLayout->addWidget(m_evaluateButton);
    vboxLayout->addWidget(m_cancelButton);
    vboxLayout->addWidget(m_alignStackFrames);
    vboxLayout->addWidget(m_autoUpdateCheckBox);
    vboxLayout->addItem(new QSpacerItem(16, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));
    hboxLayout->addLayout(vboxLayout);
    topVerticalLayout->addLayout(hboxLayout);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    m_filterCheckBox = new QCheckBox(m_top);
    m_filterCheckBox->setObjectName(QStringLiteral("filterCheckBox"));
    m_filterLineEdit = new QLineEdit(m_top);
    m_filterLineEdit->setObjectName(QStringLiteral("filterLineEdit"));
    m_examplesLabel = new QLabel(m_top);
    m_examplesLabel->setObjectName(QStringLiteral("examplesLabel"));
    m_examplesLabel->setTextFormat(Qt::RichText);
    horizontalLayout->addWidget(m_filterCheckBox);
    horizontalLayout->addWidget(m_filterLineEdit);
    horizontalLayout->addWidget(m_examplesLabel);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    topVerticalLayout->addLayout(horizontalLayout);
    verticalLayout->addWidget(m_top);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_dataTab = new QWidget;
    m_dataTab->setObjectName(QStringLiteral("dataTab"));
    auto *vboxLayout1 = new QVBoxLayout(m_dataTab);
    vboxLayout1->setObjectName(QStringLiteral("vboxLayout1"));
    vboxLayout1->setSpacing(0);
    const QMargins margins = vboxLayout1->contentsMargins();
    // The top margin is dropped so that the tool bar, later inserted above the table, sits
    // directly under the tabs; the style's other margins are kept.
    vboxLayout1->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    m_dataTable = new MDATable(m_dataTab, "dataTable");
    m_dataTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    vboxLayout1->addWidget(m_dataTable);
    m_tabWidget->addTab(m_dataTab, QString());
    m_statisticsTab = new QWidget;
    m_statisticsTab->setObjectName(QStringLiteral("tab2"));
    auto *vboxLayout2 = new QVBoxLayout(m_statisticsTab);
    vboxLayout2->setObjectName(QStringLiteral("vboxLayout2"));
    vboxLayout2->setSpacing(6);
    vboxLayout2->setContentsMargins(11, 11, 11, 11);
    m_statisticsList = new StatisticsWidget(m_statisticsTab);
    m_statisticsList->setObjectName(QStringLiteral("statisticsList"));
    vboxLayout2->addWidget(m_statisticsList);
    m_tabWidget->addTab(m_statisticsTab, QString());
    m_previewTab = new QWidget(m_tabWidget);
    m_previewTab->setObjectName(QStringLiteral("previewTab"));
    auto *verticalLayout2 = new QVBoxLayout(m_previewTab);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(6);
    verticalLayout2->setContentsMargins(11, 11, 11, 11);
    m_previewWidget = new MDAPreviewWidget(m_previewTab);
    m_previewWidget->setObjectName(QStringLiteral("mPreviewWidget"));
    verticalLayout2->addWidget(m_previewWidget);
    m_tabWidget->addTab(m_previewTab, QString());
    m_tabWidget->setCurrentWidget(m_previewTab);
    // The stretch gives the tab widget the spare height, while the controls above and the button
    // row below keep their natural size.
    verticalLayout->addWidget(m_tabWidget, 100);

    auto *hboxLayout1 = new QHBoxLayout;
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    hboxLayout1->setSpacing(6);
    m_helpPushButton = new QPushButton(this);
    m_helpPushButton->setObjectName(QStringLiteral("helpPushButton"));
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_progressBar->setMinimumSize(60, 0);
    m_progressBar->setMaximum(100);
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hboxLayout1->addWidget(m_helpPushButton);
    hboxLayout1->addWidget(m_progressBar, 100);
    hboxLayout1->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Index 2 is the spacer, after Help (0) and the progress bar (1). While the bar is hidden the
    // spacer takes the free width and holds Close at the right edge; once the bar shows, its
    // stretch of 100 against 1 gives it nearly all of that width.
    hboxLayout1->setStretch(2, 1);
    hboxLayout1->addWidget(m_closeButton);
    verticalLayout->addLayout(hboxLayout1);

    retranslateUi();
    connectForm();
}

// Runs once from setupUi and again on each language change, so it must stay repeatable: it sets
// texts and shortcuts but creates and connects nothing.
void MDArrayViewer::retranslateUi()
{
    setWindowTitle(tr("Multi-Dimensional Array Viewer"));
    m_evaluateButton->setText(tr("&Evaluate"));
    // setText replaces a button's shortcut with the one its ampersand implies, or clears it if
    // there is none. Each setShortcut therefore has to follow its setText; for Close, whose text
    // has no ampersand, the reverse order would lose Alt+C.
    m_evaluateButton->setShortcut(QKeySequence(tr("Alt+E")));
    m_cancelButton->setText(tr("Cance&l"));
    m_cancelButton->setShortcut(QKeySequence(tr("Alt+L")));
    m_alignStackFrames->setText(tr("Align Stac&k Frames"));
    m_autoUpdateCheckBox->setText(tr("Auto-&update"));
    m_autoUpdateCheckBox->setShortcut(QKeySequence(tr("Alt+U")));
    m_filterCheckBox->setText(tr("&Only show if: "));
    m_examplesLabel->setText(tr("<a href=\"#examples\">See Examples</a>"));
    m_tabWidget->setTabText(m_tabWidget->indexOf(m_dataTab), tr("Data Ta&ble"));
    m_tabWidget->setTabText(m_tabWidget->indexOf(m_statisticsTab), tr("Stat&istics"));
    m_previewTab->setWindowTitle(tr("Layout Preview"));
    // The preview page is a tab only during the first call, from setupUi. The constructor then
    // removes it, so on later calls indexOf gives -1 and there is no tab to name.
    if (m_tabWidget->indexOf(m_previewTab) >= 0)
        m_tabWidget->setTabText(m_tabWidget->indexOf(m_previewTab), tr("Layout Preview"));
    m_helpPushButton->setText(tr("&Help"));
    m_closeButton->setText(tr("Close"));
    m_closeButton->setShortcut(QKeySequence(tr("Alt+C")));
}

void MDArrayViewer::connectForm()
{
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &MDArrayViewer::tabWidgetCurrentChanged);
    connect(m_cancelButton, &QPushButton::clicked, this, &MDArrayViewer::onCancelClicked);
    connect(m_evaluateButton, &QPushButton::clicked, this, &MDArrayViewer::onEvaluateClicked);
    connect(m_autoUpdateCheckBox, &QCheckBox::toggled, this, &MDArrayViewer::onAutoUpdateToggled);
    // Covers only the user's own toggling. When busy or auto-update changes, updateOptionsState
    // sets the line edit's state from the same check box.
    connect(m_filterCheckBox, &QCheckBox::toggled, m_filterLineEdit, &QWidget::setEnabled);
    // The editor's help link on distributed arrays opens that page from
    // the window.
    if (auto *daHelpLabel = m_arrayExpressionEditor->findChild<QLabel *>(QStringLiteral("daHelpLabel")))
        connect(daHelpLabel, &QLabel::linkActivated, this, &MDArrayViewer::showDistributedArraysHelp);
    connect(m_examplesLabel, &QLabel::linkActivated, this, &MDArrayViewer::showExamples);
    connect(m_alignStackFrames, &QCheckBox::toggled, this, &MDArrayViewer::saveAlignStackFrames);
    connect(m_helpPushButton, &QPushButton::clicked, this, &MDArrayViewer::showHelp);
}

// Relies on m_dataTab having a QVBoxLayout, as setupUi gives it; the static_cast at the end does
// not check this. Index 0 places the bar above the table. The tool bar owns the actions, and the
// members only point to them.
void MDArrayViewer::buildToolBar()
{
    m_toolBar = new QToolBar(m_dataTab);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const auto add = [this](const QString &text, const QString &icon, const QString &tip) {
        QAction *action = m_toolBar->addAction(QIcon(icon), text);
        action->setToolTip(tip);
        return action;
    };
    m_gotoAction = add(tr("&Goto"), QStringLiteral(":/mda/goto.png"), tr("Goto Subscript"));
    m_visualizeAction = add(tr("&Visualize"), QStringLiteral(":/mda/3d.xpm"), tr("Visualize in 3D"));
    m_exportAction = add(tr("&Export"), QStringLiteral(":/kyr/export.png"), tr("Export to Spreadsheet/HDF5"));
    m_fullWindowAction = add(tr("&Full Window"), QStringLiteral(":/kyr/fullwindow.png"), tr("Use Full Window"));
    // Makes the action hold an on/off state, which the toggled connection to toggleFullWindow
    // depends on.
    m_fullWindowAction->setCheckable(true);
    connect(m_gotoAction, &QAction::triggered, this, &MDArrayViewer::showGotoElementDialog);
    connect(m_visualizeAction, &QAction::triggered, this, &MDArrayViewer::visualizeClicked);
    connect(m_exportAction, &QAction::triggered, this, &MDArrayViewer::exportClicked);
    connect(m_fullWindowAction, &QAction::toggled, this, &MDArrayViewer::toggleFullWindow);
    static_cast<QVBoxLayout *>(m_dataTab->layout())->insertWidget(0, m_toolBar);
}

// Looked up on every use instead of stored, because adding or removing a tab can shift the index.
int MDArrayViewer::statisticsTabIndex() const
{
    return m_tabWidget->indexOf(m_statisticsTab);
}

bool MDArrayViewer::autoUpdate() const
{
    return m_autoUpdateCheckBox->isChecked();
}

// Returns the text even when the filter box is unchecked; isFilterActive tells whether it applies.
QString MDArrayViewer::filterText() const
{
    return m_filterLineEdit->text();
}

bool MDArrayViewer::isFilterActive() const
{
    return m_filterCheckBox->isChecked() && !m_filterLineEdit->text().isEmpty();
}

// Makes no range check of its own before passing the position to the table; isCellValid is the
// matching query.
void MDArrayViewer::goToCell(qint64 row, qint64 column)
{
    m_dataTable->setCurrentCell(row, column);
}

bool MDArrayViewer::isCellValid(qint64 row, qint64 column) const
{
    return m_dataTable->isSectionValid(row, column);
}

// Evaluate needs an idle window, auto-update off and some expression. For example, idle with
// auto-update off and "a" typed gives true; checking Auto-update makes it false even though the
// text is unchanged.
void MDArrayViewer::updateEvaluateButtonState()
{
    const bool enabled = !m_busyState && !autoUpdate() && !m_arrayExpressionEditor->expression().isEmpty();
    m_evaluateButton->setEnabled(enabled);
    emit ready(enabled);
}

// While auto-update is on the editor stays locked, so the expression cannot change under the
// automatic refreshes.
void MDArrayViewer::updateExpressionState()
{
    m_arrayExpressionEditor->setEnabled(!m_busyState && !autoUpdate());
}

void MDArrayViewer::updateOptionsState()
{
    const bool enabled = !m_busyState && !autoUpdate();
    m_filterCheckBox->setEnabled(enabled);
    // Two conditions have to hold here: enabling the line edit on idle alone would open it for
    // typing with the filter box unchecked.
    m_filterLineEdit->setEnabled(enabled && m_filterCheckBox->isChecked());
}

// Unlike its sibling methods this one ignores autoUpdate(). Auto-update locks the editor, the
// filter and Evaluate, so its own box has to stay usable or the user could not turn it off again.
void MDArrayViewer::updateAutoUpdateCheckBoxState()
{
    m_autoUpdateCheckBox->setEnabled(!m_busyState && m_dataComplete);
}

// Goto and the statistics tab need only data already received, so they stay available during a new
// evaluation. Export and Visualize also require the window to be idle.
void MDArrayViewer::updateVisualiseButtonState()
{
    m_exportAction->setEnabled(!m_busyState && m_dataComplete);
    m_gotoAction->setEnabled(m_dataComplete);
    m_tabWidget->setTabEnabled(statisticsTabIndex(), m_dataComplete);
    m_visualizeAction->setEnabled(!m_busyState && m_dataComplete && m_visualiseAllowed);
}

// The flag must be stored first, since every update method below reads it. m_dataComplete is left
// alone, so a table from an earlier run still counts as complete while the next one is in
// progress.
void MDArrayViewer::setBusy(bool busy)
{
    m_busyState = busy;
    setStatusVisible(busy);
    updateVisualiseButtonState();
    updateEvaluateButtonState();
    updateExpressionState();
    updateOptionsState();
    updateAutoUpdateCheckBoxState();
    m_cancelButton->setEnabled(busy);
}

// Called with true once the table holds its slice, because growToTable measures the table's scroll
// bars. Passing false closes the data commands again and leaves the window size as it is. The
// timing event is finished in both cases.
void MDArrayViewer::setDataComplete(bool complete)
{
    m_dataComplete = complete;
    m_visualiseAllowed = complete;
    updateAutoUpdateCheckBoxState();
    updateVisualiseButtonState();
    TimingLog::instance()->finish(QLatin1String(evaluationEvent), true);
    if (complete)
        growToTable();
}

// The window grows, as far as the screen lets it, until the table shows
// the slice it received: by what the table's scroll bars hide (they count
// pixels), no more. The window's own size hint would hold its tallest
// page, the statistics, and leave a band of empty cells under a small
// slice.
void MDArrayViewer::growToTable()
{
    // Applies any pending layout first; otherwise the scroll bar ranges could still belong to the
    // old geometry.
    if (QLayout *own = layout())
        own->activate();
    // A scroll bar whose content fits has a maximum of 0 and adds nothing. With a 600 by 640
    // window, a horizontal maximum of 150 and a vertical one of 0, the size asked for is 750 by
    // 640, with screenRoom passed as the limit.
    const QSize hidden(m_dataTable->horizontalScrollBar()->maximum(), m_dataTable->verticalScrollBar()->maximum());
    growTowards(this, size() + hidden, screenRoom(this));
}

void MDArrayViewer::setStatusVisible(bool visible)
{
    // Resets the bar before it appears, so a new run does not start by showing where the last one
    // ended.
    if (visible)
        m_progressBar->setValue(0);
    m_progressBar->setVisible(visible);
}

// Takes a fraction and shows whole percent, cutting off the rest: 0.256 becomes 25 and 1.0 becomes
// 100. QProgressBar ignores values outside its range, so 1.5, giving 150, would leave the bar
// unchanged.
void MDArrayViewer::setProgress(double progress)
{
    m_progressBar->setValue(int(progress * 100));
}

void MDArrayViewer::onEvaluateClicked()
{
    TimingLog::instance()->start(QLatin1String(evaluationEvent));
    // Repeats two of the conditions behind the button's enabled state, so the slot also holds when
    // it is reached some other way.
    if (m_arrayExpressionEditor->expression().isEmpty() || m_busyState)
        return;
    if (m_tabWidget->currentWidget() != m_dataTab)
        m_tabWidget->setCurrentWidget(m_dataTab);
    // The copy has to be taken before the signal, because a directly connected receiver may read
    // arrayExpression() at once. Later edits in the editor do not alter it until Evaluate is
    // pressed again.
    m_arrayExpression = m_arrayExpressionEditor->arrayExpression();
    emit evaluateClicked();
}

// The check box already holds its new value here, so the update methods see it through
// autoUpdate(). Receivers of autoUpdateToggled therefore find the controls already in their new
// state.
void MDArrayViewer::onAutoUpdateToggled(bool on)
{
    updateVisualiseButtonState();
    updateEvaluateButtonState();
    updateExpressionState();
    updateOptionsState();
    emit autoUpdateToggled(on);
    // Changing window flags hides a widget in Qt, so show() must follow or the window would vanish
    // on every toggle. showEvent then keeps it at its old position.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | (on ? Qt::Dialog : Qt::Window));
    show();
}

void MDArrayViewer::onCancelClicked()
{
    emit cancelClicked();
}

void MDArrayViewer::exportClicked()
{
    emit exportData();
}

void MDArrayViewer::visualizeClicked()
{
    const QString product = MorvaneTool::currentProductName();
    // Without OpenGL the user gets an explanation and visualiseData is not emitted.
    if (!QGLFormat::hasOpenGL()) {
        QMessageBox box(QMessageBox::Warning, tr("OpenGL not detected"),
                        tr("%1's 3D display uses OpenGL, which doesn't seem to be available on this system.\n"
                           "Check the libGL.so libraries are in your %2 and run glxinfo at the\n"
                           "command prompt for more diagnostic information.")
                            .arg(product, QStringLiteral("LD_LIBRARY_PATH")),
                        QMessageBox::Cancel, this);
        box.exec();
        return;
    }
    if (!m_byteOrderWarningShown) {
        // Set before the system is asked, so the question is put once per window, even if there
        // was no system object or no warning that time. The warning only informs; visualiseData is
        // emitted afterwards either way.
        m_byteOrderWarningShown = true;
        const VSystem2 *system = VSystem2::instance();
        const QString warning = system ? system->byteOrderWarning() : QString();
        if (!warning.isEmpty())
            warningBoxWithAppTitle(this, warning + tr("\n\nThe MDA visualisation may not function correctly."));
    }
    emit visualiseData();
}

void MDArrayViewer::tabWidgetCurrentChanged(int index)
{
    // Reports the statistics tab only when idle. The index is compared on each change, so
    // switching to the table emits nothing.
    if (index == statisticsTabIndex() && !m_busyState)
        emit statisticsSelected();
}

// Takes the same path as a user's click: changing the index triggers tabWidgetCurrentChanged,
// which may emit statisticsSelected. Returns false and changes nothing while the tab is disabled.
// Being a slot, it can be invoked by name through the meta-object system although it is private.
bool MDArrayViewer::switchToStatisticsForTest()
{
    if (!m_tabWidget->isTabEnabled(statisticsTabIndex()))
        return false;
    m_tabWidget->setCurrentIndex(statisticsTabIndex());
    return true;
}

void MDArrayViewer::toggleFullWindow(bool checked)
{
    m_top->setVisible(!checked);
    // Hiding the upper controls gives the table more room but leaves the window's own size as it
    // was, so no resizeEvent comes and the signal has to be sent by hand.
    emit windowResized(width(), height());
}

void MDArrayViewer::showGotoElementDialog()
{
    const QString title = tr("Go To Subscript");
    // The two-argument form of arg fills both places in one pass, so a percent sign and digit
    // inside the format text would not be taken for a placeholder. Both strings are empty until
    // setDimensionsExample has been called.
    const QString label = tr("Enter the subscript of the element you want to go to in %1 format:\ne.g.: %2")
                              .arg(m_subscriptFormat, m_subscriptExample);
    const QString text = m_textInputFunction
        ? m_textInputFunction(title, label)
        : QInputDialog::getText(this, title, label, QLineEdit::Normal, QString());
    // Tests for null, not empty: a null answer means cancelled, while an empty but non-null one is
    // still passed on as a subscript.
    if (!text.isNull())
        emit gotoElement(text);
}

void MDArrayViewer::setDimensionsExample(const QString &format, const QString &example)
{
    m_subscriptFormat = format;
    m_subscriptExample = example;
}

void MDArrayViewer::showHelp()
{
    emit launchAssistant(QLatin1String(viewerHelpPage) + QStringLiteral("#multi-dimensional-array-viewer-mda"));
}

void MDArrayViewer::showDistributedArraysHelp()
{
    emit launchAssistant(QLatin1String(viewerHelpPage) + QStringLiteral("#distributed-arrays"));
}

// Opens at the mouse pointer, which is normally over the clicked link. The link's target is not
// used, as the slot takes no argument.
void MDArrayViewer::showExamples()
{
    QWhatsThis::showText(QCursor::pos(), viewerExamplesText(), m_examplesLabel);
}

// With no configuration object the choice still applies to the check box but is not stored.
void MDArrayViewer::saveAlignStackFrames(bool checked)
{
    if (KyrConfig *config = KyrConfig::instance())
        config->setAutoAlignStackFrames(checked);
}

void MDArrayViewer::arrayExpressionChanged() {}

void MDArrayViewer::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers a drop only if the drag was accepted on entry, so data that VariableDrag cannot
    // decode never reaches dropEvent.
    if (VariableDrag::canDecode(event))
        event->acceptProposedAction();
}

void MDArrayViewer::dropEvent(QDropEvent *event)
{
    QString expression;
    if (VariableDrag::decode(event, expression)) {
        // Hands the expression to the editor's actor and starts no evaluation here. If decoding
        // fails, the editor is left alone and the drop is not accepted.
        m_arrayExpressionEditor->actor()->setExpression(expression);
        event->acceptProposedAction();
    }
}

// Language changes refresh the texts in place; every event, this one included, still goes on to
// QDialog.
void MDArrayViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void MDArrayViewer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    emit windowResized(event->size().width(), event->size().height());
}

void MDArrayViewer::showEvent(QShowEvent *event)
{
    // Moving the window to where it already is marks its position as explicitly set. This must
    // come before QDialog::showEvent, which otherwise repositions a dialog relative to its parent,
    // and would do so each time onAutoUpdateToggled shows the window again.
    move(pos());
    QDialog::showEvent(event);
}
