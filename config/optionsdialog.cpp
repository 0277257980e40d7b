/*
 * Builds the modal options dialog, fills it from the stored configuration and writes it back on
 * OK. The constructor creates the pages, connects their signals and then loads the values, because
 * loading relies on the widgets and on the auto-detect text made along with the MPI list. List
 * rows, stacked pages and the page table share one order, so a page number means the same in all
 * three. Lookups through the portal may fail; the loaders record this in flags and indexes, which
 * the writers use to leave a stored setting alone. Cancel loads the stored values again.
 */
#include "config/optionsdialog.h"

#include "common/productinfo.h"
#include "common/texthelpers.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/templateparser.h"
#include "editor/colorscheme.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "portal/debuggers.h"
#include "portal/portal.h"
#include "portal/sessionlaunch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExp>
#include <QSizeGrip>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>

namespace {

// The page table's anchors are appended to this path as they stand, "#" included.
const char *const optionsHelpBase = "configuration_appendix/configure_corveth/optional_configuration.html";

// The object name and heading go to the page builders, the list text and icon to the chooser, and
// the anchor to helpRequested().
struct OptionsPageInfo
{
    const char *listText;
    const char *icon;
    const char *objectName;
    const char *heading;
    const char *helpAnchor;
};

// The position is the page number: the builders index this table with 0 to 3, the constructor
// pairs entry i with stacked page i, and helpRequested() uses the list row as the index. Moving an
// entry means moving the page in buildForm() and the page constants along with it.
const OptionsPageInfo optionsPages[4] = {
    {QT_TRANSLATE_NOOP("Options", "System"), ":/options/system.png", "SystemStackPage",
     QT_TRANSLATE_NOOP("Options", "System Settings"), "#system"},
    {QT_TRANSLATE_NOOP("Options", "Job Submission"), ":/options/queue.png", "JobSubmissionStackPage",
     QT_TRANSLATE_NOOP("Options", "Job Submission Settings"), "#job-submission"},
    {QT_TRANSLATE_NOOP("Options", "Code Viewer"), ":/options/codeviewer.png", "CodeViewerStackPage",
     QT_TRANSLATE_NOOP("Options", "Code Viewer Settings"), "#code-viewer-settings"},
    {QT_TRANSLATE_NOOP("Options", "Appearance"), ":/options/appearance.png", "AppearanceStackPage",
     QT_TRANSLATE_NOOP("Options", "Appearance Settings"), "#appearance"},
};

// Names the scheme entry that carries no file. loadColourSchemes() also finds its fallback entry
// by this text, so both uses there must translate it alike.
const char *const classicSchemeName = "Morvane Classic";

// A page: its heading in a 14-point font over a sunken line.
QVBoxLayout *optionsPageLayout(QWidget *page, const QString &heading)
{
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(heading, page);
    // The label's own font is copied and just its size changed, so family and weight stay those of
    // the label.
    QFont font = label->font();
    font.setPointSize(14);
    label->setFont(font);
    layout->addWidget(label);
    auto *line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    return layout;
}

// Returns the widget with its own type, so that one expression can create it, name it and store it
// in a typed member.
template <typename W>
W *optionsNamed(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The parent owns the button; the caller still has to place it in a layout and connect it.
QToolButton *optionsChooserButton(QWidget *parent, const char *name)
{
    auto *button = optionsNamed(new QToolButton(parent), name);
    button->setIcon(QIcon(QStringLiteral(":/folder.png")));
    button->setIconSize(QSize(16, 16));
    return button;
}

// Starts hidden. setRunning() shows the notices when it locks the fields and hides them when it
// frees them.
QLabel *optionsLockNotice(QWidget *parent, const char *name)
{
    auto *label = optionsNamed(new QLabel(parent), name);
    label->setText(OptionsDialog::tr("<b>You can't change these options while a program is running.</b>"));
    label->hide();
    return label;
}

// With a buddy, the ampersand in the text becomes a shortcut that moves the focus to that widget.
// Without one, QLabel shows the ampersand as it is, which the "Look & Feel:" label relies on.
QLabel *optionsLabel(const QString &text, const char *name, QWidget *buddy, QWidget *parent)
{
    auto *label = optionsNamed(new QLabel(text, parent), name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The directory part of a path: the text before its last separator.
QString optionsDirectoryOf(const QString &path)
{
    // An empty path gives a null string without going through PathString, so a chooser opened from
    // an empty field gets no start directory.
    return path.isEmpty() ? QString() : PathString(path).path();
}

// May be null, and not just when there is no portal. Callers turn null into an invalid Maybe, so a
// missing launch object and a failed lookup take the same path.
SessionLaunch *optionsSessionLaunch()
{
    Portal *portal = Portal::instance();
    return portal ? portal->sessionLaunch() : nullptr;
}

} // namespace

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent)
{
    // 1. The form.
    buildForm();
    // Connecting before the values are loaded lets a loaded check box enable or disable its
    // dependent fields through the same signals as a click.
    connectForm();
    setWindowTitle(tr("Options"));
    mOptionPages->setCurrentIndex(0);
    // 2. The values.
    mRunning = false;
    // Must precede setCurrentValues(): it sets the auto-detect text and fills in the entries among
    // which loadMpiValues() looks for the stored one.
    updateMPIImplementationList();
    setCurrentValues();
    // 3. The page list.
    for (int i = 0; i < 4; ++i) {
        // Given the list as its parent, the item appends itself, so row i, table entry i and
        // stacked page i match. mPageMap keeps the link for selectPage().
        auto *item = new QListWidgetItem(QIcon(QLatin1String(optionsPages[i].icon)),
                                         tr(optionsPages[i].listText), mPageChooser);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        mPageMap.insert(item, mOptionPages->widget(i));
    }
    // The list is never narrower than its entries: at the dialog's smallest
    // every page's icon and name stay readable, without a scroll bar.
    mPageChooser->setMinimumWidth(mPageChooser->sizeHintForColumn(0) + 2 * mPageChooser->frameWidth());
    // 4. Lock notices and the first page.
    for (QLabel *notice : mNotWhileRunning)
        notice->hide();
    // No row has been hidden yet, so this picks the System page. showOrHideImplementation() moves
    // away from it later, on setHooks() or when the dialog is shown, if the full system settings
    // do not apply.
    selectPageIndex(0);
    // 5. The override group passes its focus to its own check box.
    if (auto *check = mOverrideSystemFont->findChild<QCheckBox *>(QStringLiteral("qt_groupbox_checkbox"))) {
        mOverrideSystemFont->setFocusProxy(check);
        QWidget::setTabOrder(mOverrideSystemFont, check);
    }
    // 6. The styles.
    mStyle->addItem(tr("Default"));
    mStyle->addItems(QStyleFactory::keys());
    // 7. The dependent texts, then OK and Cancel.
    debuggerChanged(mDebuggerName->currentText());
    mpiImplementationChanged(mMpiImplementation->currentText());
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &OptionsDialog::okClicked);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &OptionsDialog::cancelClicked);
}

OptionsDialog::~OptionsDialog() = default;

// A hook can decide the single-process mode, so the visible groups and pages are worked out again
// at once.
void OptionsDialog::setHooks(const Hooks &hooks)
{
    mHooks = hooks;
    showOrHideImplementation();
}

// --- The form ---------------------------------------------------------------

