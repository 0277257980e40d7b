#pragma once

// The version-control manager of a main GUI: the switch that turns the
// code editors' annotations on or off, and the factory of each editor's
// annotation controller. The debugger's manager overrides the factory.

#include <QObject>

class CodeEditor;

namespace Scrivel {
class BaseScrivelWidget;
}

namespace version_control {

class AnnotationController;

class Manager : public QObject
{
    Q_OBJECT

public:
    explicit Manager(QObject *parent = nullptr);
    ~Manager() override;

    bool annotationsEnabled() const { return m_annotationsEnabled; }

    // A new controller for the editor, owned by the editor.
    virtual AnnotationController *createAnnotationController(CodeEditor *editor,
                                                             Scrivel::BaseScrivelWidget *textWidget);

public slots:
    void setAnnotationsEnabled(bool on);

signals:
    void annotationsEnabledChanged(bool on);

private:
    bool m_annotationsEnabled = false;
};

} // namespace version_control
