#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"

#include "common/sourcelanguage.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/feedback.h"
#include "gui/feedbacksummarywidget.h"
#include "gui/morphable.h"
#include "gui/processspinbox.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "protocol/replies/threadsresponse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The variables field: small, Tab leaves it.
class SmallPlainTextEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
    QSize sizeHint() const override { return QSize(192, 64); }
    QSize minimumSizeHint() const override { return QSize(192, 64); }
};

template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *box = named(new QSpinBox(parent), name);
    box->setRange(minimum, maximum);
    return box;
}

const char *const kHelpPages[] = {
    "kyr/controlling_program_execution/setting_breakpoints.html#use-the-add-breakpoint-window",
    "kyr/controlling_program_execution/setting_a_watchpoint.html#set-watchpoints",
    "kyr/controlling_program_execution/tracepoints.html#set-tracepoints"};

} // namespace

AddBreakpointDialog::AddBreakpointDialog(int type, ProjectFilesIndex *index, QWidget *parent)
    : FixedHeightDialog(parent), m_type(type), m_index(index), m_feedback(new Feedback(this))
{
    buildForm();
    arrangeForKind();
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("&Add"));
    m_lineRadio->setChecked(true);
    m_groups->clear();
    for (int i = 0; i < VProcessGroup::count(); ++i) {
        if (VProcessGroup *group = VProcessGroup::at(i))
            m_groups->addItem(group->name());
    }
    m_process->setAllEnabled(true);
    if (!Morphable::isMultiProcess()) {
        if (m_type == SimpleBreakpoint::WatchpointType) {
            m_appliesToGroup->hide();
        } else {
            for (QWidget *widget : {static_cast<QWidget *>(m_groupLabel), static_cast<QWidget *>(m_groups),
                                    static_cast<QWidget *>(m_processLabel), static_cast<QWidget *>(m_process)})
                widget->hide();
        }
    }
    preselectFromFocus();
    if (m_index) {
        m_file->setCompleter(m_index->createFileCompleter(m_file));
        m_function->setCompleter(m_index->createFunctionCompleter(m_function));
    }

    const QString group = Nomenclature::groupsTerm(true, false, false);
    m_groupLabel->setText(group);
    m_processLabel->setText(tr("&%1:").arg(Nomenclature::processesTerm(true, false, false, true)));
    m_threadLabel->setText(tr("&%1:").arg(Nomenclature::threadsTerm(true, false, false, true)));

    auto *summary = new FeedbackSummaryWidget(m_feedback, this);
    layout()->addWidget(summary);
    // The warnings' row shows only while a warning stands: empty, it would be
    // a band of space under the buttons.
    connect(m_feedback, &Feedback::changed, summary, &QWidget::setHidden);
    summary->setHidden(m_feedback->isEmpty());
    m_feedback->bindEnabled(m_buttons->button(QDialogButtonBox::Ok));
    updateFeedback();

    static const char *const titles[] = {QT_TR_NOOP("Add Breakpoint"), QT_TR_NOOP("Add Watchpoint"),
                                         QT_TR_NOOP("Add Tracepoint")};
    setWindowTitle(tr(titles[qBound(0, type, 2)]));
    if (m_type == SimpleBreakpoint::TracepointType) {
        m_stopAfterLabel->setText(tr("L&og at most n times:"));
        m_tracepointName->setFocus();
    } else if (m_type == SimpleBreakpoint::WatchpointType) {
        m_expression->setFocus();
    } else {
        m_lineNumber->setFocus();
    }
    resize(540, 726);
}

AddBreakpointDialog::~AddBreakpointDialog() = default;

