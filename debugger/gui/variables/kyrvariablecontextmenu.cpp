/*
 * Builds the right-click menus in layers: the wrapped menu supplies the first action list, and
 * each createActions calls its base and then places its own entries around what it gets back. The
 * action classes override isEnabledFor and run onSelectionChanged again when something other than
 * the selection can change the answer. A triggered entry hands its index to a slot, which reads
 * the expression from the controller's model and passes it to the UI object. The view needs its
 * selection model before createActions runs, because the actions are bound to the one it has at
 * that moment.
 */
#include "debugger/gui/variables/kyrvariablecontextmenu.h"

#include "common/sourcelanguage.h"
#include "config/kyrconfig.h"
#include "debugger/gui/variables/configaction.h"
#include "debugger/gui/variables/evaluatecontextmenu.h"
#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/kyrevaluatecontroller.h"
#include "debugger/gui/variables/kyrvariablecontroller.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/morphable.h"

#include <QAbstractItemView>

namespace {

// Shared by all the separators added here, so this id cannot single out one of them. Entries are
// positioned against the id of a real action instead.
const QString kyrSeparatorId = QStringLiteral("Separator");

// The temporary "disabled" setting wins over both ways of being enabled. Enabled and temporarily
// disabled gives false; not enabled but temporarily enabled gives true; without a configuration
// the answer is false.
bool memoryDebuggingInEffect()
{
    const KyrConfig *config = KyrConfig::instance();
    return config
        && (config->memoryDebuggingEnabled() || config->memoryDebuggingTemporarilyEnabled())
        && !config->memoryDebuggingTemporarilyDisabled();
}

// The separator belongs to the parent passed in, here the view, so it lives as long as the view
// unless it is deleted earlier.
QAction *newKyrSeparator(QObject *parent)
{
    auto *action = new QAction(parent);
    action->setSeparator(true);
    return action;
}

} // namespace

CompareAcrossProcessesAction::CompareAcrossProcessesAction(QItemSelectionModel *selectionModel, const QString &text,
                                                           QObject *parent)
    : ModelAction(selectionModel, text, parent)
{
    // While the base class is being constructed, a virtual call cannot reach this class's
    // isEnabledFor. The state is therefore worked out again here, where the override is in force.
    onSelectionChanged();
}

bool CompareAcrossProcessesAction::isEnabledFor(const QModelIndex &index)
{
    // Both process tests are needed: a session of several processes that has been put in
    // single-process mode still leaves the entry disabled.
    return ModelAction::isEnabledFor(index) && !Morphable::isSingleProcessMode() && Morphable::isMultiProcess();
}

MemoryDebuggingAction::MemoryDebuggingAction(QItemSelectionModel *selectionModel, const QString &text,
                                             QObject *parent)
    : ValueAction(selectionModel, text, parent)
{
    // The slot is named in a string, which the compiler does not check. Renaming onOptionChanged
    // or changing its parameters means changing this text too.
    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(ConfigKeys::memoryDebuggingTemporary, this, "onOptionChanged()");
    // Runs even without a configuration; memoryDebuggingInEffect is then false, so isEnabledFor
    // refuses every index.
    onOptionChanged();
}

bool MemoryDebuggingAction::isEnabledFor(const QModelIndex &index)
{
    // The configuration is read on each call and not cached, so onOptionChanged has nothing to
    // store and only needs to have the test made again.
    return ValueAction::isEnabledFor(index) && memoryDebuggingInEffect();
}

void MemoryDebuggingAction::onOptionChanged()
{
    onSelectionChanged();
}

ViewArrayAction::ViewArrayAction(QItemSelectionModel *selectionModel, VariableModel *model, const QString &text,
                                 QObject *parent)
    : ValueAction(selectionModel, text, parent)
{
    // A refresh can give the selected row another value or language while the selection stays the
    // same, so following the selection alone would leave the entry in an outdated state.
    connect(model, &VariableModel::modelRefreshed, this, &ViewArrayAction::modelRefreshed);
    onSelectionChanged();
}

bool ViewArrayAction::isEnabledFor(const QModelIndex &index)
{
    if (!ValueAction::isEnabledFor(index))
        return false;
    // The cast gives null for an invalid index, which has no model, and for an index of some other
    // model class. Both leave the entry disabled.
    const auto *model = qobject_cast<const VariableModel *>(index.model());
    return model && model->item(index).language() != LanguagePython;
}

void ViewArrayAction::modelRefreshed()
{
    onSelectionChanged();
}

KyrVariableContextMenu::KyrVariableContextMenu(VariableContextMenu *menu, KyrVariableUi *ui,
                                               KyrVariableController *controller, QObject *parent)
    : QObject(parent), m_menu(menu), m_ui(ui), m_controller(controller)
{
}

