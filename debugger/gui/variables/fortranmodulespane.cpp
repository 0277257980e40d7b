#include "debugger/gui/variables/fortranmodulespane.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/model/action.h"
#include "debugger/model/vprocess.h"
#include "gui/actoraction.h"
#include "protocol/replies/moduleinforesponse.h"
#include "protocol/replies/modulesresponse.h"
#include "protocol/replies/variable.h"
#include "protocol/replies/variablesresponse.h"

#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString moduleIconKey = QStringLiteral("fortranmodulespane::mod_icon");

// A small box with an "M".
const char *const moduleIconXpm[] = {
    "12 12 3 1",
    "  c None",
    ". c #3a5f8f",
    "x c #ffffff",
    "............",
    ".xxxxxxxxxx.",
    ".x.xxxxxx.x.",
    ".x..xxxx..x.",
    ".x.x.xx.x.x.",
    ".x.xx..xx.x.",
    ".x.xxxxxx.x.",
    ".x.xxxxxx.x.",
    ".x.xxxxxx.x.",
    ".x.xxxxxx.x.",
    ".xxxxxxxxxx.",
    "............",
};

QPixmap moduleIcon()
{
    QPixmap icon;
    if (!QPixmapCache::find(moduleIconKey, &icon)) {
        icon = QPixmap(moduleIconXpm);
        QPixmapCache::insert(moduleIconKey, icon);
    }
    return icon;
}

// "get modules" for a re-scan of some generation.
class ModulesAction : public Action
{
public:
    explicit ModulesAction(KyrMainGUI *gui) : mGui(gui)
    {
        if (FortranModulesPane *pane = gui ? gui->fortranModulesPane() : nullptr) {
            mGeneration = pane->generation();
            mPanePresent = true;
        }
    }

    void handleResponse(Command *command, Response *response) override
    {
        Action::handleResponse(command, response);
        auto *modules = dynamic_cast<ModulesResponse *>(response);
        if (modules && mGui && mPanePresent && modules->supportLevel() != 0)
            mGui->receiveModules(modules->modules(), mGeneration);
    }

private:
    QPointer<KyrMainGUI> mGui;
    int mGeneration = 0;
    bool mPanePresent = false;
};

class ModuleInfoAction : public Action
{
public:
    ModuleInfoAction(KyrMainGUI *gui, const QString &module, int generation)
        : mModule(module), mGeneration(generation), mGui(gui)
    {
    }

    void handleResponse(Command *command, Response *response) override
    {
        Action::handleResponse(command, response);
        auto *info = dynamic_cast<ModuleInfoResponse *>(response);
        if (info && mGui)
            mGui->receiveModuleInfo(mModule, info->procedures(), info->variables(), mGeneration);
    }

private:
    QString mModule;
    int mGeneration = 0;
    QPointer<KyrMainGUI> mGui;
};

// The values of module variables; silent, and dropped with the pane.
class FortranModuleEvaluateAction : public ActorAction
{
public:
    explicit FortranModuleEvaluateAction(FortranModulesPane *pane) : ActorAction(pane, true), mPane(pane) {}

    void handleResponse(Command *command, Response *response) override
    {
        ActorAction::handleResponse(command, response);
        auto *variables = dynamic_cast<VariablesResponse *>(response);
        if (!variables || !mPane)
            return;
        FortranModuleValues values;
        for (const Variable *variable : variables->values()) {
            values.names << variable->name();
            values.values << variable->firstValueText();
        }
        mPane->setValue(values);
    }

private:
    QPointer<FortranModulesPane> mPane;
};

} // namespace

FortranModulesPane::FortranModulesPane(QWidget *parent, KyrMainGUI *gui) : QWidget(parent), m_gui(gui)
{
    setWindowTitle(tr("Fortran Modules"));
    QPixmapCache::insert(moduleIconKey, QPixmap(moduleIconXpm));
    m_tree = new FortranModulesTree(this);
    m_typeLabel = new QLabel(this);
    m_typeLabel->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    layout->addWidget(m_typeLabel);

    connect(m_tree, &FortranModulesTree::addToEvaluate, this, &FortranModulesPane::addToEvaluate);
    connect(m_tree, &FortranModulesTree::viewInMDA, this, &FortranModulesPane::viewInMDA);
    connect(m_tree, &FortranModulesTree::viewInCPC, this, &FortranModulesPane::viewInCPC);
    connect(m_tree, &FortranModulesTree::viewInCTC, this, &FortranModulesPane::viewInCTC);
    connect(m_tree, &FortranModulesTree::launchAssistant, this, &FortranModulesPane::launchAssistant);
    connect(m_tree, &QTreeWidget::itemClicked, this, &FortranModulesPane::itemClicked);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &FortranModulesPane::triggerItemClicked);
}

