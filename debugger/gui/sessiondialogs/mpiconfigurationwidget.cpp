/*
 * Edits the size and launch options of an MPI job and moves them between the form and KyrConfig:
 * readConfig fills the fields and updateConfig writes them back. Whether a value is required,
 * shown or used is worked out afresh from the queue template's tags, the MPI implementation and
 * the launch mode, and this decides both the layout and what is stored. Processes, nodes and
 * processes per node can be linked, so that changing one recomputes another. setQueueMode rebuilds
 * the visible rows, while configChanged renews only labels and limits.
 */
#include "debugger/gui/sessiondialogs/mpiconfigurationwidget.h"

#include "common/argumentsplit.h"
#include "common/textexpansion.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/orqconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "config/templateparser.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "gui/morphable.h"
#include "libs/util/pathstring.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"

#include "ui_mpiconfigurationwidget.h"

#include <QCompleter>
#include <QPalette>
#include <QSpacerItem>

namespace {

// Bounds the processes box outside the MPC framework; under MPC the number of tasks is the bound.
constexpr int MaxProcesses = 9999999;

} // namespace

// Builds and wires the form but loads no job values; those arrive with readConfig, and the rows
// take their shape in setQueueMode.
MPIConfigurationWidget::MPIConfigurationWidget(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MPIConfigurationWidget>())
{
    // A resource linked in from a static library may not register itself, so this is forced before
    // the form is set up.
    Q_INIT_RESOURCE(mpiconfigurationwidget);
    ui->setupUi(this);
    // clicked reports the user's own clicks and not setChecked, so code that ticks this box has to
    // enable the ranks field itself, as readConfig does.
    connect(ui->procsToProfileCheckBox, &QAbstractButton::clicked, ui->mRanksWidget, &QWidget::setEnabled);
    connect(ui->numProc, qOverload<int>(&QSpinBox::valueChanged), ui->mRanksWidget, &RanksWidget::setTotalRanks);
    // The three labels join the job-size grid when their rows want them;
    // they live beside the spin boxes from the start so that moving them
    // between layouts never reparents (and so never re-hides) them.
    for (QWidget *label : {static_cast<QWidget *>(ui->numProcsLbl), static_cast<QWidget *>(ui->numNodesLbl),
                           static_cast<QWidget *>(ui->procsPerNodeLbl)}) {
        ui->verticalLayout->removeWidget(label);
        label->setParent(ui->numProcsWidget);
    }
    // itemAt(i)->spacerItem() is null for widgets and nested layouts. The spacer is remembered
    // because relayoutJobSizeTable has to resize it whenever the number of visible rows changes.
    for (int i = 0; i < ui->jobSizeTableLayout->count(); ++i) {
        if (QSpacerItem *spacer = ui->jobSizeTableLayout->itemAt(i)->spacerItem())
            m_jobSizeSpacer = spacer;
    }

    // The implementation's and the launcher's names are shown as named.
    ui->mpiName->setTextFormat(Qt::PlainText);
    ui->mpirunArgumentsLabel->setTextFormat(Qt::PlainText);

    // The read-only command line looks like a label.
    QPalette palette = ui->mpirunCmd->palette();
    // Active, inactive and disabled windows have separate colours, so each group is changed;
    // otherwise the field would look like an input again when the window loses focus.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto colourGroup = static_cast<QPalette::ColorGroup>(group);
        palette.setBrush(colourGroup, QPalette::Base, palette.brush(colourGroup, QPalette::Window));
        palette.setBrush(colourGroup, QPalette::Text, palette.brush(colourGroup, QPalette::WindowText));
    }
    ui->mpirunCmd->setPalette(palette);
    if (KyrConfig *kyrConfig = KyrConfig::instance())
        ui->mpirunarguments->setModel(kyrConfig->recentMpiArgumentsModel());
    if (QCompleter *completer = ui->mpirunarguments->completer()) {
        // An editable combo box completes inline and ignores case by default. The popup adds
        // nothing the user did not choose, and matching by case keeps options such as -n and -N
        // apart.
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setCaseSensitivity(Qt::CaseSensitive);
    }

    connect(ui->configButton, &QPushButton::clicked, this, &MPIConfigurationWidget::configButtonClicked);
    // A change of processes recomputes the nodes, while a change of nodes or of processes per node
    // recomputes the processes. The processes per node are never computed from the other two.
    connect(ui->numProc, qOverload<int>(&QSpinBox::valueChanged), this,
            &MPIConfigurationWidget::calculateAndApplyNumNodesIfNecessary);
    connect(ui->numNodes, qOverload<int>(&QSpinBox::valueChanged), this,
            &MPIConfigurationWidget::calculateAndApplyNumProcsIfNecessary);
    connect(ui->procsPerNode, qOverload<int>(&QSpinBox::valueChanged), this,
            &MPIConfigurationWidget::calculateAndApplyNumProcsIfNecessary);
    connect(ui->linkProcsAndNodesButton, &QToolButton::clicked, this,
            &MPIConfigurationWidget::onLinkProcsAndNodesButtonClicked);
    connect(ui->useNumProcs, &QCheckBox::toggled, this, &MPIConfigurationWidget::onUseNumProcsToggled);
    connect(ui->useNumNodes, &QCheckBox::toggled, this, &MPIConfigurationWidget::onUseNumNodesToggled);
    connect(ui->useProcsPerNode, &QCheckBox::toggled, this, &MPIConfigurationWidget::onUseProcsPerNodeToggled);
    connect(ui->numMpcTasks, qOverload<int>(&QSpinBox::valueChanged), this, &MPIConfigurationWidget::numMpcTasksChanged);

    const MorvaneTool *tool = MorvaneTool::current();
    // Choosing ranks to profile makes no sense in the debugger, and Express Launch hides the job
    // fields, so the selection is hidden in both.
    if ((tool && tool->isDebugger()) || isExpressLaunch()) {
        ui->procsToProfileCheckBox->hide();
        ui->mRanksWidget->hide();
    } else {
        ui->mRanksWidget->setAdjustButtonsHidden(true);
        ui->procsToProfileCheckBox->setText(
            tr("Profile selected %1:").arg(Nomenclature::ranksTerm(false, true, false, true)));
    }
}

