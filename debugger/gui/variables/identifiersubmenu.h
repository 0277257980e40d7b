#pragma once

// The submenu of a source view's context menu for the identifier under the
// mouse: what can be done with it (evaluate it, watch it, view it as an
// array, compare it across processes or threads, find it in files) and,
// once the function position is known, view its source or break in it.
// The entries are rebuilt each time the menu is shown.

#include "common/position.h"

#include <QList>
#include <QMenu>
#include <QString>

class QAction;

class IdentifierSubmenu : public QMenu
{
    Q_OBJECT

public:
    IdentifierSubmenu(QMenu *parent, const QString &identifier, const QString &fileName);

    QString identifier() const { return mIdentifier; }
    Position functionPosition() const { return mFunctionPosition; }
    // Where the identifier is defined when it names a function: shows the
    // view-source entry for a line, the add-breakpoint entry for a function
    // name (which then disables the variable entries).
    void applyFunctionPosition(const Position &position);

signals:
    void addToEvaluate(const QString &identifier);
    void addToWatches(const QString &identifier);
    void sendToCPC(const QString &identifier);
    void sendToCTC(const QString &identifier);
    void viewInMDA(const QString &identifier);
    void jumpTo(const QString &file, int line);
    void breakAtFunction(const QString &function, int line, const QString &file);
    void findInFiles(const QString &identifier);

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
    QAction *addEntry(const QString &text, const char *slot);
    QString viewSourceText(const QString &name) const;
    QString addBreakpointText(const QString &name) const;

    QString mIdentifier;
    QString mFileName;
    Position mFunctionPosition;
    QAction *mAddBreakpointAction = nullptr;
    QAction *mViewSourceAction = nullptr;
    QAction *mTypeAction = nullptr;
    QAction *mValueAction = nullptr;
    QAction *mWatchpointAction = nullptr;
    QAction *mViewArrayAction = nullptr;
    QList<QAction *> mVariableActions;
};
