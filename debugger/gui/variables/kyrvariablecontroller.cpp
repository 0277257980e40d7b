/*
 * Ties a variable model to the configuration and the logbook. Both constructors end in follow(),
 * which connects the model's change signals to modelChanged; that queues one logModel call, and
 * logModel clears the pending flag, takes a snapshot and writes it. Nothing is logged until
 * setLogKind has been given a kind other than 0.
 */
#include "debugger/gui/variables/kyrvariablecontroller.h"

#include "config/kyrconfig.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variablecontroller.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/logdata.h"
#include "gui/offlinesupport.h"
#include "common/processset.h"

KyrVariableController::KyrVariableController(VariableModel *model, QObject *parent)
    : QObject(parent), m_model(model)
{
    m_controller = new VariableController(model, this);
    follow();
}

KyrVariableController::KyrVariableController(VariableController *controller, VariableModel *model, QObject *parent)
    : QObject(parent), m_controller(controller), m_model(model)
{
    follow();
}

void KyrVariableController::follow()
{
    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(ConfigKeys::sortMembersAlphabetically, this, "sortMembersAlphabeticallyChanged()");
    // Applied once directly, so the model starts in the configured order without waiting for a
    // change.
    sortMembersAlphabeticallyChanged();
    connect(m_model, &QAbstractItemModel::modelReset, this, &KyrVariableController::modelChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &KyrVariableController::modelChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &KyrVariableController::modelChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &KyrVariableController::modelChanged);
}

void KyrVariableController::setUi(KyrVariableUi *ui)
{
    m_ui = ui;
    m_controller->setUi(ui);
}

void KyrVariableController::morphFocusMode(int mode)
{
    // Queued, so the request runs after the code that is changing the focus has returned to the
    // event loop.
    Q_UNUSED(mode)
    // The sparklines follow the new group, process or thread.
    QMetaObject::invokeMethod(m_model, &VariableModel::requestSparklines, Qt::QueuedConnection);
}

void KyrVariableController::sortMembersAlphabeticallyChanged()
{
    if (KyrConfig *config = KyrConfig::instance())
        m_model->setSortMembersAlphabetically(config->sortMembersAlphabetically());
}

void KyrVariableController::modelChanged()
{
    // If a reset is followed by three row insertions, the reset queues the log call and the three
    // insertions return here.
    if (m_logKind == 0 || m_logPending)
        return;
    m_logPending = true;
    QMetaObject::invokeMethod(this, &KyrVariableController::logModel, Qt::QueuedConnection);
}

bool KyrVariableController::takeLogTurn()
{
    // Cleared before any early return, in an override of logModel too; a flag left set would keep
    // modelChanged from ever queuing again.
    m_logPending = false;
    return m_logKind != 0;
}

bool KyrVariableController::mayLog()
{
    // An unattended run logs only once it has started its session itself.
    return !OfflineSupport::isOffline() || OfflineSupport::instance()->hasStartedSession();
}

void KyrVariableController::logModel()
{
    if (!takeLogTurn())
        return;
    // Taken in the queued call, so it shows the model after the whole burst of changes. An empty
    // snapshot gives no entry.
    const QVariantMap snapshot = m_model->snapshot();
    if (snapshot.isEmpty() || !mayLog())
        return;
    const LogData event(m_logKind, QVariant(snapshot), ProcessSet());
    OfflineSupport::log(&event);
}

// The wrapped controller is made before this object's base exists, so the parent owns it.
KyrLocalsController::KyrLocalsController(VariableModel *model, QObject *parent)
    : KyrVariableController(new LocalsController(model, parent), model, parent)
{
}

KyrCurrentLineController::KyrCurrentLineController(VariableModel *model, QObject *parent)
    : KyrVariableController(new CurrentLineController(model, parent), model, parent)
{
    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(ConfigKeys::showControlFlowStatementVariables, this,
                               "showControlFlowStatementVariablesChanged()");
}

void KyrCurrentLineController::showControlFlowStatementVariablesChanged()
{
    // The setting affects which variables are asked for, so the model has to request them again.
    model()->refresh();
}
