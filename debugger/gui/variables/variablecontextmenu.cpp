/*
 * Decides which menu entries suit the current item and carries out the chosen one. An action's
 * isEnabledFor() looks up the VariableItem behind the index, and its triggered() signal brings
 * that index to a slot of VariableContextMenu. Edits and the vector display go on to the
 * VariableUi, copies to the clipboard and display modes to the model. The view must have its model
 * before createActions() runs, because the actions are tied to the selection model and the model
 * of that moment.
 */
#include "debugger/gui/variables/variablecontextmenu.h"

#include "common/sourcelanguage.h"
#include "debugger/gui/variables/variablecontroller.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableui.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace {

// An invalid index has no model, so it gives a default item, as does an index of another kind of
// model.
VariableItem contextItemOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const VariableModel *>(index.model());
    return model ? model->item(index) : VariableItem();
}

} // namespace

// A virtual call from the ModelAction constructor cannot reach this class's isEnabledFor(), so the
// starting state is worked out here.
ValueAction::ValueAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent)
    : ModelAction(selectionModel, text, parent)
{
    onSelectionChanged();
}

bool ValueAction::isEnabledFor(const QModelIndex &index)
{
    return index.isValid() && ModelAction::isEnabledFor(index) && contextItemOf(index).hasValue();
}

ScalarValueAction::ScalarValueAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent)
    : ModelAction(selectionModel, text, parent)
{
    onSelectionChanged();
}

// A structure or array with children has no single value to show in another format, hence the test
// for a leaf.
bool ScalarValueAction::isEnabledFor(const QModelIndex &index)
{
    if (!index.isValid() || !ModelAction::isEnabledFor(index))
        return false;
    const VariableItem item = contextItemOf(index);
    return item.isLeaf() && item.language() != LanguagePython;
}

// m_column is set before the body runs, as isEnabledFor() needs it for the starting state.
EditableItemAction::EditableItemAction(QItemSelectionModel *selectionModel, int column, const QString &text,
                                       QObject *parent)
    : ModelAction(selectionModel, text, parent), m_column(column)
{
    onSelectionChanged();
}

bool EditableItemAction::isEnabledFor(const QModelIndex &index)
{
    if (!index.isValid() || !ModelAction::isEnabledFor(index))
        return false;
    // The current index may lie in any column, while the flags asked for are those of the edited
    // cell: with m_column 1, an index at row 4, column 0 leads to the cell at row 4, column 1.
    const QModelIndex cell = index.sibling(index.row(), m_column);
    if (!(index.model()->flags(cell) & Qt::ItemIsEditable))
        return false;
    const VariableItem item = contextItemOf(index);
    return item.hasValue() && item.isValueEditable();
}

// No starting state is worked out here: the submenu is attached later, and without one
// isEnabledFor() returns false.
ViewAsMenuAction::ViewAsMenuAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent)
    : ModelAction(selectionModel, text, parent)
{
}

bool ViewAsMenuAction::isEnabledFor(const QModelIndex &index)
{
    if (!ModelAction::isEnabledFor(index) || !menu())
        return false;
    const QList<QAction *> actions = menu()->actions();
    return std::any_of(actions.cbegin(), actions.cend(),
                       [](const QAction *action) { return !action->isSeparator() && action->isEnabled(); });
}

// The base constructor has run before m_mode is set and cannot reach this class's
// onSelectionChanged(), so the call is made again here. setCheckable() comes first because only a
// checkable action shows a mark.
ViewAsModeAction::ViewAsModeAction(QItemSelectionModel *selectionModel, int mode, const QString &text,
                                   QObject *parent)
    : ScalarValueAction(selectionModel, text, parent), m_mode(mode)
{
    setCheckable(true);
    onSelectionChanged();
}

// Each mode sets its own mark: for an item with view mode 2, Binary becomes checked and the others
// unchecked. Mode -1 stands for Default and is also the one marked when there is no current item.
void ViewAsModeAction::onSelectionChanged()
{
    ModelAction::onSelectionChanged();
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    if (current.isValid())
        setChecked(contextItemOf(current).viewMode() == m_mode);
    else
        setChecked(m_mode == -1);
}

bool ViewAsVectorAction::isEnabledFor(const QModelIndex &index)
{
    if (!ValueAction::isEnabledFor(index))
        return false;
    const int language = contextItemOf(index).language();
    return language == LanguageC || language == LanguageCxx || language == LanguageUpc;
}

void ViewAsVectorAction::onSelectionChanged()
{
    ModelAction::onSelectionChanged();
    if (selectionModel())
        updateChecked(selectionModel()->currentIndex());
}

// The vector length can change while the selection stays, so the mark also follows the model. Row
// and parent are compared but not the column, since a change in another cell of the current row
// counts too.
void ViewAsVectorAction::onDataChanged(const QModelIndex &index)
{
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    if (index.isValid() && current.isValid() && index.row() == current.row() && index.parent() == current.parent())
        updateChecked(current);
}

// Without a valid index the mark stays as it was.
void ViewAsVectorAction::updateChecked(const QModelIndex &index)
{
    if (index.isValid())
        setChecked(contextItemOf(index).vector() > 0);
}

VariableContextMenu::VariableContextMenu(VariableUi *ui, VariableController *controller, QAbstractItemView *view,
                                         QObject *parent)
    : QObject(parent), m_ui(ui), m_controller(controller), m_view(view)
{
}