void OptionsDialog::buildForm()
{
    setObjectName(QStringLiteral("Options"));
    resize(1000, 715);
    setMaximumSize(32767, 32767);
    setModal(true);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    // Neither the page list nor the pages can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);
    mPageChooser = optionsNamed(new QListWidget(splitter), "PageChooser");
    mPageChooser->setIconSize(QSize(48, 48));
    mPageChooser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *container = optionsNamed(new QWidget(splitter), "OptionPagesContainer");
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    mOptionPages = optionsNamed(new QStackedWidget(container), "OptionPages");
    containerLayout->addWidget(mOptionPages);
    mSystemPage = buildSystemPage();
    mJobSubmissionPage = buildJobSubmissionPage();
    mCodeViewerPage = buildCodeViewerPage();
    mAppearancePage = buildAppearancePage();
    // The builders make the pages without a parent. Adding them here hands them to the stack, in
    // the order the page numbers count on.
    for (QWidget *page : {mSystemPage, mJobSubmissionPage, mCodeViewerPage, mAppearancePage})
        mOptionPages->addWidget(page);
    // Extra width goes to the pages rather than to the list.
    splitter->setStretchFactor(1, 1);
    mButtonBox = optionsNamed(
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this),
        "buttonBox");
    layout->addWidget(mButtonBox);

    // The Tab key walks this list from front to back. Neighbours are linked in pairs, (0, 1), (1,
    // 2) and so on, so a new field needs just an entry at its place. This comes after the pages
    // have joined the stack, since QWidget::setTabOrder() needs both widgets in one window. The
    // page list comes last, although it is created first.
    const QList<QWidget *> order{mMpiImplementation, mOverrideMpiRun, mMpiRun, mMpiRunBrowse, mDebuggerName,
                                 mRootWorkers, mMaxDebuggers, mUseFindArch, mCudaPreemption, mCopyFiles,
                                 mGroupsFile, mGroupsFileButton, mNodeListFile, mNodeListButton, mQueueContainer,
                                 mTemplateFile, mTemplateButton,
                                 mSubmitCommand, mJobRegExp, mCancelCommand, mDisplayCommand,
                                 mTemplateVariablesButton, mQuickRestart, mTabSize, mFontName, mAntiAlias,
                                 mFontSize, mEditor, mEditorButton, mColourScheme, mShowWhitespace, mLint, mStyle,
                                 mOverrideSystemFont, mGlobalFontName, mGlobalFontSize, mButtonBox, mPageChooser};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// Holds three groups. When the full system settings do not apply, showOrHideImplementation() hides
// the first and the third and leaves the debugger group.
QWidget *OptionsDialog::buildSystemPage()
{
    auto *page = optionsNamed(new QWidget, optionsPages[0].objectName);
    QVBoxLayout *layout = optionsPageLayout(page, tr(optionsPages[0].heading));

    layout->addWidget(buildMpiGroup(page));
    layout->addWidget(buildDebuggerGroup(page));
    layout->addWidget(buildSystemOptionsGroup(page));
    layout->addStretch();
    return page;
}

// The implementation and its launcher.
QGroupBox *OptionsDialog::buildMpiGroup(QWidget *page)
{
    mButtonGroup5 = optionsNamed(new QGroupBox(page), "buttonGroup5");
    auto *group5 = new QVBoxLayout(mButtonGroup5);
    mNotWhileRunning[0] = optionsLockNotice(mButtonGroup5, "notWhileRunning_1");
    group5->addWidget(mNotWhileRunning[0]);
    auto *mpiGrid = new QGridLayout;
    group5->addLayout(mpiGrid);
    mMpiImplementation = optionsNamed(new QComboBox(mButtonGroup5), "MPIImplementation");
    mMpiLabel = optionsLabel(tr("&MPI/UPC Implementation:"), "MPILbl", mMpiImplementation, mButtonGroup5);
    mpiGrid->addWidget(mMpiLabel, 0, 0);
    // Spans the field and button columns, so the combo box reaches as far as the browse button in
    // the row below.
    mpiGrid->addWidget(mMpiImplementation, 0, 1, 1, 2);
    mOverrideMpiRun = optionsNamed(new QCheckBox(tr("&Override mpirun:"), mButtonGroup5), "overrideMpiRunCheckbox");
    mMpiRun = optionsNamed(new QLineEdit(mButtonGroup5), "mpirun");
    // Starts disabled to match the unchecked override box. The box sends toggled() on a change and
    // not otherwise, so loading a stored "off" would not set this state.
    mMpiRun->setEnabled(false);
    mMpiRunBrowse = optionsChooserButton(mButtonGroup5, "pathMpiRunBrowseBtn");
    mMpiRunBrowse->setEnabled(false);
    mpiGrid->addWidget(mOverrideMpiRun, 1, 0);
    mpiGrid->addWidget(mMpiRun, 1, 1);
    mpiGrid->addWidget(mMpiRunBrowse, 1, 2);

    return mButtonGroup5;
}

// Its notice takes slot 2 of mNotWhileRunning, while the job page has slot 1. The slots have
// nothing to do with the page numbers; setRunning() simply goes through them all.
QGroupBox *OptionsDialog::buildDebuggerGroup(QWidget *page)
{
    mButtonGroup7 = optionsNamed(new QGroupBox(page), "buttonGroup7");
    auto *group7 = new QVBoxLayout(mButtonGroup7);
    mNotWhileRunning[2] = optionsLockNotice(mButtonGroup7, "notWhileRunning_3");
    group7->addWidget(mNotWhileRunning[2]);
    mDebuggerName = optionsNamed(new QComboBox(mButtonGroup7), "debuggerName");
    mDebuggerLabel = optionsLabel(tr("&Debugger:"), "debuggerLabel", mDebuggerName, mButtonGroup7);
    group7->addWidget(mDebuggerLabel);
    group7->addWidget(mDebuggerName);

    return mButtonGroup7;
}

