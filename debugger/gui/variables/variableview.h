#pragma once

// The tree every variable view derives from: whole rows selected, items
// dragged out, a double-click that opens the value or expression dialog
// instead of an inline editor, refreshes put off while the view is hidden,
// the expanded items and scroll position kept across model refreshes, and a
// first header section that toggles alphabetical member sorting.

#include <QTreeView>

class OpenMemory;
class QAction;
class VariableModel;
class VariableUi;

class VariableView : public QTreeView
{
    Q_OBJECT

public:
    explicit VariableView(QWidget *parent);
    ~VariableView() override;

    void setModel(QAbstractItemModel *model) override;
    VariableModel *variableModel() const;

    // The action a click on the first header section toggles (the menu's
    // ConfigAction for member sorting).
    void setSortAction(QAction *action);
    QAction *sortAction() const { return m_sortAction; }

    // -1 stands for six tenths of the view's width.
    void setNameColumnWidth(int width);
    int nameColumnWidth() const;
    // Column 0's text in the current row; empty without a current item.
    QString currentName() const;

    virtual VariableUi *variableUi() const = 0;

    bool isRefreshNeeded() const { return m_refreshNeeded; }
    // How often refresh() was asked for, shown or not.
    int refreshCount() const { return m_refreshCount; }

public slots:
    void refresh();
    void refreshBusy();
    void headerClicked(int column);

protected:
    bool event(QEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    OpenMemory *m_openMemory = nullptr;
    QAction *m_sortAction = nullptr;
    bool m_refreshNeeded = true;
    int m_refreshCount = 0;
};
