#include "debugger/gui/variables/fortranmodulestree.h"

#include "debugger/gui/variables/fortranmodulespane.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>

namespace {

const QString scope = QStringLiteral("::");

// "mod::" at the start of a name, compared without regard to case.
bool hasModulePrefix(const QString &name, const QString &module)
{
    return name.startsWith(module + scope, Qt::CaseInsensitive);
}

} // namespace

RescanControl::~RescanControl() = default;

bool RescanControl::canRescan() const
{
    if (!m_rescanAllowed)
        return false;
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    return process && !process->isRunning();
}

FortranModuleProcedure::FortranModuleProcedure(QTreeWidgetItem *group, const QString &type, const QString &name,
                                               const QString &file, int line)
    : QTreeWidgetItem(group, QStringList{name}), m_type(type), m_name(name), m_file(file), m_line(line)
{
}

FortranModuleVariable::FortranModuleVariable(QTreeWidgetItem *group, const QString &type, const QString &name,
                                             const QString &second, const QString &qualifiedName)
    : QTreeWidgetItem(group, QStringList{name, QCoreApplication::translate("FortranModulesPane", "unknown")})
    , m_type(type)
    , m_name(name)
    , m_second(second)
    , m_qualifiedName(qualifiedName)
{
}

FortranModule::FortranModule(QTreeWidgetItem *top, FortranModulesPane *pane, const QString &name, int generation)
    : QTreeWidgetItem(top, QStringList{name}), m_pane(pane), m_generation(generation)
{
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    m_procedures = new QTreeWidgetItem(this, QStringList{QCoreApplication::translate("FortranModulesPane", "Procedures")});
    m_variables = new QTreeWidgetItem(this, QStringList{QCoreApplication::translate("FortranModulesPane", "Variables")});
}

bool FortranModule::parseModuleProcedure(const QString &entry)
{
    static const QRegularExpression pattern(QStringLiteral("^([^; ]+) ([^;]+);(.+);(\\d+);$"));
    const QRegularExpressionMatch match = pattern.match(entry);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const int line = match.captured(4).toInt(&ok);
    if (!ok)
        return false;
    QString name = match.captured(2);
    if (hasModulePrefix(name, this->name()))
        name = name.mid(this->name().size() + scope.size());
    new FortranModuleProcedure(m_procedures, match.captured(1) + QStringLiteral(" ()"), name, match.captured(3), line);
    return true;
}