// The system options and the groups and hosts files.
QGroupBox *OptionsDialog::buildSystemOptionsGroup(QWidget *page)
{
    mButtonGroup6 = optionsNamed(new QGroupBox(page), "buttonGroup6");
    auto *group6 = new QVBoxLayout(mButtonGroup6);
    mRootWorkers = optionsNamed(new QCheckBox(tr("Create &Root and Workers groups automatically"), mButtonGroup6),
                                "mRootWorkersCheckBox");
    // Set after the text, whose ampersand gives a shortcut of its own, so Alt+R holds even where a
    // translation moves the ampersand. A later setText() would replace it.
    mRootWorkers->setShortcut(QKeySequence(QStringLiteral("Alt+R")));
    group6->addWidget(mRootWorkers);
    mMaxDebuggersRow = optionsNamed(new QWidget(mButtonGroup6), "maxDebuggersPerNodeWidget");
    auto *maxRow = new QHBoxLayout(mMaxDebuggersRow);
    maxRow->setContentsMargins(0, 0, 0, 0);
    mMaxDebuggers = optionsNamed(new QSpinBox(mMaxDebuggersRow), "maxDebuggersPerNodeSpinBox");
    // Zero is the minimum, and QSpinBox shows the special text for its minimum, so 0 appears as
    // "Auto". Stepping up from there gives 4, 8, 12 and so on.
    mMaxDebuggers->setRange(0, 65536);
    mMaxDebuggers->setSingleStep(4);
    mMaxDebuggers->setValue(0);
    mMaxDebuggers->setSpecialValueText(tr("Auto"));
    mMaxDebuggersLabel =
        optionsLabel(tr("&Maximum debuggers per node: "), "maxDebuggersPerNodeLabel", mMaxDebuggers, mMaxDebuggersRow);
    maxRow->addWidget(mMaxDebuggersLabel);
    maxRow->addWidget(mMaxDebuggers);
    // The row is out of sight, yet its value is still loaded by setCurrentValues() and written by
    // OK, so a stored number within the range survives.
    mMaxDebuggersRow->hide();
    group6->addWidget(mMaxDebuggersRow);
    mUseFindArch = optionsNamed(new QCheckBox(tr("&Heterogeneous system support"), mButtonGroup6), "useFindArchCheckBox");
    group6->addWidget(mUseFindArch);
    mCudaPreemption = optionsNamed(new QCheckBox(tr("&Enable CUDA software pre-emption"), mButtonGroup6),
                                   "cudaSoftwarePreemptionCheckBox");
    group6->addWidget(mCudaPreemption);
    mCopyFiles = optionsNamed(new QCheckBox(tr("Copy files to compute nodes"), mButtonGroup6), "copyFilesCheckBox");
    group6->addWidget(mCopyFiles);
    mGroupsFile = optionsNamed(new QLineEdit(mButtonGroup6), "groupsFile");
    mGroupsFileLabel = optionsLabel(tr("Default &groups file:"), "groupsFileLbl", mGroupsFile, mButtonGroup6);
    mGroupsFileButton = optionsChooserButton(mButtonGroup6, "reqFileList");
    group6->addWidget(mGroupsFileLabel);
    auto *groupsRow = new QHBoxLayout;
    groupsRow->addWidget(mGroupsFile);
    groupsRow->addWidget(mGroupsFileButton);
    group6->addLayout(groupsRow);
    mNodeListFile = optionsNamed(new QLineEdit(mButtonGroup6), "nodeListFile");
    group6->addWidget(optionsLabel(tr("&Attach hosts file:"), "nodeFileLbl", mNodeListFile, mButtonGroup6));
    mNodeListButton = optionsChooserButton(mButtonGroup6, "reqNodeFile");
    auto *nodeRow = new QHBoxLayout;
    nodeRow->addWidget(mNodeListFile);
    nodeRow->addWidget(mNodeListButton);
    group6->addLayout(nodeRow);
    return mButtonGroup6;
}