MPIConfigurationWidget::~MPIConfigurationWidget() = default;

QList<QWidget *> MPIConfigurationWidget::mpcRow() const
{
    return {ui->numMpcTasksLbl, ui->numMpcTasks};
}

// The widgets are listed from left to right, the order in which relayoutJobSizeTable places them.
// The check box and the label are alternatives, of which setRowRequired leaves one visible.
QList<QWidget *> MPIConfigurationWidget::numProcsRow() const
{
    return {ui->useNumProcs, ui->numProcsLbl, ui->numProc};
}

QList<QWidget *> MPIConfigurationWidget::numNodesRow() const
{
    return {ui->useNumNodes, ui->numNodesLbl, ui->numNodes};
}

QList<QWidget *> MPIConfigurationWidget::procsPerNodeRow() const
{
    return {ui->useProcsPerNode, ui->procsPerNodeLbl, ui->procsPerNode};
}

QList<QWidget *> MPIConfigurationWidget::linkWidgets() const
{
    return {ui->topBracket, ui->bottomBracket, ui->linkProcsAndNodesButton};
}

QList<QSpinBox *> MPIConfigurationWidget::jobSizeSpinBoxes() const
{
    return {ui->numProc, ui->numNodes, ui->procsPerNode};
}

QList<QCheckBox *> MPIConfigurationWidget::useCheckBoxes() const
{
    return {ui->useNumProcs, ui->useNumNodes, ui->useProcsPerNode};
}

// --- The configuration --------------------------------------------------------------

KyrConfig &MPIConfigurationWidget::config()
{
    // The configuration must exist before this is called, as the pointer is dereferenced
    // unchecked.
    return *KyrConfig::instance();
}

MPIVersionInfo MPIConfigurationWidget::versionInfo()
{
    return config().mpiVersionInfo();
}

