#pragma once

// The version-control annotations of one code editor: the file it shows
// and whether annotations are on. Switching on is refused while the
// editor's document is edited, because the annotations of the committed
// file would not match the lines.

#include <QObject>
#include <QPointer>
#include <QString>

class CodeEditor;

namespace Scrivel {
class BaseScrivelWidget;
}

namespace version_control {

class Manager;

class AnnotationController : public QObject
{
    Q_OBJECT

public:
    AnnotationController(Manager *manager, CodeEditor *editor, Scrivel::BaseScrivelWidget *textWidget);
    ~AnnotationController() override;

    QString file() const { return m_file; }
    bool isEnabled() const { return m_enabled; }

    // Records the file, follows the manager's annotation switch from now on
    // and applies its current state.
    void setFile(const QString &localPath);

public slots:
    void setEnabled(bool on);

signals:
    void enabledChanged(bool on);

private:
    QPointer<Manager> m_manager;
    QPointer<CodeEditor> m_editor;
    QPointer<Scrivel::BaseScrivelWidget> m_textWidget;
    QString m_file;
    bool m_enabled = false;
    bool m_following = false;
};

} // namespace version_control
