#pragma once

// The bar of process groups in the process-control dock: one row per group,
// each showing its processes as boxes labelled with their ranks and
// coloured by the state of each process (paused, playing, finished). The
// first row is the fixed group of all processes.
//
// The bar keeps the system model's groups in step with its rows: every row
// added, renamed or removed, and every process added to or taken out of a
// row, is passed on to the group of the same name. Other components change
// groups only through the bar's slots. Its context menu creates, copies,
// edits, renames, deletes and recolours groups, makes groups from process
// states and set differences, and saves and loads group files; processes
// move between rows by drag and drop. Its contents go into session files
// (element "groups") and group files (.kgf) in one XML form.

#include "common/processset.h"
#include "config/saveable.h"
#include "debugger/gui/processes/plistview.h"
#include "debugger/gui/variables/cpcvariabledata.h"
#include "debugger/model/vprocess.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QAction;
class QContextMenuEvent;
class QDomElement;
class QMenu;
class QXmlStreamWriter;
class VProcessGroup;

class KyrProcessGroupWidget : public PListView, public Saveable
{
    Q_OBJECT
    Q_DISABLE_COPY(KyrProcessGroupWidget)

public:
    explicit KyrProcessGroupWidget(QWidget *parent = nullptr, const char *name = nullptr);
    ~KyrProcessGroupWidget() override;

    // "Paused", "Playing", "Finished"; "Unknown" for any other state.
    QString getStateName(int state) const override;
    // The text as a decimal rank; -1 when it is not one.
    int getItemFromText(const QString &text) const override;
    // Where the process of that rank runs; empty when there is none.
    QString getItemToolTip(int item) const override;

    // The group-file form of the groups (without the enclosing element).
    bool load(const QDomElement &element, bool partial) override;
    void save(QXmlStreamWriter &writer, bool partial) override;
    // A group file written or read whole; a file that cannot be opened or
    // written, or that holds no groups document, is reported to the user
    // with its path and the reason, and leaves the groups as they were.
    bool saveGroupsFile(const QString &path);
    bool loadGroupsFile(const QString &path);

    // Adds the ranks to the named row; processAdded() follows once unless
    // this runs inside a batch.
    void addProcessesToGroup(const QString &name, const ProcessRankSet &ranks);
    // The requested name when no row bears it, else the first free
    // "name (n)" from n = 2; an empty request gives nextUserDefinedName().
    QString uniqueGroupName(const QString &name);
    // "User Defined n" with the next free number of the process-wide count.
    QString nextUserDefinedName();
    // The number of the colour the next new group takes.
    static int colourCounter();

    QStringList groupNames() const;
    ProcessRankSet groupRanks(const QString &name) const;
    QString currentGroupName() const;
    // The context menu last shown; null before the first.
    QMenu *contextMenu() const { return m_contextMenu; }

    // What the main window's set-up and relabelling and the dock's sizing
    // use.
    QSize maximumSizeHint() const override { return PListView::maximumSizeHint(); }
    bool loadFromString(const QString &text) { return Saveable::loadFromString(text); }
    void remapRanks(const QMap<int, int> &map) { PListView::remapRanks(map); }

    // The forms the main window's first wiring calls.
    void highlightGroup(const QString &name) { setHighlight(name); }
    void addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
    {
        addGroup(name, ranks, autoAdded);
    }
    void addProcesses(const QString &name, const ProcessRankSet &ranks) { addProcessesToGroup(name, ranks); }