bool MPIConfigurationWidget::isExpressLaunch()
{
    // Unlike config(), this accepts a missing configuration and answers false; the constructor
    // relies on it.
    KyrConfig *kyrConfig = KyrConfig::instance();
    return kyrConfig && kyrConfig->expressLaunchMode();
}

bool MPIConfigurationWidget::isManualLaunch()
{
    return config().manualLaunchModeEnabled();
}

bool MPIConfigurationWidget::isNoMpi(const MPIVersionInfo &info)
{
    return info.name() == QLatin1String("none");
}

// --- Which values apply ---------------------------------------------------------------
// The template's demand is consulted first: the implementation's flag is
// read only when the template does not already require the value.

bool MPIConfigurationWidget::isNumProcsRequired() const
{
    // The template's flag counts only in queue mode, so a value demanded by the template alone
    // becomes optional once queue mode is off.
    return (mQueueMode && mQueueNeedsNumProcs) || versionInfo().requiresNumProcs();
}

bool MPIConfigurationWidget::isNumNodesRequired() const
{
    return (mQueueMode && mQueueNeedsNumNodes) || versionInfo().requiresNumNodes();
}

bool MPIConfigurationWidget::isProcsPerNodeRequired() const
{
    return (mQueueMode && mQueueNeedsProcsPerNode) || versionInfo().requiresProcsPerNode();
}

bool MPIConfigurationWidget::isNumProcsShown() const
{
    return isManualLaunch() || versionInfo().allowsNumProcs() || isNumProcsRequired();
}

bool MPIConfigurationWidget::isNumNodesShown() const
{
    // Manual launch hides this row even when the value is required; the same holds for the
    // processes per node.
    return !isManualLaunch() && (versionInfo().allowsNumNodes() || isNumNodesRequired());
}

bool MPIConfigurationWidget::isProcsPerNodeShown() const
{
    return !isManualLaunch() && (versionInfo().allowsProcsPerNode() || isProcsPerNodeRequired());
}

bool MPIConfigurationWidget::isNumProcsUsed() const
{
    // A required value is used whatever the tick says, since its check box is hidden. An optional
    // value needs both a visible row and a tick, so a tick left on a hidden row has no effect.
    return isNumProcsRequired() || (isNumProcsShown() && ui->useNumProcs->isChecked());
}

bool MPIConfigurationWidget::isNumNodesUsed() const
{
    return isNumNodesRequired() || (isNumNodesShown() && ui->useNumNodes->isChecked());
}

bool MPIConfigurationWidget::isProcsPerNodeUsed() const
{
    return isProcsPerNodeRequired() || (isProcsPerNodeShown() && ui->useProcsPerNode->isChecked());
}

// --- Queue mode and visibility ------------------------------------------------------------

void MPIConfigurationWidget::setQueueMode(bool on)
{
    mQueueMode = on;
    // readQueueTemplateTags leaves the flags alone when it fails, so they are cleared here;
    // otherwise the demands of an earlier template would live on.
    if (!on || !readQueueTemplateTags()) {
        mQueueNeedsNumProcs = false;
        mQueueNeedsNumNodes = false;
        mQueueNeedsProcsPerNode = false;
    }
    const MPIVersionInfo info = versionInfo();
    QString name = isNoMpi(info) ? tr("no MPI") : info.displayName();
    if (isManualLaunch())
        name += QStringLiteral(", ") + tr("manual launch");
    ui->mpiName->setText(name);

    // Visibility comes first: the handlers below call canLink, which reads which boxes are hidden.
    // They are called directly because a value may have become required or optional without its
    // tick changing, and then no signal is sent.
    updateFieldVisibility();
    onUseNumProcsToggled();
    onUseNumNodesToggled();
    onUseProcsPerNodeToggled();
}

