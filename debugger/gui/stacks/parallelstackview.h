#pragma once

// The tree view under every stack view: it shows a ParallelStackViewModel,
// opens the paths that lead to code with source after every new tree and
// keeps the user's expansion, current row and scroll position across the
// model's resets. It offers the context and header menus, showing and
// hiding whole subtrees, column visibility, the tab title, and copying and
// exporting what it shows (plain text for the clipboard, CSV, or an XML
// "stacks" document).
//
// Subclasses fetch their trees (updateModelNow), add menu entries, react
// when the user chooses a row and add data to the export.

#include "common/processset.h"
#include "debugger/gui/stacks/parallelstackviewitemdelegate.h"
#include "debugger/model/vprocess.h"
#include "gui/actorbase.h"
#include "gui/morphable.h"

#include <QElapsedTimer>
#include <QList>
#include <QMenu>
#include <QModelIndex>
#include <QStringList>
#include <QTreeView>
#include <QVariant>

class OpenMemory;
class PSVActorAction;
class PSVModelItem;
class ParallelStackViewModel;
class QIODevice;
class QXmlStreamWriter;

class ParallelStackView : public QTreeView, public ActorBase, public Morphable
{
    Q_OBJECT

public:
    // The view opens rows itself (by its expansion rule or "Show
    // Children") only above this depth. The tree view lays out open rows
    // with one nested call per open level and updates every open ancestor
    // of a row it opens, so a runaway recursion opened to its end would
    // overflow the stack and take quadratic time; a thousand levels stay
    // far within both, and deeper rows still open one at a time by hand.
    static constexpr int maxOpenDepth = 1000;
    // The plain text indents two spaces a level down to this depth, and
    // the XML export of a deeper tree is written unformatted.
    static constexpr int maxIndentedDepth = 1000;

    // The export formats of writeExport(); any other value writes CSV.
    enum ExportFormat { CsvFormat = 0, XmlFormat = 1 };

    // The view takes the model as its child.
    ParallelStackView(ParallelStackViewModel *model, QWidget *parent = nullptr);
    ~ParallelStackView() override;

    ParallelStackViewModel *stackModel() const { return m_model; }
    ParallelStackViewItemDelegate *stackItemDelegate() { return &m_delegate; }
    PSVModelItem *rootItem() const;
    bool hasCompleteTree() const;
    QModelIndex menuIndex() const { return m_menuIndex; }
    // The depth of the selected frame; -1 without a tree or a selection.
    int currentDepth() const;
    // Whether a key or mouse press came less than a second ago.
    bool userInteractedRecently() const;
    // The visible table with marks and custom column texts, header first.
    QList<QVariant> tableAsVariantList();
    // The menu of the last context-menu event.
    const QMenu &contextMenu() const { return m_contextMenu; }

    virtual void appendTableRows(const QModelIndex &index, QList<QStringList> &rows, int depth, bool allColumns,
                                 bool csv, bool customColumn, bool marked);
    virtual QList<QStringList> tableRows(bool allColumns, bool csv, bool customColumn, bool marked);
    virtual QString tabTitle() const;
    virtual void clearStacks();
    // The display memory records the open rows now, while the next tree is
    // built elsewhere, for the reset that will show it; the record goes
    // when no reset took it (OpenMemory::recordAhead, dropAhead).
    void recordOpenRowsAhead();
    void dropOpenRowsAhead();
    // What keeps the view's open rows and place across its model's resets.
    OpenMemory *displayMemory() const { return m_displayMemory; }
    virtual void updateModel(bool clearBeforeUpdate);
    // Adds a subclass's entries to the context menu; item is null in the
    // header menu and outside rows.
    virtual void addItemActions(QMenu *menu, PSVModelItem *item);
    // The user chose the row of `index`.
    virtual void indexChosen(const QModelIndex &index);
    virtual void writeFrameAttributes(PSVModelItem *item, QXmlStreamWriter &writer);
    virtual void writeFrameExtras(const QModelIndex &index, QXmlStreamWriter &writer, bool allColumns);
    virtual int customTextColumn() const { return -1; }
    virtual QString customColumnText(const QModelIndex &index) const;
    // Installs a fresh tree (refetched when `force`) and then completes
    // `action`. Views that cannot fetch drop the action unfinished.
    virtual void updateModelNow(bool force, PSVActorAction *action);

    // Writes the whole export to an open device and closes it (a file from
    // openFileForSaving() replaces the old one only when complete); false
    // when a write failed, with its reason in `reason` when given.
    bool writeExport(QIODevice *device, int format, bool allColumns, QString *reason = nullptr);
    // Exports to the file `name` in `format`, as for a name chosen in
    // exportToFile()'s dialog.
    void exportToPath(const QString &name, int format);
    void writeXml(QXmlStreamWriter &writer, bool allColumns);
    void writeFrameXml(const QModelIndex &index, QXmlStreamWriter &writer, bool allColumns);

public slots:
    virtual void setPsvData(PSVModelItem *model, bool allRanks = true);
    void changeColumnVisibility(int column, bool visible);
    void copyToClipboard();
    void exportToFile();
    void createGroupFromCurrentItem();
    void updateTabTitle();
    QString toString(bool csv = false, bool all_columns = false);

signals:
    void changeFrame(int frame);
    void changeThread(ThreadIndex threadIndex);
    void changeProcess(const QString &group, ProcessIndex processIndex);
    void addGroup(const QString &name, const ProcessRankSet &indexes);

protected slots:
    void toggleColumnVisibility(int column);
    // Opens every path to code with source, folds subtrees of five or more
    // descendants that have siblings and never opens an allocator frame.
    virtual void setSensibleExpansion(const QModelIndex &index = QModelIndex());
    virtual void createGroupFromMenuItem();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // "*" of either keyboard with a current row: opens that row and every
    // row below it (openSubtree) and takes the key; false for any other
    // key, which the caller passes on.
    bool openSubtreeForKey(QKeyEvent *event);
    // Opens the row and every row below it, down to maxOpenDepth, as one
    // step laid out once ("Show Children" too): while it runs
    // (isOpeningSubtree), a subclass's reaction to each row opened holds
    // back, so that the current row stays current and alone selected.
    void openSubtree(const QModelIndex &index);
    bool isOpeningSubtree() const { return m_openingSubtree; }
    void contextMenuEvent(QContextMenuEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

public:
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private slots:
    void clickedShowChildren();
    void clickedHideChildren();
    void disableItemSpecificMenuActions();
    void delayedExportToFile();
    void copyToClipboardNow();
    void displayContextMenuInHeader(const QPoint &pos);

private:
    void setUpColumns();
    void setExpandedBelow(const QModelIndex &index, bool expanded);
    bool isFullyExpanded(const QModelIndex &index) const;
    int countDescendants(const QModelIndex &index, int limit) const;
    bool subtreeHasSource(const QModelIndex &index) const;
    void reportWriteError(const QString &reason);
    QStringList tableRow(const QModelIndex &index, int depth, bool allColumns, bool csv, bool customColumn,
                         bool marked) const;
    // The depth of the deepest row, -1 without rows.
    int deepestDepth() const;

    ParallelStackViewItemDelegate m_delegate;
    ParallelStackViewModel *m_model = nullptr;
    OpenMemory *m_displayMemory = nullptr;
    QMenu m_contextMenu;
    QModelIndex m_menuIndex;
    QModelIndex m_menuRowIndex;
    QList<QAction *> m_itemActions;
    QElapsedTimer m_interactionTimer;
    bool m_inHeaderMenu = false;
    bool m_openingSubtree = false;
};