bool FortranModule::parseModuleVariable(const QString &entry)
{
    const QStringList fields = entry.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (fields.size() < 3)
        return false;
    QStringList words = fields.at(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    QString name = words.takeLast();
    QString type = words.join(QLatin1Char(' '));
    const int bracket = name.indexOf(QRegularExpression(QStringLiteral("[()]")));
    if (bracket >= 0) {
        type += name.mid(bracket);
        name.truncate(bracket);
    }
    QString qualified = name;
    if (hasModulePrefix(name, this->name()))
        name = name.mid(this->name().size() + scope.size());
    else if (!name.contains(scope))
        qualified = this->name() + scope + name;
    new FortranModuleVariable(m_variables, type, name, fields.at(1), qualified);
    return true;
}

void FortranModule::fill(const QStringList &procedures, const QStringList &variables, int generation)
{
    if (generation != m_generation)
        return;
    if (!procedures.isEmpty()) {
        m_procedures->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        for (const QString &entry : procedures)
            parseModuleProcedure(entry);
        m_procedures->setExpanded(true);
    }
    if (!variables.isEmpty()) {
        m_variables->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        for (const QString &entry : variables)
            parseModuleVariable(entry);
        m_variables->setExpanded(true);
    }
    m_procedures->sortChildren(0, Qt::AscendingOrder);
    m_variables->sortChildren(0, Qt::AscendingOrder);
    if (m_pane)
        m_pane->requestValues(qualifiedNames());
}

QStringList FortranModule::qualifiedNames() const
{
    QStringList names;
    for (int i = 0; i < m_variables->childCount(); ++i) {
        if (auto *variable = dynamic_cast<FortranModuleVariable *>(m_variables->child(i)))
            names << variable->qualifiedName();
    }
    return names;
}

bool FortranModule::align(const FortranModuleValues &values, int &index) const
{
    while (index < values.count() && values.names.at(index).split(scope).size() != 2)
        ++index;
    return index < values.count()
        && values.names.at(index).split(scope).first().compare(name(), Qt::CaseInsensitive) == 0;
}

int FortranModule::applyValues(const FortranModuleValues &values, int index)
{
    if (!align(values, index))
        return index;
    for (int i = 0; i < m_variables->childCount() && index < values.count(); ++i) {
        auto *variable = dynamic_cast<FortranModuleVariable *>(m_variables->child(i));
        if (!variable || variable->qualifiedName() != values.names.at(index))
            continue;
        variable->setValue(values.values.value(index));
        ++index;
        if (!align(values, index))
            return index;
    }
    return index;
}

FortranModulesTree::FortranModulesTree(QWidget *pane) : QTreeWidget(pane), m_pane(pane)
{
    m_contextMenu = new QMenu(this);
    setHeaderLabels({tr("Name"), tr("Value")});
    header()->setSectionsClickable(false);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->resizeSection(0, 150);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setIndentation(15);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &FortranModulesTree::displayContextMenu);
    connect(this, &QTreeWidget::itemExpanded, this, &FortranModulesTree::onItemExpanded);
}

QMenu *FortranModulesTree::prepareContextMenu(const QPoint &point)
{
    QTreeWidgetItem *item = itemAt(point);
    auto *variable = dynamic_cast<FortranModuleVariable *>(item);
    m_contextExpression = variable ? variable->qualifiedName() : QString();
    m_contextMenu->clear();
    auto add = [this](const QString &text, bool enabled, void (FortranModulesTree::*slot)()) {
        QAction *entry = m_contextMenu->addAction(text, this, slot);
        entry->setShortcut(QKeySequence());
        entry->setEnabled(enabled);
    };
    add(tr("Add to Evaluations"), variable, &FortranModulesTree::addVarToEvaluate);
    add(tr("View &Array"), variable, &FortranModulesTree::viewVarInMDA);
    if (!Morphable::isSingleProcessMode())
        add(tr("Compare Across &Processes"), variable && Morphable::isMultiProcess(), &FortranModulesTree::viewVarInCPC);
    add(tr("Compare Across &Threads"), variable, &FortranModulesTree::viewVarInCTC);
    QAction *rescan = m_contextMenu->addAction(tr("Re-scan Fortran Modules"), this, [this] {
        if (auto *pane = qobject_cast<FortranModulesPane *>(m_pane))
            pane->rescanModules();
    });
    rescan->setShortcut(QKeySequence());
    rescan->setEnabled(canRescan());
    return m_contextMenu;
}

void FortranModulesTree::displayContextMenu(const QPoint &point)
{
    prepareContextMenu(point)->exec(viewport()->mapToGlobal(point));
}

void FortranModulesTree::addVarToEvaluate()
{
    emit addToEvaluate(m_contextExpression);
}

void FortranModulesTree::viewVarInMDA()
{
    emit viewInMDA(m_contextExpression);
}

void FortranModulesTree::viewVarInCPC()
{
    emit viewInCPC(m_contextExpression);
}

void FortranModulesTree::viewVarInCTC()
{
    emit viewInCTC(m_contextExpression);
}

void FortranModulesTree::onItemExpanded(QTreeWidgetItem *item)
{
    auto *module = dynamic_cast<FortranModule *>(item);
    if (!module || module->isInfoRequested())
        return;
    if (auto *pane = qobject_cast<FortranModulesPane *>(m_pane))
        pane->requestModuleInfo(module);
    module->setInfoRequested();
}