bool MPIConfigurationWidget::readQueueTemplateTags()
{
    Portal *portal = Portal::instance();
    if (!portal)
        return false;
    const QString path = portal->expandVariables(config().queueTemplateFile());
    if (path.isEmpty())
        return false;
    // The flags are written only after the template has been parsed, so false means that none of
    // them was touched.
    TemplateParser parser;
    if (!parser.parseFile(path))
        return false;
    const QStringList tags = parser.tags();
    mQueueNeedsNumProcs = tags.contains(QStringLiteral("NUM_PROCS_TAG"));
    mQueueNeedsNumNodes = tags.contains(QStringLiteral("NUM_NODES_TAG"));
    mQueueNeedsProcsPerNode = tags.contains(QStringLiteral("PROCS_PER_NODE_TAG"));
    return true;
}

void MPIConfigurationWidget::setRowRequired(QWidget *checkBox, QWidget *label, bool required)
{
    checkBox->setVisible(!required);
    label->setVisible(required);
}

void MPIConfigurationWidget::setNumProcsRequired(bool required)
{
    setRowRequired(ui->useNumProcs, ui->numProcsLbl, required);
}

void MPIConfigurationWidget::setNumNodesRequired(bool required)
{
    setRowRequired(ui->useNumNodes, ui->numNodesLbl, required);
}

void MPIConfigurationWidget::setProcsPerNodeRequired(bool required)
{
    setRowRequired(ui->useProcsPerNode, ui->procsPerNodeLbl, required);
}

void MPIConfigurationWidget::updateFieldVisibility()
{
    const MPIVersionInfo info = versionInfo();
    const bool express = isExpressLaunch();
    const bool manual = isManualLaunch();
    // Single-process mode and the implementation named "none" both count as having no MPI. Manual
    // launch still shows the job-size fields in that case, because their condition accepts either.
    const bool hasMpi = !Morphable::isSingleProcessMode() && !isNoMpi(info);

    ui->mpirunArgsWidget->setVisible(hasMpi && !manual && !express);
    ui->numProcsWidget->setVisible(!express && (hasMpi || manual));
    ui->mpirunWidget->setVisible(express);
    ui->mpiImplWidget->setVisible(!manual && !express);

    for (QWidget *widget : mpcRow())
        widget->setVisible(info.isMpcFramework());
    const struct {
        QList<QWidget *> row;
        bool shown;
        bool required;
        void (MPIConfigurationWidget::*setRequired)(bool);
    } rows[] = {
        {numProcsRow(), isNumProcsShown(), isNumProcsRequired(), &MPIConfigurationWidget::setNumProcsRequired},
        {numNodesRow(), isNumNodesShown(), isNumNodesRequired(), &MPIConfigurationWidget::setNumNodesRequired},
        {procsPerNodeRow(), isProcsPerNodeShown(), isProcsPerNodeRequired(),
         &MPIConfigurationWidget::setProcsPerNodeRequired},
    };
    // The whole row is shown or hidden first, and only then is the check box or the label taken
    // away. A hidden row must skip the second step, since setRowRequired would make one of the two
    // visible again.
    for (const auto &row : rows) {
        for (QWidget *widget : row.row)
            widget->setVisible(row.shown);
        if (row.shown)
            (this->*row.setRequired)(row.required);
    }
    // The link ties three values together, so it is offered only when all three rows are there.
    const bool allRowsShown = rows[0].shown && rows[1].shown && rows[2].shown;
    for (QWidget *widget : linkWidgets())
        widget->setVisible(allRowsShown);
    relayoutJobSizeTable();
}

