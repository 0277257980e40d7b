#pragma once

// The right-button menu shared by every variable view: editing, copying and
// display modes. createActions() builds the actions once, in menu order and
// under their identifiers; each enables itself for the view's current item
// and reports that item to a slot here, which does the work or hands it to
// the view's VariableUi. The Evaluate window's entries are in
// evaluatecontextmenu.h, the debugger's in kyrvariablecontextmenu.h.

#include "gui/actionlist.h"
#include "gui/modelaction.h"

#include <QObject>

class QAbstractItemView;
class VariableController;
class VariableModel;
class VariableUi;

// Enabled for a current item that has a value.
class ValueAction : public ModelAction
{
    Q_OBJECT

public:
    ValueAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    bool isEnabledFor(const QModelIndex &index) override;
};

// Enabled for a value without children that is not Python's.
class ScalarValueAction : public ModelAction
{
    Q_OBJECT

public:
    ScalarValueAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    bool isEnabledFor(const QModelIndex &index) override;
};

// Enabled when the model lets the item's cell in the column be edited and
// the item has an editable value.
class EditableItemAction : public ModelAction
{
    Q_OBJECT

public:
    EditableItemAction(QItemSelectionModel *selectionModel, int column, const QString &text, QObject *parent);
    bool isEnabledFor(const QModelIndex &index) override;

private:
    int m_column = 0;
};

// "View As": enabled while its submenu offers an enabled mode.
class ViewAsMenuAction : public ModelAction
{
    Q_OBJECT

public:
    ViewAsMenuAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    bool isEnabledFor(const QModelIndex &index) override;
};

// One display mode; checked when it is the current item's mode (Default
// without a current item).
class ViewAsModeAction : public ScalarValueAction
{
    Q_OBJECT

public:
    ViewAsModeAction(QItemSelectionModel *selectionModel, int mode, const QString &text, QObject *parent);
    int mode() const { return m_mode; }

public slots:
    void onSelectionChanged() override;

private:
    int m_mode = -1;
};

// Show a C, C++ or UPC value as a vector; checked while the item has a
// vector length.
class ViewAsVectorAction : public ValueAction
{
    Q_OBJECT

public:
    using ValueAction::ValueAction;
    bool isEnabledFor(const QModelIndex &index) override;

public slots:
    void onSelectionChanged() override;
    void onDataChanged(const QModelIndex &index);

private:
    void updateChecked(const QModelIndex &index);
};

class VariableContextMenu : public QObject
{
    Q_OBJECT

public:
    VariableContextMenu(VariableUi *ui, VariableController *controller, QAbstractItemView *view, QObject *parent);

    // New actions on every call, children of the view.
    virtual NamedActionList createActions();

    VariableUi *ui() const { return m_ui; }
    VariableController *controller() const { return m_controller; }
    QAbstractItemView *view() const { return m_view; }
    VariableModel *model() const;

public slots:
    void editValue(const QModelIndex &index);
    void editType(const QModelIndex &index);
    void copyExpression(const QModelIndex &index);
    void copyValue(const QModelIndex &index);
    void viewAs(const QModelIndex &index);
    void viewAsVector(const QModelIndex &index);

protected:
    QItemSelectionModel *selectionModel() const;
    QAction *separator();

private:
    void addViewAsMenu(NamedActionList &list);

    VariableUi *m_ui = nullptr;
    VariableController *m_controller = nullptr;
    QAbstractItemView *m_view = nullptr;
};

class LocalsUi;
class CurrentLineUi;

class LocalsContextMenu : public VariableContextMenu
{
    Q_OBJECT

public:
    using VariableContextMenu::VariableContextMenu;
    LocalsUi *localsUi() const;
};

class CurrentLineContextMenu : public VariableContextMenu
{
    Q_OBJECT

public:
    using VariableContextMenu::VariableContextMenu;
    CurrentLineUi *currentLineUi() const;
};