void AddBreakpointDialog::buildForm()
{
    setObjectName(QStringLiteral("AddBreakpointDialog"));
    auto *top = new QVBoxLayout(this);

    m_locationGroup = named(new QGroupBox(tr("Location:"), this), "locationGroup");
    auto *location = new QGridLayout(m_locationGroup);
    m_lineRadio = named(new QRadioButton(tr("L&ine"), m_locationGroup), "lineRadioButton");
    m_file = named(new QLineEdit(m_locationGroup), "fileLineEdit");
    m_fileButton = named(new QPushButton(QIcon(QStringLiteral(":/folder.png")), QString(), m_locationGroup),
                         "filePushButton");
    m_lineNumber = spinBox(m_locationGroup, "lineNumberSpinBox", 1, 999999);
    m_functionRadio = named(new QRadioButton(tr("F&unction"), m_locationGroup), "functionRadioButton");
    m_function = named(new QLineEdit(m_locationGroup), "functionLineEdit");
    auto *fileLabel = named(new QLabel(tr("&File:"), m_locationGroup), "fileTextLabel");
    auto *lineLabel = named(new QLabel(tr("Line &Number:"), m_locationGroup), "lineNumberTextLabel");
    fileLabel->setBuddy(m_file);
    lineLabel->setBuddy(m_lineNumber);
    location->addWidget(m_lineRadio, 0, 0, 1, 3);
    location->addWidget(fileLabel, 1, 0);
    location->addWidget(m_file, 1, 1);
    location->addWidget(m_fileButton, 1, 2);
    location->addWidget(lineLabel, 2, 0);
    location->addWidget(m_lineNumber, 2, 1);
    location->addWidget(m_functionRadio, 3, 0, 1, 3);
    location->addWidget(m_function, 4, 0, 1, 3);
    for (QWidget *widget : {static_cast<QWidget *>(fileLabel), static_cast<QWidget *>(m_file),
                            static_cast<QWidget *>(m_fileButton), static_cast<QWidget *>(lineLabel),
                            static_cast<QWidget *>(m_lineNumber)}) {
        widget->setEnabled(false);
        connect(m_lineRadio, &QRadioButton::toggled, widget, &QWidget::setEnabled);
    }
    m_function->setEnabled(false);
    connect(m_functionRadio, &QRadioButton::toggled, m_function, &QWidget::setEnabled);
    connect(m_lineRadio, &QRadioButton::clicked, this, [this] {
        m_file->setFocus();
        m_file->selectAll();
    });
    connect(m_functionRadio, &QRadioButton::clicked, this, [this] {
        m_function->setFocus();
        m_function->selectAll();
    });
    connect(m_fileButton, &QPushButton::clicked, this, [this] {
        const QString start = m_file->text().isEmpty() ? QString() : PathString(m_file->text()).path();
        const QString chosen = FileDialog::getRemoteOpenFileName(this, tr("Choose Source File"), start);
        if (!chosen.isNull())
            m_file->setText(chosen);
    });
    top->addWidget(m_locationGroup);

    m_appliesToGroup = named(new QGroupBox(tr("Applies To:"), this), "appliesToGroup");
    auto *applies = new QFormLayout(m_appliesToGroup);
    m_groupLabel = named(new QLabel(tr("Process &Group:"), m_appliesToGroup), "processGroupLabel");
    m_groups = named(new QComboBox(m_appliesToGroup), "processGroupsComboBox");
    m_groups->addItem(tr("All"));
    m_processLabel = named(new QLabel(tr("&Process:"), m_appliesToGroup), "processLabel");
    m_process = named(new ProcessSpinBox(m_appliesToGroup), "processSpinBox");
    m_process->setMinimum(-1);
    m_process->setValue(-1);
    m_process->setSpecialValueText(tr("All"));
    m_threadLabel = named(new QLabel(tr("&Thread:"), m_appliesToGroup), "threadLabel");
    m_threads = named(new QComboBox(m_appliesToGroup), "threadComboBox");
    m_threads->addItem(tr("All"));
    m_threads->setEnabled(false);
    m_threads->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_groupLabel->setBuddy(m_groups);
    m_processLabel->setBuddy(m_process);
    m_threadLabel->setBuddy(m_threads);
    applies->addRow(m_groupLabel, m_groups);
    applies->addRow(m_processLabel, m_process);
    applies->addRow(m_threadLabel, m_threads);
    connect(m_groups, QOverload<int>::of(&QComboBox::activated), this,
            &AddBreakpointDialog::processGroupsComboBox_activated);
    connect(m_process, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &AddBreakpointDialog::processSpinBox_valueChanged);
    top->addWidget(m_appliesToGroup);

    m_tracepointGroup = named(new QGroupBox(tr("Tracepoint Output:"), this), "tracepointGroup");
    auto *trace = new QFormLayout(m_tracepointGroup);
    m_tracepointName = named(new QLineEdit(m_tracepointGroup), "tracepointName");
    m_variables = named(new SmallPlainTextEdit(m_tracepointGroup), "variablesTextEdit");
    m_variables->setTabChangesFocus(true);
    auto *nameLabel = named(new QLabel(tr("Tracepoint Na&me:"), m_tracepointGroup), "variablesLabel_2");
    nameLabel->setWordWrap(true);
    nameLabel->setBuddy(m_tracepointName);
    trace->addRow(nameLabel, m_tracepointName);
    trace->addRow(named(new QLabel(tr("Variables Logged:"), m_tracepointGroup), "variablesLabel"), m_variables);
    top->addWidget(m_tracepointGroup);

    m_hitLimitsGroup = named(new QGroupBox(tr("Hit Limits:"), this), "hitLimitsGroup");
    auto *limits = new QFormLayout(m_hitLimitsGroup);
    m_startAfter = spinBox(m_hitLimitsGroup, "startAfterSpinBox", 0, 99999999);
    m_triggerEvery = spinBox(m_hitLimitsGroup, "triggerEverySpinBox", 1, 99999999);
    m_stopAfter = spinBox(m_hitLimitsGroup, "stopAfterSpinBox", 0, 99999999);
    m_stopAfter->setSpecialValueText(tr("Forever"));
    m_stopAfterLabel = named(new QLabel(tr("St&op after n hits:"), m_hitLimitsGroup), "stopAfterLabel");
    m_stopAfterLabel->setBuddy(m_stopAfter);
    // A label given to the form as a widget gets no buddy from it: without
    // one its "&" would be drawn as it stands and its shortcut lost.
    auto *startAfterLabel = named(new QLabel(tr("&Start on the n-th pass:"), m_hitLimitsGroup), "label");
    startAfterLabel->setBuddy(m_startAfter);
    auto *triggerEveryLabel = named(new QLabel(tr("Trigger &every n-th pass:"), m_hitLimitsGroup), "label_2");
    triggerEveryLabel->setBuddy(m_triggerEvery);
    limits->addRow(startAfterLabel, m_startAfter);
    limits->addRow(triggerEveryLabel, m_triggerEvery);
    limits->addRow(m_stopAfterLabel, m_stopAfter);
    top->addWidget(m_hitLimitsGroup);

    auto *grid = new QGridLayout;
    m_conditionBox = named(new QCheckBox(tr("&Condition:"), this), "conditionCheckBox");
    m_expressionLabel = named(new QLabel(tr("&Expression:"), this), "expressionLabel");
    m_expression = named(new QLineEdit(this), "expressionLineEdit");
    m_expression->setEnabled(false);
    m_languageLabel = named(new QLabel(tr("&Language:"), this), "languageTextLabel");
    m_language = named(new QComboBox(this), "languageComboBox");
    for (int language : {0, 1, 2, 3})
        m_language->addItem(languageDisplayName(language), language);
    m_languageLabel->setEnabled(false);
    m_language->setEnabled(false);
    m_triggerLabel = named(new QLabel(tr("T&rigger On:"), this), "watchpointTypeLabel");
    m_trigger = named(new QComboBox(this), "watchpointTypeComboBox");
    m_trigger->addItems({tr("Read and write"), tr("Read only"), tr("Write only")});
    m_trigger->setCurrentIndex(2);
    m_expressionLabel->setBuddy(m_expression);
    m_languageLabel->setBuddy(m_language);
    m_triggerLabel->setBuddy(m_trigger);
    grid->addWidget(m_conditionBox, 0, 0);
    grid->addWidget(m_expressionLabel, 0, 0);
    grid->addWidget(m_expression, 0, 1);
    grid->addWidget(m_languageLabel, 1, 0);
    grid->addWidget(m_language, 1, 1);
    grid->addWidget(m_triggerLabel, 2, 0);
    grid->addWidget(m_trigger, 2, 1);
    for (QWidget *widget : {static_cast<QWidget *>(m_expression), static_cast<QWidget *>(m_languageLabel),
                            static_cast<QWidget *>(m_language)})
        connect(m_conditionBox, &QCheckBox::toggled, widget, &QWidget::setEnabled);
    top->addLayout(grid);
    top->addStretch();

    m_buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                           this),
                      "buttonBox");
    connect(m_buttons, &QDialogButtonBox::accepted, this, &AddBreakpointDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, &AddBreakpointDialog::helpRequested);
    top->addWidget(m_buttons);

    for (QLineEdit *edit : {m_file, m_function, m_expression})
        connect(edit, &QLineEdit::textChanged, this, [this] { updateFeedback(); });
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_lineRadio),
                                    static_cast<QAbstractButton *>(m_functionRadio),
                                    static_cast<QAbstractButton *>(m_conditionBox)})
        connect(button, &QAbstractButton::toggled, this, [this] { updateFeedback(); });
    connect(m_variables, &QPlainTextEdit::textChanged, this, [this] { updateFeedback(); });
}