void MPIConfigurationWidget::relayoutJobSizeTable()
{
    // Rows are packed without gaps: gridRow advances only past a row with a visible widget. With
    // the MPC row hidden, processes take grid row 0, nodes row 1 and processes per node row 2.
    int gridRow = 0;
    for (const QList<QWidget *> &row : {mpcRow(), numProcsRow(), numNodesRow(), procsPerNodeRow()}) {
        int column = 0;
        for (QWidget *widget : row) {
            ui->jobSizeTableLayout->removeWidget(widget);
            // isHidden tells whether the widget itself was hidden, and so works before the window
            // is first shown, when isVisible would be false for every widget.
            if (!widget->isHidden())
                ui->jobSizeTableLayout->addWidget(widget, gridRow, column++);
        }
        if (row.contains(ui->numProc)) {
            // The chain brackets the processes and nodes rows.
            ui->jobSizeTableLayout->removeItem(ui->linkProcsAndNodesLayout);
            // addLayout refuses a layout that still has a parent, so the chain is detached before
            // it goes back in. It sits in column 2, beside the two columns a row fills, and spans
            // two grid rows.
            ui->linkProcsAndNodesLayout->setParent(nullptr);
            if (!ui->linkProcsAndNodesButton->isHidden())
                ui->jobSizeTableLayout->addLayout(ui->linkProcsAndNodesLayout, gridRow, 2, 2, 1);
            else
                ui->linkProcsAndNodesLayout->setParent(ui->jobSizeTableLayout); // kept, not shown
        }
        if (column > 0)
            ++gridRow;
    }
    if (m_jobSizeSpacer) {
        // The spacer fills column 3 along all the rows in use; qMax keeps its span at one or more
        // when no row is visible.
        ui->jobSizeTableLayout->removeItem(m_jobSizeSpacer);
        ui->jobSizeTableLayout->addItem(m_jobSizeSpacer, 0, 3, qMax(gridRow, 1), 1);
    }
}

// --- Linking ------------------------------------------------------------------------------

bool MPIConfigurationWidget::canLink() const
{
    // All three boxes must be on show, and each value must be in use.
    for (QSpinBox *box : jobSizeSpinBoxes()) {
        if (box->isHidden())
            return false;
    }
    for (QCheckBox *box : useCheckBoxes()) {
        // A hidden check box here belongs to a required value, as the rows were found visible
        // above, so its tick does not matter.
        if (!box->isHidden() && !box->isChecked())
            return false;
    }
    return true;
}

void MPIConfigurationWidget::setQuietly(QSpinBox *box, int value)
{
    // Without the block, writing one box would start the opposite calculation. 10 processes at 4
    // per node give 3 nodes, and the signal from the nodes box would then turn the 10 processes
    // into 12. The earlier block state is restored so that an outer block survives.
    const bool wasBlocked = box->blockSignals(true);
    box->setValue(value);
    box->blockSignals(wasBlocked);
}

void MPIConfigurationWidget::calculateAndApplyNumNodesIfNecessary()
{
    if (canLink() && mLinked) {
        const int perNode = ui->procsPerNode->value();
        const int processes = ui->numProc->value();
        // The division rounds up so that the last, partly filled node is counted: 10 processes at
        // 4 per node give 2 + 1 = 3 nodes, and 8 give exactly 2.
        setQuietly(ui->numNodes, processes / perNode + (processes % perNode ? 1 : 0));
    }
    // Sent also when the chain is open, since the edited value itself appears in the summary.
    emit summaryTextNeedsUpdate();
}

void MPIConfigurationWidget::calculateAndApplyNumProcsIfNecessary()
{
    if (canLink() && mLinked) {
        // Both factors are below 10^7, so the product fits a 64-bit integer;
        // the spin box clamps it.
        const qint64 processes = qint64(ui->procsPerNode->value()) * ui->numNodes->value();
        // 3 nodes at 4 per node give 12 processes. The limit is applied before the cast to int,
        // which a larger product might not fit; under MPC a maximum of 8 tasks would turn the 12
        // into 8.
        setQuietly(ui->numProc, int(qMin<qint64>(processes, ui->numProc->maximum())));
    }
    emit summaryTextNeedsUpdate();
}

void MPIConfigurationWidget::setLinked(bool linked)
{
    mLinked = linked;
    ui->linkProcsAndNodesButton->setIcon(QIcon(linked ? QStringLiteral(":/24x24/chain.png")
                                                  : QStringLiteral(":/24x24/chain-broken.png")));
    // Closing the chain keeps nodes and processes per node and overwrites the processes with their
    // product. Opening it changes no number and only refreshes the summary.
    calculateAndApplyNumProcsIfNecessary();
}

void MPIConfigurationWidget::onLinkProcsAndNodesButtonClicked()
{
    setLinked(!mLinked);
}

