#include "gui/vcs/annotationcontroller.h"

#include "editor/plainscrivelwidget.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/vcs/versioncontrolmanager.h"

namespace version_control {

AnnotationController::AnnotationController(Manager *manager, CodeEditor *editor,
                                           Scrivel::BaseScrivelWidget *textWidget)
    : QObject(editor), m_manager(manager), m_editor(editor), m_textWidget(textWidget)
{
}

AnnotationController::~AnnotationController() = default;

void AnnotationController::setFile(const QString &localPath)
{
    m_file = localPath;
    if (m_manager && !m_following) {
        m_following = true;
        connect(m_manager, &Manager::annotationsEnabledChanged, this, &AnnotationController::setEnabled);
    }
    setEnabled(m_manager && m_manager->annotationsEnabled());
}

void AnnotationController::setEnabled(bool on)
{
    if (on && m_editor && m_editor->isEdited())
        on = false;
    if (on == m_enabled)
        return;
    m_enabled = on;
    emit enabledChanged(on);
}

} // namespace version_control

#include "moc_annotationcontroller.cpp"
