#pragma once

// The submenu of a debugger source view's context menu for the identifier
// under the mouse, as the view forwards its choices: the debugger's window
// builds it (KyrSourceViewHost::createIdentifierSubmenu) and fills in the
// entries; the view connects these signals to its own.

#include <QMenu>
#include <QString>

class IdentifierMenu : public QMenu
{
    Q_OBJECT

public:
    using QMenu::QMenu;

signals:
    void addToEvaluate(const QString &identifier);
    void addToWatches(const QString &identifier);
    void sendToCPC(const QString &identifier);
    void sendToCTC(const QString &identifier);
    void viewInMDA(const QString &identifier);
    void jumpTo(const QString &file, int line);
    void breakAtFunction(const QString &function, int line, const QString &file);
    void findInFiles(const QString &identifier);
};