void MPIConfigurationWidget::setLinkControlsEnabled(bool enabled)
{
    for (QWidget *widget : linkWidgets())
        widget->setEnabled(enabled);
    // Disabling the controls also opens the chain, but enabling them does not close it again; that
    // is left to the user's click.
    if (!enabled)
        setLinked(false);
}

void MPIConfigurationWidget::setFieldsEnabled(bool enabled, const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
    // Runs after each change of a field's use, so dropping one of the three values opens the chain
    // at once.
    setLinkControlsEnabled(canLink());
}

void MPIConfigurationWidget::onUseNumProcsToggled()
{
    setFieldsEnabled(isNumProcsUsed(), {ui->numProc});
    calculateAndApplyNumProcsIfNecessary();
}

void MPIConfigurationWidget::onUseNumNodesToggled()
{
    setFieldsEnabled(isNumNodesUsed(), {ui->numNodes});
    // Processes are kept here and nodes are fitted to them, while the other two handlers recompute
    // the processes. With the chain open the call still sends the summary signal.
    calculateAndApplyNumNodesIfNecessary();
}

void MPIConfigurationWidget::onUseProcsPerNodeToggled()
{
    setFieldsEnabled(isProcsPerNodeUsed(), {ui->procsPerNode});
    calculateAndApplyNumProcsIfNecessary();
}

// --- MPC tasks and the configured implementation ----------------------------------------------

void MPIConfigurationWidget::numMpcTasksChanged(int newNumTasks)
{
    // Lowering the maximum also lowers the value: going to 4 tasks with 8 processes set leaves 4
    // processes, and the change is signalled like an edit.
    ui->numProc->setMaximum(newNumTasks);
}

void MPIConfigurationWidget::configChanged()
{
    ui->numProcsLbl->setText(tr("&Number of %1:").arg(Nomenclature::processesTerm(true, true, false, true)));
    if (isExpressLaunch()) {
        ui->mpirunArgumentsLabel->setText(tr("Arguments:"));
    } else {
        const QString command = versionInfo().mpirunCommand();
        // With no launcher command configured, the label falls back to mpirun.
        const QString launcher = command.isEmpty() ? QStringLiteral("mpirun") : PathString::fileNameOf(command);
        ui->mpirunArgumentsLabel->setText(tr("%0 arguments").arg(launcher));
    }
    // Removes the limit that the MPC task count may have left on the box when another
    // implementation is now configured.
    if (!versionInfo().isMpcFramework())
        ui->numProc->setMaximum(MaxProcesses);
    calculateAndApplyNumProcsIfNecessary();
}

// --- Reading and writing the configuration ------------------------------------------------------

void MPIConfigurationWidget::readConfig()
{
    KyrConfig &kyrConfig = config();
    ui->useNumProcs->setChecked(kyrConfig.specifyNumProcs());
    ui->useNumNodes->setChecked(kyrConfig.specifyNumNodes());
    ui->useProcsPerNode->setChecked(kyrConfig.specifyProcsPerNode());

    // The tasks go in before the processes because they set the maximum of the processes box under
    // MPC. With a maximum of 4 still in place, stored values of 8 tasks and 6 processes would
    // otherwise end up as 4 processes.
    ui->numMpcTasks->setValue(kyrConfig.numMpcTasks());
    // The stored count, also while the job as stored runs without MPI
    // (processCount() answers 1 for that job): ticking MPI shows it again.
    ui->numProc->setValue(kyrConfig.numProcesses());
    ui->numNodes->setValue(kyrConfig.numNodes());
    ui->procsPerNode->setValue(kyrConfig.procsPerNode());

    // A stored closed chain only enables the link controls; the chain
    // itself stays open, since closing it would recompute the processes.
    setLinkControlsEnabled(kyrConfig.linkProcsAndNodesInTheMPIConfigurationWidget());
    const QString arguments = joinArguments(kyrConfig.mpiArguments(KyrConfig::CurrentRunMode));
    if (isExpressLaunch()) {
        ui->mpirunCmd->setText(QStringLiteral("%1 %2").arg(kyrConfig.mpiRun(KyrConfig::CurrentRunMode), arguments));
        // Returns to the start of the line, so that a long command shows its launcher rather than
        // its last arguments.
        ui->mpirunCmd->setCursorPosition(0);
    }
    // The widgets have the last word over the stored flag: if a row is hidden or a value unticked,
    // the controls are disabled after all.
    setLinkControlsEnabled(canLink());
    ui->mpirunarguments->setEditText(arguments);

    const MorvaneTool *tool = MorvaneTool::current();
    if (tool && tool->isProfiler() && !isExpressLaunch()) {
        // The ranks of the job: under MPI the processes the box shows, which
        // it may have clamped to its maximum; without MPI one.
        ui->mRanksWidget->setTotalRanks(kyrConfig.isMultiProcessLaunch() ? ui->numProc->value() : 1);
        const QString selected = kyrConfig.orqConfig() ? kyrConfig.orqConfig()->selectedRanks() : QString();
        if (!selected.isEmpty()) {
            // setChecked does not send clicked, so the connection made in the constructor does not
            // enable the ranks field here.
            ui->mRanksWidget->setEnabled(true);
            ui->procsToProfileCheckBox->setChecked(true);
            ui->mRanksWidget->setRanks(ProcessSet(selected));
        }
    }
}

