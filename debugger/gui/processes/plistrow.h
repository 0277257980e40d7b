#pragma once

// One row of a process list: a named group of items (process ranks or
// thread indices) drawn as boxes or summarised as one line of text.
//
// A row never changes its own items or selection in answer to input: it
// emits one of its update signals, which carries the row, and the owning
// view decides and calls back the row's slots.

#include "common/processset.h"
#include "debugger/gui/processes/plisttypes.h"

#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class PListView;
class QLineEdit;
class QMimeData;
class QPainter;
class QPushButton;

class PListRow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(PListRow)

public:
    // The drag-and-drop format of a process selection.
    static const char *const MimeType;

    // Only PListView::addRow makes rows, with its content widget as parent.
    PListRow(const QString &name, QWidget *parent, PListView *owner, bool fixed, bool autoAdded);
    ~PListRow() override;

    int getFirstItem() const;
    ProcessSet getItems() const { return items; }
    bool isFixed() const { return fixed; }
    // 1 detailed, 2 summary.
    int getEffectiveView() const;
    bool showsExpandButton() const;
    // The shortened item list with the count. When the list was cut short
    // and toolTip is given, it receives a longer form.
    QString getSummaryText(QString *toolTip) const;
    // Puts the item (tr("none") for -1) into the item entry field.
    void setEntryItem(int item);
    void remapRanks(const QMap<int, int> &map);
    bool isItemSelected(int item) const { return selected.contains(item); }

    // Geometry of the detailed view; -1 for positions off the boxes.
    QPoint itemPosition(int item) const;
    QRect itemRect(int item) const;
    int columnAt(int x) const;
    int lineAt(int y) const;
    int itemAt(const QPoint &point) const;
    int indexOfItem(int item) const;
    int itemAtIndex(int index) const;

    // The colours the painters use, by the view's mode and this row's state.
    QColor getBackgroundColor(bool strong) const;
    QColor getTextColor(bool strong) const;
    QColor getMutedTextColor() const;

    // Drag data of a selection as rows of this program make it: the set's
    // text form, plus a mark of this process that drops check.
    static QMimeData *makeMimeData(const ProcessSet &set);
    // The set a drop carries; empty unless the data came from a process list
    // of this program.
    static ProcessSet droppedItems(const QMimeData *data);
    // Whether the data is a process selection dragged in this program.
    static bool isOwnDrag(const QMimeData *data);

    QLineEdit *itemEntryField() const { return itemEntry; }
    QLineEdit *nameEditorField() const { return nameEditor; }
    QPushButton *expandButtonWidget() const { return expandButton; }
    const std::vector<std::pair<QRect, QString>> &getToolTipAreas() const { return toolTipAreas; }
    QString getShortName() const { return shortName; }

public slots:
    void editingDone();
    void addItem(int item, const QPixmap &pixmap = QPixmap());
    void addItems(const ProcessSet &set);
    void removeItem(int item);
    void removeItems(const ProcessSet &set);
    void removeAll();
    bool contains(int item) const { return items.contains(item); }
    QString getName() const { return name; }
    void editName();
    int getNumItems() const { return items.size(); }
    int getNumSelected() const { return selected.size(); }
    bool isEmpty() const { return items.isEmpty(); }
    bool isSelectionEmpty() const { return selected.isEmpty(); }
    int getSingleSelected() const;
    QString getSelected() const { return selected.toString(); }
    ProcessSet getSelectedList() const { return selected; }
    void setName(const QString &name);
    void setEditable(bool on) { editable = on; }
    void selectAll() { selected = items; }
    void selectionNew(int i);
    void selectionNew(const ProcessSet &ranks) { selected = ranks; }
    void selectionAdd(int i);
    uint selectionRemove(int i);
    void selectionClear() { selected.clear(); }
    void selectionToggle(int i);
    void selectionToggle(const ProcessSet &i);
    void selectionRow(int a, int b);
    void select(bool on) { rowSelected = on; }
    int getWidth() const;
    int getHeight() const { return getMinimumHeight(); }
    int getMinimumHeight() const;
    int getSummaryTextWidth() const;
    void setRowColor(const QColor &c) { rowColor = c; }
    void setRowColorHL(const QColor &c) { rowColorHL = c; }
    void setRowColorFaded(const QColor &c) { rowColorFaded = c; }
    QColor getRowColor() const { return rowColor; }
    QColor getRowColorHL() const { return rowColorHL; }
    QColor getRowColorFaded() const { return rowColorFaded; }
    void setCurrentView(GroupDisplayView view) { viewSetting = view; }
    bool isAutoAdded() const { return autoAdded; }
    void setAutoAdded(bool on) { autoAdded = on; }
    PListView *getOwner() const { return owner; }

signals:
    void updateRowRename(PListRow *row, const QString &name);
    void updateSelectRow(PListRow *row);
    void updateSelectAll(PListRow *row);
    void updateSelectionNew(PListRow *row, int item);
    void updateSelectionNew(PListRow *row, const ProcessSet &set);
    void updateSelectionAdd(PListRow *row, int item);
    void updateSelectionToggle(PListRow *row, int item);
    void updateSelectionRow(PListRow *row, int item);
    void updateSelectionClear(PListRow *row);
    // Declared for the view's wiring; the row itself never emits these two.
    void updateItemAdd(PListRow *row, int item);
    void updateItemRemove(PListRow *row, int item);
    void updateItemsAdd(PListRow *row, const ProcessSet &set);
    void updateItemsRemove(PListRow *row, const ProcessSet &set);
    void displayMenu(PListRow *row, int item, const QPoint &globalPos);
    void doubleClick(PListRow *row);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void selectItemViaEdit();

private:
    void pressInDetailedView(QMouseEvent *event);
    void startDrag();
    QPixmap dragPixmap(QPoint *topLeft) const;
    bool showToolTip(const QPoint &pos, const QPoint &globalPos);

    // Painting (one paint draws the whole row off screen).
    void paintLabelColumn(QPainter &painter, const QRect &r);
    void paintLabel(QPainter &painter);
    void paintDetailed(QPainter &painter);
    void paintBox(QPainter &painter, int item, const QPoint &at, bool isSelected, bool dotted);
    void paintSummary(QPainter &painter);
    void drawItemShape(QPainter &painter, const QRect &box) const;
    void paintSelectedDescription(QPainter &painter, const std::vector<int> &positions, int h);
    QString bracketed(const QString &text) const;
    bool isCurrentIndicated() const;

    PListView *owner = nullptr;
    QString name;
    QString shortName;
    ProcessSet items;
    std::vector<QPixmap> pixmaps;
    ProcessSet selected;
    int pressedItem = -1;
    bool rowSelected = false;
    bool editable = true;
    bool fixed = false;
    bool pendingClick = false;
    QColor rowColor{200, 200, 200};
    QColor rowColorHL{255, 255, 255};
    QColor rowColorFaded{127, 127, 127};
    GroupDisplayView viewSetting = AutomaticView;
    std::vector<std::pair<QRect, QString>> toolTipAreas;
    QLineEdit *itemEntry = nullptr;
    QLineEdit *nameEditor = nullptr;
    QPushButton *expandButton = nullptr;
    QPoint pressPos{0, 0};
    int nameEditorPlacement = 0;
    bool autoAdded = false;
};