// The template and command fields sit together in mQueueContainer, so setRunning() can lock them
// with one call. The notice stays outside it and is therefore not greyed out with them.
QWidget *OptionsDialog::buildJobSubmissionPage()
{
    auto *page = optionsNamed(new QWidget, optionsPages[1].objectName);
    QVBoxLayout *layout = optionsPageLayout(page, tr(optionsPages[1].heading));
    mNotWhileRunning[1] = optionsLockNotice(page, "notWhileRunning_2");
    layout->addWidget(mNotWhileRunning[1]);
    mQueueContainer = optionsNamed(new QWidget(page), "QueueContainer");
    auto *queue = new QVBoxLayout(mQueueContainer);
    mTemplateFile = optionsNamed(new QLineEdit(mQueueContainer), "templateFile");
    queue->addWidget(optionsLabel(tr("Su&bmission template file:"), "templateLbl", mTemplateFile, mQueueContainer));
    mTemplateButton = optionsChooserButton(mQueueContainer, "reqTempList");
    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(mTemplateFile);
    templateRow->addWidget(mTemplateButton);
    queue->addLayout(templateRow);
    auto *grid = new QGridLayout;
    queue->addLayout(grid);
    // A row holds the address of the member pointer, not the widget, because the line edits do not
    // exist yet. The loop creates each one and stores it through that address.
    struct Row
    {
        const char *label;
        const char *labelName;
        const char *fieldName;
        QLineEdit **field;
    };
    const Row rows[] = {{QT_TR_NOOP("S&ubmit command:"), "submitCmdLbl", "submitCommand", &mSubmitCommand},
                        {QT_TR_NOOP("Rege&xp for job id:"), "jobRegExpLbl", "jobRegExp", &mJobRegExp},
                        {QT_TR_NOOP("C&ancel command:"), "cancelCmdLbl", "cancelCommand", &mCancelCommand},
                        {QT_TR_NOOP("Displa&y command:"), "displayCmdLbl", "displayCommand", &mDisplayCommand}};
    int number = 0;
    for (const Row &row : rows) {
        *row.field = optionsNamed(new QLineEdit(mQueueContainer), row.fieldName);
        // The field must exist before its label, which takes it as the buddy.
        grid->addWidget(optionsLabel(tr(row.label), row.labelName, *row.field, mQueueContainer), number, 0);
        grid->addWidget(*row.field, number, 1);
        ++number;
    }
    mTemplateVariablesButton =
        optionsNamed(new QPushButton(tr("&Edit Queue Parameters..."), mQueueContainer), "templateVariablesButton");
    mTemplateVariablesButton->setShortcut(QKeySequence(QStringLiteral("Alt+E")));
    // Stays off until checkTemplateVariablesButton() finds an existing template file.
    mTemplateVariablesButton->setEnabled(false);
    queue->addWidget(mTemplateVariablesButton);
    auto *restartRow = new QHBoxLayout;
    mQuickRestart = optionsNamed(new QCheckBox(tr("Quick Restart"), mQueueContainer), "mQuickRestartCheckBox");
    mQuickRestart->setChecked(true);
    mWhatIsQuickRestart = optionsNamed(new QLabel(mQueueContainer), "whatIsQuickRestartLabel");
    mWhatIsQuickRestart->setTextFormat(Qt::RichText);
    // The target is not opened: QLabel reports the click through linkActivated(), which leads to
    // explainQuickRestart(). The text just needs an anchor to be clickable.
    mWhatIsQuickRestart->setText(QStringLiteral("<a href=\"#mapped\">%1</a>").arg(tr("What is Quick Restart?")));
    restartRow->addWidget(mQuickRestart);
    restartRow->addWidget(mWhatIsQuickRestart);
    restartRow->addStretch();
    queue->addLayout(restartRow);
    layout->addWidget(mQueueContainer);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildCodeViewerPage()
{
    auto *page = optionsNamed(new QWidget, optionsPages[2].objectName);
    QVBoxLayout *layout = optionsPageLayout(page, tr(optionsPages[2].heading));
    auto *box = optionsNamed(new QWidget(page), "buttonGroup4");
    auto *grid = new QGridLayout(box);
    mTabSize = optionsNamed(new QSpinBox(box), "tabSize");
    mTabSize->setRange(0, 20);
    mTabSize->setValue(4);
    grid->addWidget(optionsLabel(tr("Tab si&ze:"), "tabSizeLabel", mTabSize, box), 0, 0);
    grid->addWidget(mTabSize, 0, 1);
    mFontName = optionsNamed(new QFontComboBox(box), "fontName");
    // Lists fixed-width families. A stored family that is not among them leaves the box without a
    // current entry, and writeValues() then keeps the stored name.
    mFontName->setFontFilters(QFontComboBox::MonospacedFonts);
    mFontName->setEditable(false);
    mAntiAlias = optionsNamed(new QCheckBox(tr("&Antialias (slower)"), box), "antiAliasCodeViewer");
    grid->addWidget(optionsLabel(tr("&Font name:"), "fontNameLabel", mFontName, box), 1, 0);
    grid->addWidget(mFontName, 1, 1);
    grid->addWidget(mAntiAlias, 1, 2);
    mFontSize = optionsNamed(new QSpinBox(box), "fontSize");
    // The spin box holds values to its range, so a stored size of 40 would be shown as 36 and
    // written as 36 by OK.
    mFontSize->setRange(6, 36);
    mFontSize->setValue(10);
    grid->addWidget(optionsLabel(tr("Fo&nt size:"), "fontSizeLabel", mFontSize, box), 2, 0);
    grid->addWidget(mFontSize, 2, 1);
    mEditor = optionsNamed(new QLineEdit(box), "editor");
    mEditorButton = optionsChooserButton(box, "reqEditor");
    grid->addWidget(optionsLabel(tr("External &Editor:"), "editorLabel", mEditor, box), 3, 0);
    grid->addWidget(mEditor, 3, 1);
    grid->addWidget(mEditorButton, 3, 2);
    mColourScheme = optionsNamed(new QComboBox(box), "colourScheme");
    grid->addWidget(optionsLabel(tr("&Colour Scheme:"), "colourSchemeLabel", mColourScheme, box), 4, 0);
    grid->addWidget(mColourScheme, 4, 1);
    layout->addWidget(box);
    mShowWhitespace = optionsNamed(new QCheckBox(tr("&Visualize Whitespace"), page), "showWhitespaceCheckBox");
    layout->addWidget(mShowWhitespace);
    mLint = optionsNamed(new QCheckBox(tr("&Warn about potential programming errors (C/C++ and Fortran 77 only)"), page),
                         "lintCheckBox");
    mLint->setChecked(true);
    layout->addWidget(mLint);
    layout->addStretch();
    return page;
}

QWidget *OptionsDialog::buildAppearancePage()
{
    auto *page = optionsNamed(new QWidget, optionsPages[3].objectName);
    QVBoxLayout *layout = optionsPageLayout(page, tr(optionsPages[3].heading));
    auto *look = optionsNamed(new QGroupBox(page), "LookAndFeelGroup");
    auto *lookRow = new QHBoxLayout(look);
    mStyle = optionsNamed(new QComboBox(look), "styleComboBox");
    lookRow->addWidget(optionsLabel(tr("Look & Feel:"), "StyleLabel", nullptr, look));
    lookRow->addWidget(mStyle);
    layout->addWidget(look);
    mOverrideSystemFont = optionsNamed(new QGroupBox(tr("Override System Font Settings"), page),
                                       "OverrideSystemFontSettings");
    // The check box in the title is the setting itself. While it is unchecked, QGroupBox disables
    // the font fields inside, but their values are still loaded and written.
    mOverrideSystemFont->setCheckable(true);
    mOverrideSystemFont->setFocusPolicy(Qt::TabFocus);
    auto *grid = new QGridLayout(mOverrideSystemFont);
    mGlobalFontName = optionsNamed(new QFontComboBox(mOverrideSystemFont), "globalFontName");
    mGlobalFontName->setEditable(false);
    grid->addWidget(optionsLabel(tr("Font name:"), "fontNameLabel", mGlobalFontName, mOverrideSystemFont), 0, 0);
    grid->addWidget(mGlobalFontName, 0, 1);
    mGlobalFontSize = optionsNamed(new QSpinBox(mOverrideSystemFont), "globalFontSize");
    grid->addWidget(optionsLabel(tr("Font size:"), "fontSizeLabel", mGlobalFontSize, mOverrideSystemFont), 1, 0);
    grid->addWidget(mGlobalFontSize, 1, 1);
    layout->addWidget(mOverrideSystemFont);
    layout->addStretch();
    return page;
}

// Needs every widget from buildForm(), and runs once, or the slots would be called twice. OK and
// Cancel are connected at the end of the constructor instead.
void OptionsDialog::connectForm()
{
    connect(mPageChooser, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current, QListWidgetItem *) { selectPage(current); });
    connect(mGroupsFileButton, &QToolButton::clicked, this, &OptionsDialog::reqFileListClicked);
    connect(mEditorButton, &QToolButton::clicked, this, &OptionsDialog::reqEditorClicked);
    connect(mNodeListButton, &QToolButton::clicked, this, &OptionsDialog::reqNodeListClicked);
    connect(mMpiRunBrowse, &QToolButton::clicked, this, &OptionsDialog::browsePathToMpiRun);
    connect(mTemplateButton, &QToolButton::clicked, this, &OptionsDialog::reqTempListClicked);
    connect(mTemplateVariablesButton, &QPushButton::clicked, this, &OptionsDialog::templateVariablesButton_clicked);
    // Checking the automatic groups turns off the group file's label, field and button. All three
    // start enabled, which fits the box's unchecked start.
    for (QWidget *widget : {static_cast<QWidget *>(mGroupsFileLabel), static_cast<QWidget *>(mGroupsFile),
                            static_cast<QWidget *>(mGroupsFileButton)})
        connect(mRootWorkers, &QCheckBox::toggled, widget, &QWidget::setDisabled);
    connect(mOverrideMpiRun, &QCheckBox::toggled, mMpiRun, &QWidget::setEnabled);
    connect(mOverrideMpiRun, &QCheckBox::toggled, mMpiRunBrowse, &QWidget::setEnabled);
    connect(mWhatIsQuickRestart, &QLabel::linkActivated, this, &OptionsDialog::explainQuickRestart);
    // The texts that follow a chooser take the entry's text as its index changes.
    connect(mDebuggerName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { debuggerChanged(mDebuggerName->itemText(index)); });
    connect(mMpiImplementation, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { mpiImplementationChanged(mMpiImplementation->itemText(index)); });
    connect(mButtonBox, &QDialogButtonBox::helpRequested, this, &OptionsDialog::helpRequested);
    // This signal also comes when Return is pressed or the focus leaves an unchanged field, so the
    // slot relies on the flag set through textChanged().
    connect(mTemplateFile, &QLineEdit::editingFinished, this, &OptionsDialog::reloadEditedTemplateFile);
    connect(mTemplateFile, &QLineEdit::textChanged, this, &OptionsDialog::markTemplateFileEdited);
}

// --- Events -------------------------------------------------------------------

bool OptionsDialog::event(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange) {
        // The dialog is never translated anew.
        e->ignore();
        return true;
    }
    return QDialog::event(e);
}

// The mode or the supported tool may have changed while the dialog was hidden, so groups and pages
// are worked out on each showing. The values are not loaded again here.
void OptionsDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    showOrHideImplementation();
}

// The mode is read afresh, so it must have changed before this is called.
void OptionsDialog::singleProcessModeChanged()
{
    showOrHideImplementation();
}

// --- Pages ----------------------------------------------------------------------

void OptionsDialog::setPageVisible(int index, bool visible)
{
    // Hides the row in the list, not the stacked page, so a caller that hides the current page
    // must also move to another. A row out of range gives a null item and is passed over.
    if (QListWidgetItem *item = mPageChooser->item(index))
        item->setHidden(!visible);
}

// Opens the first visible page at or after the given row. With row 1 hidden, asking for 1 opens
// row 2. The search does not wrap: when nothing from there on is visible, the current page stays.
// A negative number counts as 0.
void OptionsDialog::selectPageIndex(int first)
{
    for (int row = qMax(0, first); row < mPageChooser->count(); ++row) {
        QListWidgetItem *item = mPageChooser->item(row);
        if (!item->isHidden()) {
            mPageChooser->setCurrentItem(item);
            // setCurrentItem() sends no change signal if the item is already current, so the page
            // is set directly as well.
            selectPage(item);
            return;
        }
    }
}

int OptionsDialog::currentPageIndex() const
{
    return mOptionPages->currentIndex();
}

// An item that is not in the map, a null one included, finds no page and changes nothing.
void OptionsDialog::selectPage(QListWidgetItem *i)
{
    if (QWidget *page = mPageMap.value(i))
        mOptionPages->setCurrentWidget(page);
}

