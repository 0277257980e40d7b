#include "debugger/gui/kyrwindowsessionviews.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessdetails.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/processes/threaddockwindow.h"

#include <QMetaMethod>

namespace {

// The docks grow their operations over time: a dock that lacks one is
// left alone.
QMetaMethod methodOf(const QObject *object, const char *signature)
{
    if (!object)
        return QMetaMethod();
    const QByteArray normalised = QMetaObject::normalizedSignature(signature);
    return object->metaObject()->method(object->metaObject()->indexOfMethod(normalised.constData()));
}

bool callIfPresent(QObject *object, const char *signature)
{
    const QMetaMethod method = methodOf(object, signature);
    return method.isValid() && method.invoke(object, Qt::DirectConnection);
}

template <typename T>
bool callIfPresent(QObject *object, const char *signature, const char *type, const T &value)
{
    const QMetaMethod method = methodOf(object, signature);
    return method.isValid() && method.invoke(object, Qt::DirectConnection, QGenericArgument(type, &value));
}

} // namespace

KyrProcessGroupWidget *KyrWindowSessionViews::groupRows() const
{
    KyrGroupDockWindow *dock = m_gui->groupDockWindow();
    return dock ? dock->processGroupWidget() : nullptr;
}

QString KyrWindowSessionViews::groupRowName(int row) const
{
    KyrProcessGroupWidget *bar = groupRows();
    if (!bar)
        return KyrSessionViews::groupRowName(row);
    const PListRow *found = bar->getRow(row);
    return found ? found->getName() : QString();
}

bool KyrWindowSessionViews::hasGroupRow(const QString &name) const
{
    KyrProcessGroupWidget *bar = groupRows();
    return bar ? bar->findRow(name) != nullptr : KyrSessionViews::hasGroupRow(name);
}

void KyrWindowSessionViews::addGroup(const QString &name, bool readOnly, bool autoAdded)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addGroup(name, readOnly, autoAdded);
    else
        KyrSessionViews::addGroup(name, readOnly, autoAdded);
}

void KyrWindowSessionViews::addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addGroup(name, ranks, autoAdded);
    else
        KyrSessionViews::addGroupWithProcesses(name, ranks, autoAdded);
}

void KyrWindowSessionViews::addProcesses(const QString &name, const ProcessRankSet &ranks)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addProcessesToGroup(name, ranks);
    else
        KyrSessionViews::addProcesses(name, ranks);
}

void KyrWindowSessionViews::fillProcessDetails()
{
    if (KyrProcessDetails *details = m_gui->processDetails())
        details->fill();
}

bool KyrWindowSessionViews::hasParallelStackView() const
{
    return m_gui->parallelStackView() != nullptr;
}

OfflineLog *KyrWindowSessionViews::logbookView() const
{
    return m_gui->logbookView();
}

// --- stops, markers, sampler, lifecycle ---

QObject *KyrWindowSessionViews::groupBar() const
{
    KyrGroupDockWindow *dock = m_gui->groupDockWindow();
    return dock ? dock->processGroupWidget() : nullptr;
}

bool KyrWindowSessionViews::loadGroups(const QString &text)
{
    bool loaded = false;
    const QMetaMethod method = methodOf(groupBar(), "loadFromString(QString)");
    if (method.isValid() && method.returnType() == QMetaType::Bool)
        method.invoke(groupBar(), Qt::DirectConnection, Q_RETURN_ARG(bool, loaded), Q_ARG(QString, text));
    return loaded;
}

void KyrWindowSessionViews::updateGroupBar()
{
    callIfPresent(groupBar(), "doUpdate()");
}

bool KyrWindowSessionViews::ranksChanged() const
{
    bool changed = false;
    const QMetaMethod method = methodOf(groupBar(), "isRanksChanged()");
    if (method.isValid())
        method.invoke(groupBar(), Qt::DirectConnection, Q_RETURN_ARG(bool, changed));
    return changed;
}

void KyrWindowSessionViews::setRanksChanged(bool changed, const QString &expression)
{
    const QMetaMethod method = methodOf(groupBar(), "setRanksChanged(bool,QString)");
    if (method.isValid())
        method.invoke(groupBar(), Qt::DirectConnection, Q_ARG(bool, changed), Q_ARG(QString, expression));
}

QString KyrWindowSessionViews::manualRanksExpression() const
{
    QString expression;
    const QMetaMethod method = methodOf(groupBar(), "manualRanksExpression()");
    if (method.isValid())
        method.invoke(groupBar(), Qt::DirectConnection, Q_RETURN_ARG(QString, expression));
    return expression;
}

void KyrWindowSessionViews::remapGroupRanks(const QMap<int, int> &oldToNew)
{
    KyrSessionViews::remapGroupRanks(oldToNew);
    callIfPresent(groupBar(), "remapRanks(QMap<int,int>)", "QMap<int,int>", oldToNew);
}

void KyrWindowSessionViews::setControlsEnabled(bool enabled)
{
    if (KyrGroupDockWindow *dock = m_gui->groupDockWindow())
        dock->setControlsEnabled(enabled);
}

void KyrWindowSessionViews::scheduleDockRefresh()
{
    if (KyrGroupDockWindow *dock = m_gui->groupDockWindow())
        dock->scheduleRefresh();
}

void KyrWindowSessionViews::dockAddedAll()
{
    if (KyrGroupDockWindow *dock = m_gui->groupDockWindow())
        dock->addedAll();
}

void KyrWindowSessionViews::resetDock()
{
    if (KyrGroupDockWindow *dock = m_gui->groupDockWindow())
        dock->reset();
}

void KyrWindowSessionViews::resetThreadDock()
{
    if (ThreadDockWindow *dock = m_gui->threadDock())
        dock->reset();
}

void KyrWindowSessionViews::stacksStopped(const ProcessRankSet &ranks)
{
    if (KyrParallelStackView *view = m_gui->parallelStackView())
        view->processesJustStopped(ranks);
}

PSVModelItem *KyrWindowSessionViews::stackTreeRoot() const
{
    KyrParallelStackView *view = m_gui->parallelStackView();
    return view ? view->rootItem() : nullptr;
}

void KyrWindowSessionViews::clearStacks()
{
    if (KyrParallelStackView *view = m_gui->parallelStackView())
        view->clearStacks();
}