QAbstractItemView *KyrVariableContextMenu::view() const
{
    return m_menu->view();
}

// The index must belong to the controller's model, since the item is looked up there. The mode
// goes unchanged to VariableItem::expression and selects the form of the text: viewArray asks for
// 7, the other slots for 5, and the two are not interchangeable.
QString KyrVariableContextMenu::expressionOf(const QModelIndex &index, int mode) const
{
    return m_controller->model()->item(index).expression(mode);
}

// The finished order is AddWatchpoint, separator, the wrapped menu's entries, ViewArray,
// CompareAcrossProcesses, CompareAcrossThreads, ViewPointerDetails, FindVariableInFiles,
// separator, SortMembersAlphabetically. Each call makes new actions owned by the view and points
// m_sortAction at the newest sort entry.
NamedActionList KyrVariableContextMenu::createActions()
{
    NamedActionList list = m_menu->createActions();
    QAbstractItemView *parentView = view();
    QItemSelectionModel *selection = parentView->selectionModel();

    // Prepending reverses the order of the calls: the separator goes in first so that the
    // watchpoint entry, prepended after it, ends up above it.
    list.prepend(kyrSeparatorId, newKyrSeparator(parentView));
    auto *watch = new ModelAction(selection, tr("Add &Watchpoint"), parentView);
    // The signal is taken from ModelAction because that one carries the index the slot needs.
    connect(watch, &ModelAction::triggered, this, &KyrVariableContextMenu::addWatchpoint);
    list.prepend(QStringLiteral("AddWatchpoint"), watch);

    auto *array = new ViewArrayAction(selection, m_controller->model(), tr("View A&rray"), parentView);
    connect(array, &ModelAction::triggered, this, &KyrVariableContextMenu::viewArray);
    list.append(QStringLiteral("ViewArray"), array);

    auto *processes = new CompareAcrossProcessesAction(selection, tr("Compare Across &Processes"), parentView);
    connect(processes, &ModelAction::triggered, this, &KyrVariableContextMenu::compareAcrossProcesses);
    list.append(QStringLiteral("CompareAcrossProcesses"), processes);

    // A plain ModelAction is enough here, as comparing threads does not depend on the number of
    // processes.
    auto *threads = new ModelAction(selection, tr("Compare Across &Threads"), parentView);
    connect(threads, &ModelAction::triggered, this, &KyrVariableContextMenu::compareAcrossThreads);
    list.append(QStringLiteral("CompareAcrossThreads"), threads);

    auto *pointer = new MemoryDebuggingAction(selection, tr("View Pointer &Details"), parentView);
    connect(pointer, &ModelAction::triggered, this, &KyrVariableContextMenu::viewPointerDetails);
    list.append(QStringLiteral("ViewPointerDetails"), pointer);

    auto *find = new ModelAction(selection, tr("&Find Variable in Files"), parentView);
    connect(find, &ModelAction::triggered, this, &KyrVariableContextMenu::findVariableInFiles);
    list.append(QStringLiteral("FindVariableInFiles"), find);

    list.append(kyrSeparatorId, newKyrSeparator(parentView));
    // The two functions look the configuration up each time instead of keeping a pointer. Without
    // one the entry reads as off and switching it changes nothing. Switching only writes the
    // setting; KyrVariableController follows the same key and passes the new order to the model.
    m_sortAction = new ConfigAction(
        tr("Sort &Members Alphabetically"), ConfigKeys::sortMembersAlphabetically,
        [] { return KyrConfig::instance() && KyrConfig::instance()->sortMembersAlphabetically(); },
        [](bool on) {
            if (KyrConfig *config = KyrConfig::instance())
                config->setSortMembersAlphabetically(on);
        },
        parentView);
    list.append(QStringLiteral("SortMembersAlphabetically"), m_sortAction);
    return list;
}

void KyrVariableContextMenu::addWatchpoint(const QModelIndex &index)
{
    m_ui->addWatchpoint(expressionOf(index, 5));
}

void KyrVariableContextMenu::viewArray(const QModelIndex &index)
{
    // The index goes along with the expression because the UI checks the item's language override
    // before it lets the array viewer open.
    m_ui->viewArray(index, expressionOf(index, 7));
}

void KyrVariableContextMenu::compareAcrossProcesses(const QModelIndex &index)
{
    m_ui->compareAcrossProcesses(expressionOf(index, 5));
}

void KyrVariableContextMenu::compareAcrossThreads(const QModelIndex &index)
{
    m_ui->compareAcrossThreads(expressionOf(index, 5));
}

void KyrVariableContextMenu::viewPointerDetails(const QModelIndex &index)
{
    m_ui->viewPointerDetails(expressionOf(index, 5));
}

