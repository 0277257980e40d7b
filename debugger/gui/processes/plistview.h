#pragma once

// A scrolling list of process-list rows, one row per named group of items.
//
// The view owns the list-wide settings (box metrics, view mode, item shape,
// switches), the current row and the last item acted on, the optional
// colouring of items by state, the item labels and nouns. Every row's input
// signal reaches the view's slot of the same name, which applies the change
// to the current row and reports the resulting selection. Subclasses supply
// the item tool tip, the state names and the menus.

#include "common/processmap.h"
#include "common/processset.h"
#include "debugger/gui/processes/plisttypes.h"

#include <QAction>
#include <QColor>
#include <QList>
#include <QMap>
#include <QScrollArea>
#include <QString>
#include <QTimer>

#include <utility>
#include <vector>

class PListRow;
class QMenu;

class PListView : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY(PListView)

public:
    PListView(QWidget *parent, const char *objectName = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~PListView() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    virtual QString getStateName(int state) const;
    virtual int getItemFromText(const QString &text) const;
    virtual void setView(GroupDisplayView view);
    virtual QSize maximumSizeHint() const;
    // The text shown as an item's tool tip and, first line only, as the
    // description of the selection in the summary view.
    virtual QString getItemToolTip(int item) const = 0;
    // The items a drop may bring into a row: by default those the list
    // already shows in any row. Anything else a drop carries is left out.
    virtual ProcessSet getKnownItems() const;

    // Rows
    PListRow *addRow(const QString &name, bool fixed = false, bool autoAdded = false);
    PListRow *getRow(int index) const;
    PListRow *findRow(const QString &name) const;
    int getNumRows() const { return rows.size(); }
    bool isRowNameFree(const QString &name) const { return findRow(name) == nullptr; }
    void removeRow(PListRow *row);
    void removeRow(const QString &name);
    void renameRow(PListRow *row, const QString &name);
    void editRowName(const QString &name);
    void reset();
    void setCurrentRow(PListRow *row);
    PListRow *getCurrentRow() const { return currentRow; }
    void emitSelection();

    // Items
    void addItem(PListRow *row, int item);
    void addItems(PListRow *row, const ProcessSet &set);
    void removeItem(PListRow *row, int item);
    void removeItems(PListRow *row, const ProcessSet &set);
    void replaceItems(PListRow *row, const ProcessSet &set);
    // Renumbers items, their states and every row (old rank to new rank).
    void remapRanks(const QMap<int, int> &map);

    // States
    void setNumStates(int n);
    int getNumStates() const { return numStates; }
    void setStateColors(int state, const QColor &normal, const QColor &selected);
    void setItemState(int item, int state);
    void setItemsState(const ProcessSet &set, int state);
    ProcessSet getItemsInState(int state) const;
    QColor getStateColor(int item, bool selected) const;
    void setUsingStates(bool on);
    bool isUsingStates() const { return usingStates; }

    // Texts
    void setItemNouns(const QString &singular, const QString &plural);
    QString getItemNoun() const { return itemNoun; }
    QString getItemNounPlural() const { return itemNounPlural; }
    QString getCountText(int n) const;
    void setItemLabel(int item, const QString &label);
    QString getItemLabel(int item) const;
    void setUseItemLabels(bool on) { useItemLabels = on; }
    bool isUsingItemLabels() const { return useItemLabels; }

    // Row colours by row name; nothing happens for a name without a row.
    void setRowColor(const QString &name, const QColor &colour);
    void setRowColorHL(const QString &name, const QColor &colour);
    void setRowColorFaded(const QString &name, const QColor &colour);

    // View modes
    void addViewActions(QMenu *menu);
    QString getViewName() const;
    void setViewName(const QString &text);
    GroupDisplayView getView() const { return viewMode; }

    // Metrics and switches the rows read.
    int getGap() const { return gap; }
    int getLabelWidth() const { return labelWidth; }
    int getColumns() const { return columns; }
    int getBoxWidth() const { return boxWidth; }
    int getBoxHeight() const { return boxHeight; }
    int getLastItem() const { return lastItem; }
    PListItemShape getItemShape() const { return itemShape; }
    bool isDragAndDropEnabled() const { return dragAndDropEnabled; }
    bool isFadedMode() const { return fadedMode; }
    bool isMultipleSelectEnabled() const { return multipleSelectEnabled; }
    bool isSelectedRowIndicated() const { return selectedRowIndicated; }
    bool isOnlyShowSelected() const { return onlyShowSelected; }
    int getMaxSummaryTextWidth() const;
    bool isAutoScrolling() const { return autoScrollTimer.isActive(); }
    int getAutoScrollStep() const { return autoScrollStep; }

    QAction *getDetailedAction() const { return detailedAction; }
    QAction *getSummaryAction() const { return summaryAction; }
    QAction *getAutomaticAction() const { return automaticAction; }

signals:
    void click();
    void rowAdded(const QString &name);
    void rowRemoved(const QString &name);
    void rowRenamed(const QString &oldName, const QString &newName);
    void itemAdded(const QString &row, int item);
    void itemsAdded(const QString &row, const ProcessSet &set);
    void itemRemoved(const QString &row, int item);
    void itemsRemoved(const QString &row, const ProcessSet &set);
    void singleSelection(const QString &row, int item);
    void multipleSelection(const QString &row, const QString &selection);

public slots:
    void setLastItem(int i);
    void setItemShape(PListItemShape shape) { itemShape = shape; }
    void selectItem(int row, int item);
    void updateSelectRow(PListRow *row);
    void updateSelectAll(PListRow *row);
    void updateRowAdd(const QString &name);
    void updateRowRemove(PListRow *row) { removeRow(row); }
    void updateRowRename(PListRow *row, const QString &name);
    void updateItemAdd(const QString &row, int item);
    void updateItemRemove(const QString &row, int item);
    void updateItemsAdd(const QString &row, const ProcessSet &set);
    void updateItemsRemove(const QString &row, const ProcessSet &set);
    void updateItemAdd(PListRow *row, int item);
    void updateItemRemove(PListRow *row, int item);
    void updateItemsAdd(PListRow *row, const ProcessSet &set);
    void updateItemsRemove(PListRow *row, const ProcessSet &set);
    void updateItemsReplace(PListRow *row, const ProcessSet &set);
    void updateSelectionAdd(PListRow *row, int i);
    void updateSelectionRemove(PListRow *row, int i);
    void updateSelectionClear(PListRow *row);
    void updateSelectionNew(PListRow *row, int i);
    void updateSelectionNew(PListRow *row, const ProcessSet &set);
    void updateSelectionToggle(PListRow *row, int i);
    void updateSelectionRow(PListRow *row, int i);
    void updateSelectionToggle(PListRow *row, const ProcessSet &set);
    void setFadedMode(bool on) { fadedMode = on; }
    void onlyShowSelectedRow(bool on);
    void setDragAndDropEnabled(bool on) { dragAndDropEnabled = on; }
    void setMultipleSelectEnabled(bool on) { multipleSelectEnabled = on; }
    void setSelectedRowIndicated(bool on) { selectedRowIndicated = on; }
    virtual void setSizes(bool refresh);
    void setSizes() { setSizes(false); }
    void startAutoScrolling(int stepSize);
    void stopAutoScrolling();

protected slots:
    virtual void displayMenu(PListRow *row, int item, const QPoint &globalPos);
    virtual void doubleClick(PListRow *row);
    void refresh();
    void menuDetailedView() { setView(DetailedView); }
    void menuSummaryView() { setView(SummaryView); }
    void menuAutomaticView() { setView(AutomaticView); }
    void autoScroll();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // While set, emitSelection reports nothing; subclasses set it around
    // selections they make themselves.
    bool suppressSelectionSignals = false;

    PListRow *currentRow = nullptr;
    QList<PListRow *> rows;
    std::vector<QString> itemLabels;
    std::vector<std::pair<QColor, QColor>> stateColors;
    IntProcessMap itemStates;
    std::vector<ProcessSet> stateItems;
    int gap = 4;
    int labelWidth = 140;
    int columns = 16;
    int boxWidth = 28;
    int boxHeight = 22;
    int lastItem = -1;
    int numStates = 0;
    bool useItemLabels = false;
    bool usingStates = false;
    bool fadedMode = false;
    bool onlyShowSelected = false;
    bool dragAndDropEnabled = true;
    bool multipleSelectEnabled = true;
    bool selectedRowIndicated = true;
    PListItemShape itemShape = RectangleShape;
    GroupDisplayView viewMode = AutomaticView;
    QAction *detailedAction = nullptr;
    QAction *summaryAction = nullptr;
    QAction *automaticAction = nullptr;
    QString itemNoun;
    QString itemNounPlural;
    QTimer autoScrollTimer;
    int autoScrollStep = 0;

private:
    void init();
    void initSizes();
    // The height of the rows the list shows, for the size hints.
    int shownRowsHeight() const;
    // Moves a single selection that is about to lose `below` (the lowest
    // item taken out) to its neighbour among the remaining items.
    void moveSelectionOffRemoved(PListRow *row, int lowestRemoved, const ProcessSet &remaining);
};

class QDockWidget;

// Fits a dock that shows `list` to the list's size hints: it grows at once
// to the preferred height when it is smaller, and keeps between the minimum
// and maximum heights; `extra` is the height of what the dock shows besides
// the list.
void fitDockToList(QDockWidget *dock, const PListView *list, int extra);