void MPIConfigurationWidget::updateConfig()
{
    KyrConfig &kyrConfig = config();
    // Tasks are counted under the MPC framework only; under another
    // implementation the row is hidden and the stored count waits for it
    // (the launch takes none, MainGUI::sessionLaunchParams).
    if (versionInfo().isMpcFramework())
        kyrConfig.setNumMpcTasks(ui->numMpcTasks->value());
    // Express Launch hides these fields, so their contents must not replace the stored job.
    if (isExpressLaunch())
        return;
    // What is stored is whether the value is used, not the bare tick, so a required value counts
    // as specified although its check box is hidden.
    kyrConfig.setSpecifyNumProcs(isNumProcsUsed());
    // A job without MPI (as stored: the MPI tick is written after this
    // section) runs one process; the count shown stays stored for the next
    // job under MPI.
    const bool countShown = !kyrConfig.isMultiProcessLaunch() && isNumProcsUsed();
    // With MPI off and 8 in a used box, 8 is stored and not the 1 that processCount() gives. Under
    // MPI processCount() supplies the box's value, or 0 when the count is not specified.
    kyrConfig.setNumProcesses(countShown ? ui->numProc->value() : processCount());
    // Manual Launch shows the processes row alone: the rows it hides keep
    // what is stored for the next Run.
    if (isManualLaunch())
        return;
    kyrConfig.setSpecifyNumNodes(isNumNodesUsed());
    kyrConfig.setSpecifyProcsPerNode(isProcsPerNodeUsed());
    // A value not in use is stored as 0, whatever number its disabled box still shows.
    kyrConfig.setNumNodes(nodeCount());
    kyrConfig.setProcsPerNode(procsPerNodeCount());
    kyrConfig.setLinkProcsAndNodesInTheMPIConfigurationWidget(mLinked);
    kyrConfig.setMpiArguments(splitArguments(ui->mpirunarguments->currentText()), KyrConfig::CurrentRunMode);

    const MorvaneTool *tool = MorvaneTool::current();
    if (tool && tool->isProfiler() && kyrConfig.orqConfig()) {
        // An unticked box or an invalid entry clears the stored selection.
        const bool selected = ui->procsToProfileCheckBox->isChecked() && ui->mRanksWidget->isValid();
        kyrConfig.orqConfig()->setSelectedRanks(selected ? ui->mRanksWidget->ranks().toString() : QString());
    }
}

// --- The summary ------------------------------------------------------------------------------