void KyrVariableContextMenu::findVariableInFiles(const QModelIndex &index)
{
    m_ui->findVariableInFiles(expressionOf(index, 5));
}

KyrCurrentLineLocalsContextMenu::KyrCurrentLineLocalsContextMenu(VariableContextMenu *menu,
                                                                 KyrCurrentLineLocalsUi *ui,
                                                                 KyrVariableController *controller,
                                                                 QObject *parent)
    : KyrVariableContextMenu(menu, ui, controller, parent), m_localsUi(ui)
{
}

// The new entry is prepended last, so the menu begins AddToEvaluations, AddWatchpoint, separator.
NamedActionList KyrCurrentLineLocalsContextMenu::createActions()
{
    NamedActionList list = KyrVariableContextMenu::createActions();
    auto *add = new ModelAction(view()->selectionModel(), tr("&Add to Evaluations"), view());
    connect(add, &ModelAction::triggered, this, &KyrCurrentLineLocalsContextMenu::addToEvaluations);
    list.prepend(QStringLiteral("AddToEvaluations"), add);
    return list;
}

void KyrCurrentLineLocalsContextMenu::addToEvaluations(const QModelIndex &index)
{
    m_localsUi->addToEvaluations(expressionOf(index, 5));
}

// The wrapped menu is created while the base class arguments are evaluated, before this object is
// a QObject. That is why it gets the parent as its owner and not this object.
KyrLocalsContextMenu::KyrLocalsContextMenu(KyrCurrentLineLocalsUi *ui, KyrVariableController *controller,
                                           QAbstractItemView *view, QObject *parent)
    : KyrCurrentLineLocalsContextMenu(new LocalsContextMenu(ui, controller->controller(), view, parent), ui,
                                      controller, parent)
{
}

const QString KyrCurrentLineContextMenu::controlFlowVariablesId =
    QStringLiteral("show variables from control flow statements");

KyrCurrentLineContextMenu::KyrCurrentLineContextMenu(KyrCurrentLineLocalsUi *ui, KyrVariableController *controller,
                                                     QAbstractItemView *view, QObject *parent)
    : KyrCurrentLineLocalsContextMenu(new CurrentLineContextMenu(ui, controller->controller(), view, parent), ui,
                                      controller, parent)
{
}

// Appended after the base has finished, so this entry comes below the sort entry. Switching it
// writes the setting, and KyrCurrentLineController answers the change of that key by refreshing
// the model.
NamedActionList KyrCurrentLineContextMenu::createActions()
{
    NamedActionList list = KyrCurrentLineLocalsContextMenu::createActions();
    auto *controlFlow = new ConfigAction(
        tr("&Show variables from control statements"), ConfigKeys::showControlFlowStatementVariables,
        [] { return KyrConfig::instance() && KyrConfig::instance()->showControlFlowStatementVariables(); },
        [](bool on) {
            if (KyrConfig *config = KyrConfig::instance())
                config->setShowControlFlowStatementVariables(on);
        },
        view());
    list.append(controlFlowVariablesId, controlFlow);
    return list;
}

// The wrapped menu gets the controller's evaluateController(), where the Locals and Current Line
// menus use controller().
KyrEvaluateContextMenu::KyrEvaluateContextMenu(KyrEvaluateUi *ui, KyrEvaluateController *controller,
                                               QAbstractItemView *view, QObject *parent)
    : KyrVariableContextMenu(new EvaluateContextMenu(ui, controller->evaluateController(), view, parent), ui,
                             controller, parent),
      m_evaluateUi(ui)
{
}

// Each insertion goes directly in front of the sort entry, so the entries appear in the order of
// the calls: separator, LoadEvaluations, SaveEvaluations, separator, SortMembersAlphabetically.
// The sort id must stay the same text the base class uses.
NamedActionList KyrEvaluateContextMenu::createActions()
{
    NamedActionList list = KyrVariableContextMenu::createActions();
    const QString sortId = QStringLiteral("SortMembersAlphabetically");
    // Load and save concern the whole list of expressions, so they are plain actions that do not
    // depend on a selection and connect straight to the UI, with no index to translate.
    auto *load = new QAction(tr("L&oad Evaluations..."), view());
    connect(load, &QAction::triggered, m_evaluateUi, &KyrEvaluateUi::loadEvaluations);
    list.insertBefore(sortId, QStringLiteral("LoadEvaluations"), load);
    auto *save = new QAction(tr("&Save Evaluations..."), view());
    connect(save, &QAction::triggered, m_evaluateUi, &KyrEvaluateUi::saveEvaluations);
    list.insertBefore(sortId, QStringLiteral("SaveEvaluations"), save);
    list.insertBefore(sortId, kyrSeparatorId, newKyrSeparator(view()));
    return list;
}