void AddBreakpointDialog::arrangeForKind()
{
    if (m_type == SimpleBreakpoint::WatchpointType) {
        m_conditionBox->setChecked(true);
        m_conditionBox->hide();
        m_expressionLabel->show();
        m_threadLabel->hide();
        m_threads->hide();
        m_triggerLabel->show();
        m_trigger->show();
        m_locationGroup->hide();
        m_hitLimitsGroup->hide();
        m_tracepointGroup->hide();
        return;
    }
    m_conditionBox->show();
    m_conditionBox->setChecked(false);
    m_expressionLabel->hide();
    m_triggerLabel->hide();
    m_trigger->hide();
    if (m_type != SimpleBreakpoint::TracepointType)
        m_tracepointGroup->hide();
}

void AddBreakpointDialog::preselectFromFocus()
{
    VProcessGroup *current = VProcessGroup::current();
    if (!current)
        return;
    const int index = VProcessGroup::indexOf(current);
    m_groups->setCurrentIndex(index);
    processGroupsComboBox_activated(index);
    const int focus = Morphable::focusMode();
    if (focus == 1 || focus == 2) {
        const int rank = current->currentProcessRank();
        m_process->setValue(rank);
        processSpinBox_valueChanged(rank);
        VProcess *process = VProcess::fromRank(rank);
        if (focus == 2 && m_type != SimpleBreakpoint::WatchpointType && process)
            m_threads->setCurrentIndex(process->indexOfThreadId(process->currentThreadId()) + 1);
    }
}

