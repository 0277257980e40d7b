#pragma once

// The version-control manager of one main GUI: it follows the portal,
// answers which revision a source file has, offers the "Version Control
// Information" view action, holds the switch that turns the code editors'
// annotations on or off and makes each editor's annotation controller (the
// debugger's manager overrides the factory). The look-ups come with the
// version-control subsystem; this form holds the action, the slots and the
// requests the main GUI and the editors connect.

#include <QObject>
#include <QPointer>

class CodeEditor;
class MainGUI;
class Portal;
class QAction;
class QWidget;

namespace Scrivel {
class BaseScrivelWidget;
}

namespace version_control {

class AnnotationController;

class Manager : public QObject
{
    Q_OBJECT

public:
    // The main GUI's manager, owned by the main GUI.
    Manager(Portal *portal, MainGUI *gui, QWidget *window);
    // A manager without portal or main GUI (editors shown on their own).
    explicit Manager(QObject *parent = nullptr);
    ~Manager() override;

    QAction *informationAction() const { return mInformationAction; }
    Portal *portal() const;
    bool actionsEnabled() const { return mActionsEnabled; }
    bool annotationsEnabled() const { return mAnnotationsEnabled; }

    // A new controller for the editor, owned by the editor.
    virtual AnnotationController *createAnnotationController(CodeEditor *editor,
                                                             Scrivel::BaseScrivelWidget *textWidget);

signals:
    void requestLocalPathToEntryPointFile(QString *path);
    void requestPromptSaveAllUnsavedChanges(bool *success);
    void annotationsEnabledChanged(bool on);

public slots:
    void clearCaches();
    void updateActionsEnabled(bool enabled);
    void onPortalAboutToChange();
    void onPortalChanged(Portal *portal);
    void setAnnotationsEnabled(bool on);

private:
    void createInformationAction();

    QPointer<Portal> mPortal;
    QAction *mInformationAction = nullptr;
    bool mActionsEnabled = false;
    bool mAnnotationsEnabled = false;
};

} // namespace version_control
