#pragma once

// The version-control manager of one main GUI: it follows the portal,
// answers which revision a source file has and offers the "Version Control
// Information" view action. The look-ups come with the version-control
// subsystem; this form holds the action, the slots and the requests the
// main GUI connects.

#include <QObject>
#include <QPointer>

class MainGUI;
class Portal;
class QAction;
class QWidget;

namespace version_control {

class Manager : public QObject
{
    Q_OBJECT

public:
    Manager(Portal *portal, MainGUI *gui, QWidget *window);
    ~Manager() override;

    QAction *informationAction() const { return mInformationAction; }
    Portal *portal() const { return mPortal.data(); }
    bool actionsEnabled() const { return mActionsEnabled; }

signals:
    void requestLocalPathToEntryPointFile(QString *path);
    void requestPromptSaveAllUnsavedChanges(bool *success);

public slots:
    void clearCaches();
    void updateActionsEnabled(bool enabled);
    void onPortalAboutToChange();
    void onPortalChanged(Portal *portal);

private:
    QPointer<Portal> mPortal;
    QAction *mInformationAction = nullptr;
    bool mActionsEnabled = false;
};

} // namespace version_control