void AddBreakpointDialog::processGroupsComboBox_activated(int index)
{
    if (VProcessGroup *group = VProcessGroup::at(index))
        m_process->setRanks(group->processes());
    m_threads->setEnabled(!m_process->isAll());
}

void AddBreakpointDialog::processSpinBox_valueChanged(int rank)
{
    m_threads->setEnabled(!m_process->isAll());
    m_threads->clear();
    m_threads->addItem(tr("All"));
    VProcess *process = m_process->isAll() ? nullptr : VProcess::fromRank(rank);
    ThreadsResponse *threads = process ? process->threadsResponse() : nullptr;
    if (!threads)
        return;
    ProcessSet ids;
    for (int i = 0; i < threads->count(); ++i)
        ids.add(process->threadIdAt(i));
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        const int id = *it;
        const bool gpu = process->isGpuThreadAt(process->indexOfThreadId(id));
        m_threads->addItem(gpu ? tr("K%1").arg(id) : tr("Thread %1").arg(id), id);
    }
}

void AddBreakpointDialog::updateFeedback()
{
    const bool watch = m_type == SimpleBreakpoint::WatchpointType;
    m_feedback->removeWarning(QStringLiteral("bp:group"));
    m_feedback->setWarning(QStringLiteral("bp:filename"), !watch && m_lineRadio->isChecked() && m_file->text().isEmpty(),
                           tr("Please enter file name."));
    m_feedback->setWarning(QStringLiteral("bp:function"),
                           !watch && m_functionRadio->isChecked() && m_function->text().isEmpty(),
                           tr("Please enter a function name."));
    m_feedback->setWarning(QStringLiteral("bp:condition"),
                           (watch || m_conditionBox->isChecked()) && m_expression->text().isEmpty(),
                           watch ? tr("Please enter an expression.") : tr("Please enter a condition."));
}