    using PListView::setSizes;

public slots:
    void doUpdate();
    // Colour count back to 1 and every row gone, unannounced; the system
    // model's groups stay.
    void reset();
    // A row of exactly this name (the caller makes sure it is free), fixed
    // when `ro`, with the next group colour; its group is created.
    void addGroup(const QString &name, bool ro = false, bool autoAdded = false);
    void addProcess(const QString &name, int processRank);
    void removeProcess(const QString &name, int processRank);
    // A row of the unique form of the name, holding the ranks.
    void addGroup(const QString &name, const ProcessRankSet &ranks);
    void addGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded);
    // The same, then the new row with these ranks selected.
    void addGroupAndSetCurrent(const QString &name, const ProcessRankSet &ranks);
    // One User Defined row per rank list (the session's processes in it).
    void addGroups(const QStringList &groups);
    // One row per entry, named by its key.
    void addGroups(const QMap<QString, ProcessRankSet> &groups);
    // One row per record, named by its text, then one update of the bar.
    void addGroups(const QList<CPCVariableData> &groups);
    // An existing row of that name gets exactly these ranks (it is never
    // emptied); otherwise a new row is added.
    void addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded = false);
    void processStopped(ProcessIndex processIndex);
    void processPlayed(ProcessIndex processIndex);
    void processFinished(ProcessIndex processIndex);
    void processesStopped(const ProcessRankSet &ranks);
    void processesPlayed(const ProcessRankSet &ranks);
    void processesFinished(const ProcessRankSet &ranks);
    void setHighlight(const QString &name);
    // Selects the process in the named row without announcing it.
    void select(const QString &name, ProcessIndex processIndex);
    void setMinimalView(bool on);
    bool isMinimalView() const;
    void menuAddGroup();
    // The first row (all processes) current, its lowest process selected.
    void selectFirstRowLowestProcess();
    void setSizes(bool refresh) override;
    bool isRanksChanged() const { return m_ranksChanged; }
    QString manualRanksExpression() const { return m_manualRanksExpression; }
    // When `changed` the expression is stored too; otherwise the old one
    // stays.
    void setRanksChanged(bool changed, const QString &expression = QString());

signals:
    void groupAdded();
    void groupDeleted();
    void groupRenamed();
    void groupAdded(VProcessGroup *group);
    void processAdded();
    void processRemoved();
    void processSelected(const QString &group, ProcessIndex processIndex);
    void jumpToCode();
    void sizesChanged();
    void launchAssistant(const QString &page);

protected slots:
    void displayMenu(PListRow *row, int processClicked, const QPoint &pos) override;
    void doubleClick(PListRow *row) override;
    void addedGroup(const QString &name);
    void removedGroup(const QString &name);
    void renamedGroup(const QString &oldName, const QString &newName);
    void addedProcess(const QString &g, int processRank);
    void removedProcess(const QString &g, int processRank);
    void addedProcesses(const QString &g, const ProcessSet &processRanks);
    void removedProcesses(const QString &g, const ProcessSet &processRanks);
    void singleItemSelected(const QString &g, int processRank);
    void menuJumpToCode();
    void menuDeleteFromGroup();
    void menuCloneGroup();
    void menuDeleteGroup();
    void menuRenameGroup();
    void menuSaveGroups();
    void menuLoadGroups();
    void menuAddComplement(QAction *indexAction);
    void menuCreateWithState(QAction *stateAction);
    void menuChangeGroupColour();
    void menuEditGroup();

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;

private slots:
    void nomenclatureChanged();

private:
    // A row of the unique form of the name holding the ranks; its name.
    QString addNamedGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded);
    // A new User Defined row holding the ranks, made current.
    void addCopy(const ProcessRankSet &ranks);
    void selectNewGroup(const QString &name);
    void setRowColours(const QString &name, const QColor &colour);
    void setProcessState(ProcessIndex processIndex, int state);
    void setProcessesState(const ProcessRankSet &ranks, int state);
    // The menu's entries for groups (group focus only).
    void addGroupEntries(QMenu *menu, bool onBox);
    void fillDifferenceMenu();
    bool hasMenuGroup() const;
    // Reading a group file: the breakpoints' text kept and the model
    // cleared, every row but the first removed; at the end the rows left
    // empty removed and the batch closed.
    static Saveable *breakpointDocument();
    QString clearForLoad();
    void finishLoad();
    // One "group" element of a group file.
    void loadGroup(const QDomElement &element);
    static const VProcess *processOfElement(const QDomElement &element);
    void showFileError(const QString &title, const QString &text);

    bool m_batch = false;
    QMenu *m_contextMenu = nullptr;
    QMenu *m_differenceMenu = nullptr;
    QMenu *m_stateMenu = nullptr;
    QString m_menuGroupName;
    QString m_manualRanksExpression;
    int m_menuProcess = -1;
    int m_lastHeight = -1;
    bool m_ranksChanged = false;
};
