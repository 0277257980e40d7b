#include "gui/vcs/versioncontrolmanager.h"

#include "gui/vcs/annotationcontroller.h"

namespace version_control {

Manager::Manager(QObject *parent) : QObject(parent) {}

Manager::~Manager() = default;

AnnotationController *Manager::createAnnotationController(CodeEditor *editor, Scrivel::BaseScrivelWidget *textWidget)
{
    return new AnnotationController(this, editor, textWidget);
}

void Manager::setAnnotationsEnabled(bool on)
{
    if (on == m_annotationsEnabled)
        return;
    m_annotationsEnabled = on;
    emit annotationsEnabledChanged(on);
}

} // namespace version_control

#include "moc_versioncontrolmanager.cpp"