void AddBreakpointDialog::setWatchFunction(const QString &function)
{
    m_watchFunction = function;
}

void AddBreakpointDialog::setExpression(const QString &expression)
{
    m_expression->setText(expression);
    m_expression->selectAll();
}

void AddBreakpointDialog::setFileAndLine(const QString &file, int line)
{
    m_file->setText(file);
    m_lineNumber->setValue(line);
}

void AddBreakpointDialog::setVariables(const QStringList &variables)
{
    m_variables->setPlainText(variables.join(QLatin1Char('\n')));
}

int AddBreakpointDialog::selectedWatchpointType() const
{
    switch (m_trigger->currentIndex()) {
    case 1:
        return 0;
    case 2:
        return 1;
    default:
        return 2;
    }
}

void AddBreakpointDialog::setWatchpointType(int type)
{
    m_trigger->setCurrentIndex(type == 0 ? 1 : type == 1 ? 2 : 0);
}

int AddBreakpointDialog::selectedLanguage() const
{
    return m_language->currentData().toInt();
}

bool AddBreakpointDialog::selectComboItem(QComboBox *box, const QString &text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).toLower() == text.toLower()) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void AddBreakpointDialog::setBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    m_modified = breakpoint;
    m_edited = breakpoint;
    static const char *const titles[] = {QT_TR_NOOP("Edit Breakpoint"), QT_TR_NOOP("Edit Watchpoint"),
                                         QT_TR_NOOP("Edit Tracepoint")};
    setWindowTitle(tr(titles[qBound(0, m_type, 2)]));
    m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    m_feedback->bindEnabled(m_buttons->button(QDialogButtonBox::Ok));
    updateFeedback();

    if (m_index)
        m_file->setText(m_index->localPathOrDebugPath(breakpoint->fileName(), true));
    m_lineNumber->setValue(breakpoint->line());
    const QString function = breakpoint->SimpleBreakpoint::function();
    m_function->setText(function);
    if (!function.isEmpty())
        m_functionRadio->setChecked(true);
    if (breakpoint->hasGroup())
        selectComboItem(m_groups, breakpoint->scopeText(false));
    m_process->setValue(breakpoint->process() ? breakpoint->scopeProcesses().first() : m_process->minimum());
    if (breakpoint->thread() >= 0)
        selectComboItem(m_threads, tr("Thread %1").arg(breakpoint->thread()));
    const QString expression = breakpoint->isPinned()
        ? QStringLiteral("*(") + breakpoint->pinType() + QStringLiteral(")") + breakpoint->pinAddress()
        : breakpoint->condition();
    m_conditionBox->setChecked(!expression.isEmpty() || m_type == SimpleBreakpoint::WatchpointType);
    m_expression->setText(expression);
    m_startAfter->setValue(breakpoint->startAfter());
    m_triggerEvery->setValue(breakpoint->triggerEvery());
    m_stopAfter->setValue(breakpoint->stopAfter());
    selectComboItem(m_language, languageDisplayName(breakpoint->language()));
    m_tracepointName->setText(breakpoint->displayName());
    setVariables(breakpoint->variables());
    setWatchpointType(breakpoint->watchpointType());

    // From now on a change of where, for whom, on what condition or in
    // which language makes a new breakpoint.
    connect(m_lineRadio, &QRadioButton::toggled, this, &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_file, &QLineEdit::textChanged, this, &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_lineNumber, &QSpinBox::textChanged, this, &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_functionRadio, &QRadioButton::toggled, this, &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_function, &QLineEdit::textChanged, this, &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_groups, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_process, &QSpinBox::textChanged, this, &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_threads, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_conditionBox, &QCheckBox::clicked, this, &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_expression, &QLineEdit::textChanged, this, &AddBreakpointDialog::forceNewBreakpoint);
    connect(m_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AddBreakpointDialog::forceNewBreakpoint);
}