// Null without a controller, so the copy and display-mode slots need a menu that was built with
// one.
VariableModel *VariableContextMenu::model() const
{
    return m_controller ? m_controller->model() : nullptr;
}

QItemSelectionModel *VariableContextMenu::selectionModel() const
{
    return m_view->selectionModel();
}

QAction *VariableContextMenu::separator()
{
    auto *action = new QAction(m_view);
    action->setSeparator(true);
    return action;
}

// The identifiers let callers find an action again, as the Current Line view does for its control
// flow entry. Both copy entries are plain ModelActions and do not ask whether the item has a
// value.
NamedActionList VariableContextMenu::createActions()
{
    NamedActionList list;
    auto *editValue = new EditableItemAction(selectionModel(), 1, tr("Edit Va&lue..."), m_view);
    connect(editValue, &ModelAction::triggered, this, &VariableContextMenu::editValue);
    list.append(QStringLiteral("EditValue"), editValue);

    auto *editType = new ModelAction(selectionModel(), tr("&Edit Type / Language..."), m_view);
    connect(editType, &ModelAction::triggered, this, &VariableContextMenu::editType);
    list.append(QStringLiteral("EditType"), editType);

    auto *copyExpression = new ModelAction(selectionModel(), tr("Copy Expressio&n"), m_view);
    connect(copyExpression, &ModelAction::triggered, this, &VariableContextMenu::copyExpression);
    list.append(QStringLiteral("CopyExpression"), copyExpression);

    auto *copyValue = new ModelAction(selectionModel(), tr("Cop&y Value"), m_view);
    connect(copyValue, &ModelAction::triggered, this, &VariableContextMenu::copyValue);
    list.append(QStringLiteral("CopyValue"), copyValue);

    addViewAsMenu(list);
    return list;
}

void VariableContextMenu::addViewAsMenu(NamedActionList &list)
{
    auto *submenu = new QMenu(m_view);
    auto *group = new QActionGroup(m_view);
    group->setExclusive(true);

    auto *vector = new ViewAsVectorAction(selectionModel(), tr("&Vector (C/C++ only)"), m_view);
    vector->setCheckable(true);
    // The vector action is the context of the connection, which therefore ends when the action is
    // deleted.
    connect(m_view->model(), &QAbstractItemModel::dataChanged, vector,
            [vector](const QModelIndex &first) { vector->onDataChanged(first); });
    connect(vector, &ModelAction::triggered, this, &VariableContextMenu::viewAsVector);
    // The vector action stays out of the exclusive group, so it can be checked together with a
    // display mode.
    submenu->addAction(vector);
    submenu->addSeparator();

    // QT_TR_NOOP only marks the texts for translation; tr() translates them when the actions are
    // made.
    const struct
    {
        const char *text;
        int mode;
    } modes[] = {{QT_TR_NOOP("&Default"), -1}, {QT_TR_NOOP("&Integer"), 0},      {QT_TR_NOOP("&Hexadecimal"), 1},
                 {QT_TR_NOOP("&Binary"), 2},   {QT_TR_NOOP("&Octal"), 3},        {QT_TR_NOOP("&Floating Point"), 4},
                 {QT_TR_NOOP("&Raw"), 5},      {QT_TR_NOOP("&Address"), 6}};
    for (const auto &entry : modes) {
        auto *action = new ViewAsModeAction(selectionModel(), entry.mode, tr(entry.text), m_view);
        group->addAction(action);
        connect(action, &ModelAction::triggered, this, &VariableContextMenu::viewAs);
        submenu->addAction(action);
    }

    // Made after the modes: a selection change reaches it last, when the
    // modes already know whether they are enabled.
    auto *viewAs = new ViewAsMenuAction(selectionModel(), tr("&View As"), m_view);
    submenu->setEnabled(false);
    viewAs->setMenu(submenu);
    list.append(QStringLiteral("ViewAs"), viewAs);
}

void VariableContextMenu::editValue(const QModelIndex &index)
{
    if (m_ui)
        m_ui->editValue(index);
}

void VariableContextMenu::editType(const QModelIndex &index)
{
    if (m_ui)
        m_ui->editType(index);
}

void VariableContextMenu::viewAsVector(const QModelIndex &index)
{
    if (m_ui)
        m_ui->viewAsVector(index);
}

void VariableContextMenu::copyExpression(const QModelIndex &index)
{
    QApplication::clipboard()->setText(model()->item(index).expression(5));
}

void VariableContextMenu::copyValue(const QModelIndex &index)
{
    QApplication::clipboard()->setText(model()->item(index).valueText());
}

// One slot serves all display modes and learns from sender() which was chosen: Octal leads to
// setViewMode(index, 3). Outside a signal there is no such sender and nothing happens. The
// registers view is recognised by its class name, which spares this shared code its header.
void VariableContextMenu::viewAs(const QModelIndex &index)
{
    const auto *action = qobject_cast<const ViewAsModeAction *>(sender());
    if (!action)
        return;
    model()->setViewMode(index, action->mode());
    // A register shown raw comes back whole only from a new refresh.
    if (action->mode() == -1 && m_view->inherits("KyrRegistersView"))
        model()->refresh();
}

// Null when the menu has no UI object or one of another kind; currentLineUi() works the same way.
LocalsUi *LocalsContextMenu::localsUi() const
{
    return dynamic_cast<LocalsUi *>(ui());
}

CurrentLineUi *CurrentLineContextMenu::currentLineUi() const
{
    return dynamic_cast<CurrentLineUi *>(ui());
}