QString MPIConfigurationWidget::summaryText(bool sectionOff) const
{
    // The summary is rich text, so a command or name from outside is escaped; a "<" in it would
    // otherwise be read as markup.
    if (isExpressLaunch())
        return tr("<b>Run:</b> %1").arg(htmlEscape(mpirunCommandText()));
    const QString model = Nomenclature::programmingModelName(true, true);
    if (sectionOff)
        return tr("<b>%0</b>").arg(model);

    const MPIVersionInfo info = versionInfo();
    const bool manual = isManualLaunch();
    QString text;
    // Each value in use ends with a comma and a space, which works because the implementation's
    // name always follows in this branch. 8 processes on 2 nodes at 4 per node give the count of
    // 8, then "2 nodes, 4 ppn, " and the name.
    if (Morphable::isMultiProcess() && !manual && !isNoMpi(info)) {
        text = tr("<b>%0</b>: ").arg(model);
        if (isNumProcsUsed()) {
            const int processes = ui->numProc->value();
            text += tr("%1 %2, ").arg(processes).arg(
                Nomenclature::processesTerm(false, processes != 1, false, true));
        }
        if (isNumNodesUsed()) {
            const int nodes = ui->numNodes->value();
            text += tr("%1 %2, ").arg(nodes).arg(nodes == 1 ? tr("node") : tr("nodes"));
        }
        if (isProcsPerNodeUsed())
            text += tr("%1 %2, ").arg(ui->procsPerNode->value()).arg(tr("ppn"));
    } else {
        text = tr("<b>Runtime</b>: ");
    }
    if (manual)
        text += tr("manual launch");
    else if (isNoMpi(info))
        text += tr("no MPI");
    else
        text += htmlEscape(info.displayName());
    return text;
}

// --- Run settings and accessors ---------------------------------------------------------------

void MPIConfigurationWidget::applyArguments(const QVariantMap &settings)
{
    // A key that is absent leaves its field alone. Text that is no number converts to 0, which the
    // box raises to its minimum if that is higher.
    if (settings.contains(QStringLiteral("np"))) {
        const int count = settings.value(QStringLiteral("np")).toInt();
        setNumProcValue(count);
        if (versionInfo().isMpcFramework())
            ui->numMpcTasks->setValue(count);
    }
    if (settings.contains(QStringLiteral("ppn")))
        ui->procsPerNode->setValue(settings.value(QStringLiteral("ppn")).toInt());
}

int MPIConfigurationWidget::mpcTaskCount() const
{
    return versionInfo().isMpcFramework() ? ui->numMpcTasks->value() : 0;
}

int MPIConfigurationWidget::processCount() const
{
    // The two special answers differ: 1 is a job without MPI, and 0 is an MPI job whose number of
    // processes is left unspecified.
    if (!config().isMultiProcessLaunch())
        return 1;
    return isNumProcsUsed() ? ui->numProc->value() : 0;
}

int MPIConfigurationWidget::nodeCount() const
{
    return isNumNodesUsed() ? ui->numNodes->value() : 0;
}

int MPIConfigurationWidget::procsPerNodeCount() const
{
    return isProcsPerNodeUsed() ? ui->procsPerNode->value() : 0;
}

int MPIConfigurationWidget::numProcValue() const
{
    // Gives the number in the box even when it is not in use; processCount() is the one that takes
    // the launch mode and the tick into account.
    return ui->numProc->value();
}

void MPIConfigurationWidget::setNumProcValue(int count)
{
    // The box clamps the count to its range, and a changed value sends valueChanged, so the rank
    // total and a closed chain follow.
    ui->numProc->setValue(count);
}

QString MPIConfigurationWidget::mpirunArgumentsText() const
{
    return ui->mpirunarguments->currentText();
}

void MPIConfigurationWidget::setMpirunArgumentsText(const QString &text)
{
    ui->mpirunarguments->setEditText(text);
}

QString MPIConfigurationWidget::mpirunArgumentsLabelText() const
{
    return ui->mpirunArgumentsLabel->text();
}

QString MPIConfigurationWidget::mpirunCommandText() const
{
    // readConfig fills this field under Express Launch only.
    return ui->mpirunCmd->text();
}

bool MPIConfigurationWidget::hasInvalidProfiledRanks() const
{
    const MorvaneTool *tool = MorvaneTool::current();
    // The debugger profiles no ranks, so it gets false whatever the hidden field holds.
    return !(tool && tool->isDebugger()) && !ui->mRanksWidget->isValid();
}