// If the job page is hidden, selectPageIndex() goes on to the next visible page, so a caller
// cannot count on ending up on this one.
void OptionsDialog::showQueuePage()
{
    selectPageIndex(JobSubmissionPage);
}

void OptionsDialog::showMPIPage()
{
    selectPageIndex(SystemPage);
}

void OptionsDialog::showEditorPage()
{
    selectPageIndex(CodeViewerPage);
}

// True when the portal supports the current tool and the program is not in single-process mode. A
// hook, when set, decides the mode alone; the configuration is asked when there is none, and with
// neither the mode counts as off. Without a portal or a current tool the answer is false.
bool OptionsDialog::isFullSystemSettings() const
{
    Portal *portal = Portal::instance();
    MorvaneTool *tool = MorvaneTool::current();
    const bool supported = portal && tool && portal->isToolSupported(tool->toolName());
    bool singleProcess = false;
    if (mHooks.isSingleProcessMode)
        singleProcess = mHooks.isSingleProcessMode();
    else if (const KyrConfig *config = KyrConfig::instance())
        singleProcess = config->singleProcessMode();
    return supported && !singleProcess;
}

// There are three cases. An unsupported tool hides the System and job pages; a supported one in
// single-process mode keeps the System page, but with just the debugger group; otherwise both
// pages are listed with all their groups. The state is set afresh on every call, so calling it
// again does no harm.
void OptionsDialog::showOrHideImplementation()
{
    Portal *portal = Portal::instance();
    MorvaneTool *tool = MorvaneTool::current();
    const bool supported = portal && tool && portal->isToolSupported(tool->toolName());
    setPageVisible(SystemPage, supported);
    const bool full = isFullSystemSettings();
    mButtonGroup5->setVisible(full);
    mButtonGroup6->setVisible(full);
    setPageVisible(JobSubmissionPage, full);
    // In single-process mode the System page is left as well, although its row stays in the list
    // and the user can go back to it.
    if (!full && (mOptionPages->currentIndex() == SystemPage || mOptionPages->currentIndex() == JobSubmissionPage))
        selectPageIndex(CodeViewerPage);
}

// --- Loading --------------------------------------------------------------------

void OptionsDialog::updateMPIImplementationList()
{
    KyrConfig *config = KyrConfig::instance();
    const MPIVersionInfo autoInfo = config ? config->fetchMPIVersionInfo(QStringLiteral("auto")) : MPIVersionInfo();
    // This text stands for "auto" on screen: configMpiName() recognizes the entry by comparing
    // with it, and loadMpiValues() falls back to it. It must therefore change together with the
    // list's first entry.
    mAutoDetectText = tr("Auto-Detect (%1)").arg(autoInfo.isValid() ? autoInfo.displayName() : autoInfo.name());
    // Clearing and filling would otherwise report index changes for a half-built list.
    const QSignalBlocker blocker(mMpiImplementation);
    mMpiImplementation->clear();
    SessionLaunch *launch = optionsSessionLaunch();
    const Maybe<QStringList> names = launch ? launch->getMPIVersionList(true) : Maybe<QStringList>();
    QStringList entries{mAutoDetectText};
    int separator = 3;
    // Express launch narrows the list to implementations that are valid and support it; names that
    // cannot be resolved are left out. The separator then follows the auto-detect entry directly
    // instead of standing at index 3.
    if (config && config->expressLaunchMode()) {
        separator = 1;
        for (const QString &name : names.isValid() ? names.value() : QStringList()) {
            const QString configName = configMpiName(name);
            if (configName.isEmpty())
                continue;
            const MPIVersionInfo info = config->fetchMPIVersionInfo(configName);
            if (info.isValid() && info.supportsExpressLaunch())
                entries << name;
        }
    } else if (names.isValid()) {
        entries << names.value();
    }
    mMpiImplementation->addItems(entries);
    // With auto-detect and one name there are 2 entries, so the separator goes to index 2, the
    // end. It takes up an index of its own and moves the entries after it by one, so a combo box
    // index is not a position in the name list.
    mMpiImplementation->insertSeparator(qMin(separator, mMpiImplementation->count()));
}

// The reverse of the lookup in loadMpiValues(). An empty result means that there was no answer; it
// must not be stored as a name.
QString OptionsDialog::configMpiName(const QString &displayName) const
{
    if (displayName == mAutoDetectText)
        return QStringLiteral("auto");
    SessionLaunch *launch = optionsSessionLaunch();
    const Maybe<QString> name = launch ? launch->getMPIVersionDisplayNameToConfigName(displayName) : Maybe<QString>();
    return name.isValid() ? name.value() : QString();
}

// Runs again on Cancel, so each loader must cope with widgets that are already filled: the
// debugger and colour scheme lists are cleared first.
void OptionsDialog::setCurrentValues()
{
    KyrConfig *config = KyrConfig::instance();
    // This test also covers the loaders called below, which use the instance unchecked. Without a
    // configuration the fields stay as the builders left them.
    if (!config)
        return;
    loadCodeViewerValues();
    mGroupsFile->setText(config->groupsFile(false));
    loadMpiValues();
    loadDebuggers();
    loadQueueValues();
    EditorConfig *editor = config->editorConfig();
    mNodeListFile->setText(config->nodeListFile(false));
    mEditor->setText(editor->externalEditor(false));
    mRootWorkers->setChecked(config->rootWorkersGroupsEnabled());
    mLint->setChecked(editor->isLintEnabled());
    mShowWhitespace->setChecked(editor->showWhitespace());
    loadColourSchemes();
    loadAppearance();
    mMaxDebuggers->setValue(config->maxDebuggersPerNode());
    mQuickRestart->setChecked(config->quickRestart());
    mUseFindArch->setChecked(config->useFindArch());
    mCopyFiles->setChecked(config->copyFiles());
    mCudaPreemption->setChecked(config->useCudaSoftwarePreemption());
}

void OptionsDialog::loadCodeViewerValues()
{
    const EditorConfig *editor = KyrConfig::instance()->editorConfig();
    setTabSize(editor->tabSize());
    setFontName(editor->fontFamily());
    setFontSize(editor->fontSize());
    mAntiAlias->setChecked(editor->antiAliasCodeViewer());
}

// The setting holds a configuration name, while the list shows display names. If the lookup fails,
// auto-detect is shown, but mMpiLookupFailed records that the user did not choose it;
// writeMpiValues() then keeps the stored name unless a different entry is picked.
void OptionsDialog::loadMpiValues()
{
    KyrConfig *config = KyrConfig::instance();
    const QString stored = config->mpiName();
    QString display = mAutoDetectText;
    mMpiLookupFailed = false;
    if (stored != QLatin1String("auto")) {
        SessionLaunch *launch = optionsSessionLaunch();
        const Maybe<QString> name = launch ? launch->getMPIVersionConfigNameToDisplayName(stored) : Maybe<QString>();
        if (name.isValid())
            display = name.value();
        else
            mMpiLookupFailed = true;
    }
    // A display name that is not listed, for instance one left out in express launch mode, gives
    // -1 and no current entry. The stored name survives OK in that case too.
    mMpiImplementation->setCurrentIndex(mMpiImplementation->findText(display, Qt::MatchExactly));
    mLoadedMpiIndex = mMpiImplementation->currentIndex();
    mOverrideMpiRun->setChecked(config->overrideMpiRun());
    mMpiRun->setText(config->mpiRun(KyrConfig::CurrentRunMode));
}

