#pragma once

// A code editor of the plainest kind for tests, and a helper that answers
// the next modal dialog.

#include "gui/sourceviews/codeeditor.h"

#include <QApplication>
#include <QTimer>

#include <functional>

class TestCodeEditor : public CodeEditor
{
    Q_OBJECT

public:
    TestCodeEditor(bool isSource, version_control::Manager *manager)
        : CodeEditor(nullptr, isSource, nullptr, "TestCodeEditor(test)", false, manager), m_manager(manager)
    {
    }

    CodeEditor *clone(QWidget *parent) override
    {
        auto *copy = new TestCodeEditor(isSource(), m_manager);
        copy->setParent(parent);
        if (!getLocalPath().isEmpty() || !getDebugPath().isEmpty())
            copy->open(getLocalPath(), getDebugPath());
        return copy;
    }

    QStringList jumps;

protected:
    version_control::Manager *m_manager;
    void jumpToIdentifier(const QString &identifier) override { jumps.append(identifier); }
};

// Runs `answer` on each modal widget that shows while `run` runs, again
// on every turn of the timer while it stays open (a dialog may ignore an
// answer given before it has settled, on a loaded machine).
inline void answerNextModal(const std::function<void(QWidget *)> &answer, const std::function<void()> &run)
{
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, &timer, [answer] {
        if (QWidget *modal = QApplication::activeModalWidget())
            answer(modal);
    });
    timer.start();
    run();
}