void AddBreakpointDialog::forceNewBreakpoint()
{
    m_modified = nullptr;
}

void AddBreakpointDialog::helpRequested()
{
    if (m_type >= 0 && m_type <= 2)
        emit launchAssistant(QLatin1String(kHelpPages[m_type]));
}

QString AddBreakpointDialog::scopeText() const
{
    if (m_process->isAll())
        return m_groups->currentText();
    if (m_threads->currentIndex() > 0)
        return QStringLiteral("Thread %1.%2").arg(m_process->value()).arg(m_threads->currentData().toInt());
    return QStringLiteral("Process %1").arg(m_process->value());
}

QStringList AddBreakpointDialog::variablesFromField() const
{
    const QString text = m_variables->toPlainText().trimmed();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void AddBreakpointDialog::accept()
{
    // Without a current group nothing could be made: the input stays.
    if (!VProcessGroup::current()) {
        m_feedback->setWarning(QStringLiteral("bp:group"), true,
                               tr("There is no current process group to add the breakpoint to."));
        return;
    }
    FixedHeightDialog::accept();
}

Breakpoint *AddBreakpointDialog::createBreakpoint()
{
    BreakpointModel *model = BreakpointModel::instance();
    if (!VProcessGroup::current() || !model)
        return nullptr;
    const bool byLine = m_lineRadio->isChecked();
    const QString file = byLine ? m_file->text() : QString();
    const int line = byLine ? m_lineNumber->value() : 0;
    const QString function = byLine ? QString() : m_function->text();
    const QString condition = m_conditionBox->isChecked() ? m_expression->text() : QString();
    const QString scope = scopeText();
    const int language = selectedLanguage();

    Breakpoint *made = nullptr;
    if (m_type == SimpleBreakpoint::WatchpointType) {
        made = Breakpoint::createWatchpoint(selectedWatchpointType(), condition, scope, m_watchFunction, language,
                                            true);
    } else if (m_type == SimpleBreakpoint::TracepointType) {
        made = Breakpoint::createTracepoint(file, line, function, variablesFromField(), scope, condition, language,
                                            true);
        made->setDisplayName(m_tracepointName->text());
    } else {
        made = Breakpoint::createBreakpoint(file, line, function, condition, scope, language, false, true);
    }
    if (m_type != SimpleBreakpoint::WatchpointType)
        made->SimpleBreakpoint::setHitCountLimits(m_startAfter->value(), m_triggerEvery->value(),
                                                  m_stopAfter->value());
    return model->addBreakpoint(made);
}

Breakpoint *AddBreakpointDialog::createOrModifyBreakpoint()
{
    if (!m_modified || m_type == SimpleBreakpoint::WatchpointType) {
        Breakpoint *made = createBreakpoint();
        // Never recorded as replacing itself (the model may answer with the
        // edited one when they are equal).
        if (made && made != m_edited)
            made->setReplaces(m_edited);
        return made;
    }
    m_modified->setHitCountLimits(m_startAfter->value(), m_triggerEvery->value(), m_stopAfter->value());
    if (m_type == SimpleBreakpoint::TracepointType) {
        m_modified->setDisplayName(m_tracepointName->text());
        m_modified->setVariables(variablesFromField());
    }
    return nullptr;
}