void OptionsDialog::loadDebuggers()
{
    KyrConfig *config = KyrConfig::instance();
    mDebuggerName->clear();
    Debuggers *debuggers = Portal::debuggers();
    // Names and availability are separate answers matched by position, so neither list may be
    // sorted on its own. Unequal lengths lead to a warning, and loading goes on.
    const Maybe<QStringList> names = debuggers ? debuggers->userDebuggerView() : Maybe<QStringList>();
    const Maybe<QList<bool>> available = debuggers ? debuggers->userAvailabilityView() : Maybe<QList<bool>>();
    const QStringList nameList = names.isValid() ? names.value() : QStringList();
    const QList<bool> availableList = available.isValid() ? available.value() : QList<bool>();
    if (nameList.size() != availableList.size())
        qWarning("KyrRun::init : debugger names inconsistent with availability results");
    // Loaded once and reused when Cancel fills the list again.
    if (mTickPixmap.isNull())
        mTickPixmap = QPixmap(QStringLiteral(":/shutdownProgressDialog/tick.xpm"));
    if (mCrossPixmap.isNull())
        mCrossPixmap = QPixmap(QStringLiteral(":/kyr/cross.xpm"));
    // The far side lists the debuggers in text order ("GNU 10.0" before
    // "GNU 8.2"); they are shown in the order of their versions. Names
    // without an availability answer count as not available.
    QList<int> order;
    // Positions are sorted, not names, so that order.at(row) still leads back to the far index and
    // its availability.
    for (int i = 0; i < nameList.size(); ++i)
        order << i;
    // Stable, so names that compare as equal keep the sequence of the far side.
    std::stable_sort(order.begin(), order.end(),
                     [&nameList](int a, int b) { return compareWithNumbers(nameList.at(a), nameList.at(b)) < 0; });
    for (int i : qAsConst(order))
        mDebuggerName->addItem(QIcon(availableList.value(i, false) ? mTickPixmap : mCrossPixmap), nameList.at(i));
    // The far index is one of the far list; its entry is found by name.
    const Maybe<int> index =
        debuggers ? debuggers->userDebuggerIndex(config->defaultDebugger()) : Maybe<int>();
    // An index outside the list is treated like no answer. The count equals the number of names,
    // as the list was cleared before filling.
    mDebuggerLookupFailed = !index.isValid() || index.value() < 0 || index.value() >= mDebuggerName->count();
    // For the far list "GNU 10.0", "GNU 8.2" the order is {1, 0}; far index 0 is then found at row
    // 1, where "GNU 10.0" is shown.
    if (!mDebuggerLookupFailed)
        mDebuggerName->setCurrentIndex(order.indexOf(index.value()));
    else if (mDebuggerName->count() > 0)
        mDebuggerName->setCurrentIndex(0);
    // Taken after the fallback to row 0, so writeDefaultDebugger() can tell an untouched fallback
    // from a choice.
    mLoadedDebuggerIndex = mDebuggerName->currentIndex();
}

// The commands come from the configuration, not from the template's headers, so commands changed
// by hand are not replaced when the dialog loads.
void OptionsDialog::loadQueueValues()
{
    KyrConfig *config = KyrConfig::instance();
    mTemplateFile->setText(config->queueTemplateFile());
    // setText() may just have set this flag through textChanged(). A loaded name is not an edit,
    // so it is cleared again.
    mTemplateFileEdited = false;
    checkTemplateVariablesButton();
    mSubmitCommand->setText(config->queueSubmitCommand());
    mJobRegExp->setText(config->queueJobRegExp());
    mCancelCommand->setText(config->queueCancelCommand());
    mDisplayCommand->setText(config->queueDisplayCommand());
    mTemplateVariables = config->queueTemplateVariables();
}

void OptionsDialog::loadColourSchemes()
{
    const EditorConfig *editor = KyrConfig::instance()->editorConfig();
    mColourScheme->clear();
    const QMap<QString, QString> schemes = editor->availableColourSchemes();
    // The map's key becomes the entry's data, which is what gets compared and stored; the readable
    // name is read by way of the map's value.
    for (auto it = schemes.constBegin(); it != schemes.constEnd(); ++it)
        mColourScheme->addItem(Scrivel::ColorScheme::readNameOfScheme(it.value()), it.key());
    mColourScheme->addItem(tr(classicSchemeName), QString());
    const int index = mColourScheme->findData(editor->colourSchemeFile(false), Qt::UserRole, Qt::MatchExactly);
    // Without a match the classic entry is shown. The flag and the loaded index let writeValues()
    // leave the stored file alone until another entry is picked.
    mColourSchemeMatched = index >= 0;
    mColourScheme->setCurrentIndex(mColourSchemeMatched ? index : mColourScheme->findText(tr(classicSchemeName)));
    mLoadedColourSchemeIndex = mColourScheme->currentIndex();
}

void OptionsDialog::loadAppearance()
{
    const KyrConfig *config = KyrConfig::instance();
    mOverrideSystemFont->setChecked(config->overrideSystemFontSettings());
    // A stored font that is not listed leaves no current entry, and writeAppearance() then keeps
    // the stored name.
    mGlobalFontName->setCurrentIndex(mGlobalFontName->findText(config->globalFontName(), Qt::MatchExactly));
    mGlobalFontSize->setValue(config->globalFontSize());
    mStyle->setCurrentIndex(mStyle->findText(config->style(), Qt::MatchExactly));
}

void OptionsDialog::setDefaultGroupFile(const QString &n)
{
    mGroupsFile->setText(n);
}