FortranModulesPane::~FortranModulesPane() = default;

QString FortranModulesPane::typeText() const
{
    return m_typeLabel->text();
}

int FortranModulesPane::moduleCount() const
{
    QTreeWidgetItem *top = m_tree->topLevelItem(0);
    return top ? top->childCount() : 0;
}

void FortranModulesPane::getModules(VProcess *process)
{
    // A process that plays gets no question, and its action would never end.
    if (process && process->isPaused())
        process->getModules(new ModulesAction(m_gui));
}

void FortranModulesPane::populateModules(const QStringList &names, int generation)
{
    if (generation != m_generation)
        return;
    if (m_tree->topLevelItemCount() > 0)
        m_tree->clear();
    auto *top = new QTreeWidgetItem(m_tree, QStringList{tr("Fortran Modules")});
    top->setIcon(0, moduleIcon());
    top->setExpanded(true);
    setType(QString());
    for (const QString &name : names)
        new FortranModule(top, this, name, m_generation);
    top->sortChildren(0, Qt::AscendingOrder);
    m_tree->setRescanAllowed(true);
}

void FortranModulesPane::fillModule(const QString &module, const QStringList &procedures,
                                    const QStringList &variables, int generation)
{
    QTreeWidgetItem *top = m_tree->topLevelItem(0);
    for (int i = 0; top && i < top->childCount(); ++i) {
        auto *item = dynamic_cast<FortranModule *>(top->child(i));
        if (item && item->text(0) == module) {
            item->fill(procedures, variables, generation);
            return;
        }
    }
}

void FortranModulesPane::requestModuleInfo(FortranModule *module)
{
    VProcess *process = VProcess::current();
    if (process && process->isPaused())
        process->getModuleInfo(module->name(), new ModuleInfoAction(m_gui, module->name(), module->generation()));
}

void FortranModulesPane::requestValues(const QStringList &qualifiedNames)
{
    VProcess *process = VProcess::current();
    if (qualifiedNames.isEmpty() || !process)
        return;
    process->getExpressionList(qualifiedNames, new FortranModuleEvaluateAction(this));
}

void FortranModulesPane::setValue(const FortranModuleValues &values)
{
    int index = 0;
    for (int t = 0; t < m_tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem *top = m_tree->topLevelItem(t);
        for (int m = 0; m < top->childCount() && index < values.count(); ++m) {
            if (auto *module = dynamic_cast<FortranModule *>(top->child(m)))
                index = module->applyValues(values, index);
        }
    }
    emit updatedFortranModules();
}

void FortranModulesPane::updateValueWatcher()
{
    QStringList names;
    for (int t = 0; t < m_tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem *top = m_tree->topLevelItem(t);
        for (int m = 0; m < top->childCount(); ++m) {
            auto *module = dynamic_cast<FortranModule *>(top->child(m));
            if (module && module->isExpanded())
                names << module->qualifiedNames();
        }
    }
    requestValues(names);
}

void FortranModulesPane::setType(const QString &type)
{
    m_typeLabel->setText(tr("Type: %0").replace(QLatin1String("%0"), type.isEmpty() ? tr("none selected") : type));
}

void FortranModulesPane::itemClicked(QTreeWidgetItem *item, int)
{
    if (auto *procedure = dynamic_cast<FortranModuleProcedure *>(item)) {
        setType(procedure->type());
        emit moduleFileClicked(procedure->file());
        emit moduleJumpToLine(procedure->line());
    } else if (auto *variable = dynamic_cast<FortranModuleVariable *>(item)) {
        setType(variable->type());
    } else {
        setType(QString());
    }
}

void FortranModulesPane::triggerItemClicked()
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    if (!selected.isEmpty())
        itemClicked(selected.first(), 0);
}

void FortranModulesPane::rescanModules()
{
    ++m_generation;
    m_tree->setRescanAllowed(false);
    m_tree->clear();
    if (VProcess *process = VProcess::current())
        getModules(process);
}

void FortranModulesPane::clear()
{
    m_tree->clear();
}
