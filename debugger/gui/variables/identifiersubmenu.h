#pragma once

// The submenu of a source view's context menu for the identifier under the
// mouse: what can be done with it (evaluate it, watch it, view it as an
// array, compare it across processes or threads, find it in files) and,
// once the function position is known, view its source or break in it.
// The entries are rebuilt each time the menu is shown, and the current
// process is asked again for the identifier's type, its value (unless it
// is a function or an array) and whether it names a function and where;
// the answers fill in the waiting entries. Closing the context menu
// withdraws what is still outstanding.

#include "common/position.h"
#include "gui/sourceviews/identifiermenu.h"

#include <QList>
#include <QMenu>
#include <QString>

class ProjectFilesIndex;
class QAction;

class IdentifierSubmenu : public IdentifierMenu
{
    Q_OBJECT

public:
    IdentifierSubmenu(QMenu *parent, const QString &identifier, const QString &fileName);
    // The signals of the same names as two of the slots below.
    using IdentifierMenu::findInFiles;
    using IdentifierMenu::jumpTo;

    QString identifier() const { return mIdentifier; }
    // Where a function's file and definition are looked up when the
    // backend's file is not found; none by default.
    void setProjectFilesIndex(ProjectFilesIndex *index) { mProjectFilesIndex = index; }
    // The answers, as the requests deliver them.
    void showType(const QString &type);
    void showValue(const QString &value);
    // The backend's answer to "findfunction": checked against the files on
    // the portal's side and the project's tags, then applied.
    void receiveFunctionPosition(const Position &answer);
    Position functionPosition() const { return mFunctionPosition; }
    // Where the identifier is defined when it names a function: shows the
    // view-source entry for a line, the add-breakpoint entry for a function
    // name (which then disables the variable entries).
    void applyFunctionPosition(const Position &position);

private slots:
    void populate();
    void addVarToEvaluate() { emit addToEvaluate(mIdentifier); }
    void addVarToWatches() { emit addToWatches(mIdentifier); }
    void sendVarToCPC() { emit sendToCPC(mIdentifier); }
    void sendVarToCTC() { emit sendToCTC(mIdentifier); }
    void viewVarInMDA() { emit viewInMDA(mIdentifier); }
    void jumpTo();
    void addBreakpointIn();
    void findInFiles() { emit findInFiles(mIdentifier); }

private:
    QAction *addEntry(const QString &text, void (IdentifierSubmenu::*slot)());
    QString viewSourceText(const QString &name) const;
    QString addBreakpointText(const QString &name) const;

    QString mIdentifier;
    QString mFileName;
    ProjectFilesIndex *mProjectFilesIndex = nullptr;
    Position mFunctionPosition;
    QAction *mAddBreakpointAction = nullptr;
    QAction *mViewSourceAction = nullptr;
    QAction *mTypeAction = nullptr;
    QAction *mValueAction = nullptr;
    QAction *mWatchpointAction = nullptr;
    QAction *mViewArrayAction = nullptr;
    QList<QAction *> mVariableActions;
};