// The match is exact and minds the case. A family that is not listed clears the selection instead
// of choosing a similar one.
void OptionsDialog::setFontName(const QString &n)
{
    mFontName->setCurrentIndex(mFontName->findText(n, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void OptionsDialog::setFontSize(int i)
{
    mFontSize->setValue(i);
}

void OptionsDialog::setTabSize(int i)
{
    mTabSize->setValue(i);
}

// --- Locking --------------------------------------------------------------------

void OptionsDialog::setRunning(bool on)
{
    mRunning = on;
    // These fields are locked during a run and freed after it. The code viewer and appearance
    // pages are not touched and stay editable.
    for (QWidget *widget : std::initializer_list<QWidget *>{mMpiImplementation, mOverrideMpiRun, mMpiLabel,
                                                            mDebuggerName, mDebuggerLabel, mQueueContainer,
                                                            mMaxDebuggersLabel, mMaxDebuggers, mUseFindArch,
                                                            mRootWorkers, mCudaPreemption})
        widget->setEnabled(!on);
    // The end of a run is not enough to enable the path: with the override box unchecked, the
    // field and its button stay disabled.
    const bool mpiRunEditable = !on && mOverrideMpiRun->isChecked();
    mMpiRun->setEnabled(mpiRunEditable);
    mMpiRunBrowse->setEnabled(mpiRunEditable);
    for (QLabel *notice : mNotWhileRunning)
        notice->setVisible(on);
    mMaxDebuggersRow->hide();
}

// --- Choosers and the template ----------------------------------------------------

void OptionsDialog::mpiImplementationChanged(const QString &mpiDisplayName)
{
    // When the entry cannot be resolved, here or at the validity test below, the texts of the
    // previous implementation stay.
    const QString name = configMpiName(mpiDisplayName);
    if (name.isEmpty())
        return;
    KyrConfig *config = KyrConfig::instance();
    const MPIVersionInfo info = config ? config->fetchMPIVersionInfo(name) : MPIVersionInfo();
    if (!info.isValid())
        return;
    const QString launcher = PathString(info.defaultLauncher()).fileName();
    // A launcher called mpirun gives "Override default mpirun path: " for the box and "e.g.
    // /usr/local/bin/mpirun" as the hint in the empty field.
    mOverrideMpiRun->setText(tr("&Override default %1 path: ").arg(launcher));
    mMpiRun->setPlaceholderText(tr("e.g. /usr/local/bin/%1").arg(launcher));
    // Just the box is hidden; its state is still loaded and written, so the stored setting passes
    // through OK unchanged.
    mCopyFiles->hide();
}

void OptionsDialog::debuggerChanged(const QString &)
{
    mMaxDebuggersRow->hide();
}

// Without a portal the text is used as typed. The field itself keeps its variables, and it is this
// unexpanded text that writeValues() stores.
QString OptionsDialog::expandedTemplateFile() const
{
    Portal *portal = Portal::instance();
    return portal ? portal->expandVariables(mTemplateFile->text()) : mTemplateFile->text();
}

// While a name is being typed the button keeps its state; it is brought up to date when editing
// ends, a file is chosen or the values are loaded. The empty test comes first, so the portal is
// not asked about an empty name.
void OptionsDialog::checkTemplateVariablesButton()
{
    const QString file = expandedTemplateFile();
    Portal *portal = Portal::instance();
    mTemplateVariablesButton->setEnabled(!file.isEmpty() && portal && portal->fileExists(file));
}

// textChanged() comes for setText() too, not just for typing, so code that sets the field must
// clear the flag afterwards, as loadQueueValues() and loadTemplateCommands() do.
void OptionsDialog::markTemplateFileEdited(const QString &)
{
    mTemplateFileEdited = true;
}

// Without the flag, merely tabbing through the field would overwrite commands the user has edited
// with those of the template.
void OptionsDialog::reloadEditedTemplateFile()
{
    if (!mTemplateFileEdited)
        return;
    loadTemplateCommands();
    checkTemplateVariablesButton();
}

void OptionsDialog::loadTemplateCommands()
{
    // Cleared before parsing, so a file that cannot be parsed is not tried again until the name
    // changes.
    mTemplateFileEdited = false;
    TemplateParser parser;
    if (!parser.parseFile(expandedTemplateFile()))
        return;
    const std::pair<const char *, QLineEdit *> settings[] = {{"submit", mSubmitCommand},
                                                             {"display", mDisplayCommand},
                                                             {"cancel", mCancelCommand},
                                                             {"job regexp", mJobRegExp}};
    // A header without a value is skipped: a template that has no "cancel" header leaves the
    // cancel command as it was.
    for (const auto &setting : settings) {
        const QString value = parser.headerValue(QLatin1String(setting.first));
        if (!value.isEmpty())
            setting.second->setText(value);
    }
}

// setText() does not send editingFinished(), so the commands and the button are brought up to date
// by hand. Nothing is stored until OK.
void OptionsDialog::setTemplateFile(const QString &file)
{
    mTemplateFile->setText(file);
    loadTemplateCommands();
    checkTemplateVariablesButton();
}

void OptionsDialog::templateVariablesButton_clicked()
{
    if (!mHooks.editTemplateVariables)
        return;
    // The hook edits a copy, and a false result discards it. An accepted map stays in the dialog
    // until OK writes it or Cancel loads the stored one again.
    QMap<QString, QString> variables = mTemplateVariables;
    if (mHooks.editTemplateVariables(nullptr, expandedTemplateFile(), variables))
        mTemplateVariables = variables;
}

void OptionsDialog::browsePathToMpiRun()
{
    Portal *portal = Portal::instance();
    // Variables are expanded just to find the start directory. When nothing is chosen, the field
    // keeps its text with the variables in it.
    const QString text = portal ? portal->expandVariables(mMpiRun->text()) : mMpiRun->text();
    const QString chosen =
        FileDialog::getRemoteOpenFileName(this, tr("Choose mpirun Executable"), optionsDirectoryOf(text));
    if (!chosen.isNull())
        mMpiRun->setText(chosen);
}

// The editor is picked with the local file dialog, while the other choosers here use the remote
// one.
void OptionsDialog::reqEditorClicked()
{
    const QString chosen =
        FileDialog::getLocalOpenFileName(this, tr("Choose Editor"), optionsDirectoryOf(mEditor->text()));
    if (!chosen.isNull())
        mEditor->setText(chosen);
}

void OptionsDialog::reqFileListClicked()
{
    const QString chosen = FileDialog::getRemoteOpenFileName(this, tr("Choose Group File"),
                                                             optionsDirectoryOf(mGroupsFile->text()),
                                                             tr("Group File (*.kgf)"));
    if (!chosen.isEmpty())
        mGroupsFile->setText(chosen);
}

// Repeats until a file is accepted, the chooser gives nothing back or the check has no answer. In
// the last two cases the field stays as it was.
void OptionsDialog::reqNodeListClicked()
{
    Portal *portal = Portal::instance();
    QString start = optionsDirectoryOf(portal ? portal->expandVariables(mNodeListFile->text()) : mNodeListFile->text());
    for (;;) {
        const QString chosen = FileDialog::getRemoteOpenFileName(this, tr("Choose Node List File"), start);
        if (chosen.isEmpty())
            return;
        SessionLaunch *launch = optionsSessionLaunch();
        const Maybe<BoolQStringQPair> check = launch ? launch->checkAttachNodeList(chosen) : Maybe<BoolQStringQPair>();
        if (!check.isValid())
            return;
        if (check.value().first) {
            mNodeListFile->setText(chosen);
            return;
        }
        // The checker's own message, if there is one, comes before the question; otherwise a
        // general text names the file.
        const QString message = check.value().second;
        const QString text = !message.isEmpty()
            ? message + QLatin1Char('\n') + tr("Are you sure you want to choose this file?")
            : tr("The file \"%1\" does not appear to contain a newline-separated list of nodes.\nAre you sure you "
                 "want to choose this file?")
                  .arg(chosen);
        if (QMessageBox::warning(this, tr("Nodes List File"), text, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes) {
            mNodeListFile->setText(chosen);
            return;
        }
        // After No the chooser opens again in the directory of the refused file, not in the one it
        // began with.
        start = optionsDirectoryOf(chosen);
    }
}

void OptionsDialog::reqTempListClicked()
{
    Portal *portal = Portal::instance();
    // An empty field starts the chooser in the installation's templates directory, a filled one in
    // the directory of the current template.
    QString start;
    if (mTemplateFile->text().isEmpty())
        start = portal ? portal->installDirectory() + QStringLiteral("/templates") : QString();
    else
        start = optionsDirectoryOf(expandedTemplateFile());
    const QString chosen = FileDialog::getRemoteOpenFileName(this, tr("Choose Queue Template File"), start,
                                                             tr("Queue Template File (*.qtf)"));
    if (!chosen.isEmpty())
        setTemplateFile(chosen);
}

void OptionsDialog::explainQuickRestart(const QString &)
{
    QWhatsThis::showText(QCursor::pos(),
                         tr("<p>%1 allows you to quickly restart a job without resubmitting it to the queue if "
                            "your MPI implementation supports it.</p><p>In order to use quick restart, your "
                            "queue template file must use <tt>AUTO_LAUNCH_TAG</tt> to execute your job.</p>")
                             .arg(QLatin1String(ProductInfo::productName)),
                         mWhatIsQuickRestart);
}

void OptionsDialog::helpRequested()
{
    const int row = mPageChooser->currentRow();
    // The row is -1 when nothing is selected; the test keeps the table index within 0 to 3. Row 2,
    // for example, sends the help base followed by "#code-viewer-settings".
    if (row < 0 || row > 3)
        return;
    emit launchAssistant(QLatin1String(optionsHelpBase) + QLatin1String(optionsPages[row].helpAnchor));
}

// --- OK and Cancel ----------------------------------------------------------------

bool OptionsDialog::validateJobRegExp()
{
    const QString expression = mJobRegExp->text();
    // An empty expression counts as valid and is stored as it is.
    if (expression.isEmpty())
        return true;
    // An expression such as "(\d+", with its bracket left open, is invalid and leads to the
    // message below.
    const QRegExp regExp(expression, Qt::CaseSensitive);
    if (regExp.isValid())
        return true;
    // Turns to the page before the message opens, so that the field is in view once the box is
    // closed.
    selectPageIndex(JobSubmissionPage);
    // The message is rich text, hence the escaping of both parts. They go into one arg() call,
    // which fills both places in a single pass; chained calls would take a "%2" inside the
    // expression for the second place.
    QMessageBox box(QMessageBox::Warning, tr("Invalid regular expression"),
                    tr("<p>The job ID regular expression \"%1\" is invalid.</p><p>%2</p>")
                        .arg(QStringLiteral("<tt>") + htmlEscape(expression) + QStringLiteral("</tt>"),
                             htmlEscape(regExp.errorString(), true)),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("invalidJobRegExpBox"));
    box.exec();
    return false;
}

// A bad expression stops here: nothing is written and the dialog stays open. Without a
// configuration nothing can be written, but the dialog still closes as accepted.
void OptionsDialog::okClicked()
{
    if (!validateJobRegExp())
        return;
    if (KyrConfig::instance())
        writeValues();
    accept();
}

// OK's writes, in the order the settings expect them. A field whose lookup
// failed, or that has no current entry, keeps the stored value: a far side
// that cannot answer never clears a setting.
void OptionsDialog::writeValues()
{
    // Used unchecked, because okClicked() has tested the instance. Another caller would have to do
    // the same.
    KyrConfig *config = KyrConfig::instance();
    EditorConfig *editor = config->editorConfig();
    editor->setTabSize(mTabSize->value());
    editor->setFontFamily(mFontName->currentIndex() >= 0 ? mFontName->currentText() : editor->fontFamily());
    editor->setFontSize(mFontSize->value());
    editor->setAntiAliasCodeViewer(mAntiAlias->isChecked());
    config->setGroupsFile(mGroupsFile->text());
    writeMpiValues(config);
    writeDefaultDebugger(config);
    config->setQueueTemplateFile(mTemplateFile->text());
    config->setQueueSubmitCommand(mSubmitCommand->text());
    config->setQueueJobRegExp(mJobRegExp->text());
    config->setQueueCancelCommand(mCancelCommand->text());
    config->setQueueDisplayCommand(mDisplayCommand->text());
    config->setQueueTemplateVariables(mTemplateVariables);
    config->setNodeListFile(mNodeListFile->text());
    editor->setExternalEditor(mEditor->text());
    config->setRootWorkersGroupsEnabled(mRootWorkers->isChecked());
    editor->setLintEnabled(mLint->isChecked());
    editor->setShowWhitespace(mShowWhitespace->isChecked());
    // True when the stored scheme was not found and the fallback entry is still selected. Picking
    // another entry and coming back to this one counts as unchanged too.
    const bool schemeUnchanged = !mColourSchemeMatched && mColourScheme->currentIndex() == mLoadedColourSchemeIndex;
    if (mColourScheme->currentIndex() >= 0 && !schemeUnchanged)
        editor->setColourSchemeFile(mColourScheme->currentData().toString());
    // Remembered here and used after saveAll(), so the message appears when the settings have
    // already been handed over for saving.
    const bool appearanceChanged = writeAppearance(config);
    config->setMaxDebuggersPerNode(mMaxDebuggers->value());
    config->setQuickRestart(mQuickRestart->isChecked());
    config->setUseFindArch(mUseFindArch->isChecked());
    config->setCopyFiles(mCopyFiles->isChecked());
    config->setUseCudaSoftwarePreemption(mCudaPreemption->isChecked());
    config->saveAll();
    if (appearanceChanged)
        tellAppearanceChanged();
}

void OptionsDialog::writeMpiValues(KyrConfig *config)
{
    // Compares combo box indexes, so the list must not be refilled between loadMpiValues() and OK.
    const bool unchanged = mMpiLookupFailed && mMpiImplementation->currentIndex() == mLoadedMpiIndex;
    const QString name = mMpiImplementation->currentIndex() >= 0 && !unchanged
        ? configMpiName(mMpiImplementation->currentText())
        : QString();
    // The name is empty without a current entry, with an untouched fallback and when the lookup
    // fails. The stored name then stays, while the override settings below are written regardless.
    if (!name.isEmpty())
        config->setMPIName(name);
    config->setOverrideMpiRun(mOverrideMpiRun->isChecked());
    config->setMpiRun(mMpiRun->text(), KyrConfig::CurrentRunMode);
}

// The shown name is turned into the stored one by getDebuggerName(). Without an entry, with an
// untouched fallback or without an answer, the stored debugger stays in place.
void OptionsDialog::writeDefaultDebugger(KyrConfig *config)
{
    const bool unchanged = mDebuggerLookupFailed && mDebuggerName->currentIndex() == mLoadedDebuggerIndex;
    if (mDebuggerName->currentIndex() < 0 || unchanged)
        return;
    Debuggers *debuggers = Portal::debuggers();
    const Maybe<QString> name = debuggers ? debuggers->getDebuggerName(mDebuggerName->currentText()) : Maybe<QString>();
    if (name.isValid())
        config->setDefaultDebugger(name.value());
}

// Writes the look and font; true when any of them differs from before.
bool OptionsDialog::writeAppearance(KyrConfig *config)
{
    // With nothing selected the stored font is taken, so a font missing from the list does not
    // count as a change.
    const QString globalFont =
        mGlobalFontName->currentIndex() >= 0 ? mGlobalFontName->currentText() : config->globalFontName();
    const QString style = mStyle->currentIndex() >= 0 ? mStyle->currentText() : config->style();
    // Must come before the setters, which would make the two sides equal.
    const bool changed = mOverrideSystemFont->isChecked() != config->overrideSystemFontSettings()
        || globalFont != config->globalFontName() || mGlobalFontSize->value() != config->globalFontSize()
        || style != config->style();
    config->setOverrideSystemFontSettings(mOverrideSystemFont->isChecked());
    config->setGlobalFontName(globalFont);
    config->setGlobalFontSize(mGlobalFontSize->value());
    config->setStyle(style);
    return changed;
}

void OptionsDialog::tellAppearanceChanged()
{
    const QString title = tr("Appearance Options Changed");
    const QString text = tr("The appearance settings will be applied the next time you start %1.")
                             .arg(QLatin1String(ProductInfo::productName));
    // A hook takes the place of the message box altogether.
    if (mHooks.showInformation) {
        mHooks.showInformation(this, title, text);
        return;
    }
    // open() returns at once, so the box lives on the heap and deletes itself when closed. One on
    // the stack would be gone as soon as this function returned.
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("appearanceChangedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The dialog may be shown again and showEvent() does not reload, so the stored values are put back
// now. Otherwise the abandoned edits would reappear and a later OK would write them.
void OptionsDialog::cancelClicked()
{
    setCurrentValues();
    if (KyrConfig *config = KyrConfig::instance())
        config->announceChanged();
    reject();
}

#include "moc_optionsdialog.cpp"
