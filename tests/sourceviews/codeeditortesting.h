#pragma once

// A code editor of the plainest kind for tests, and a helper that answers
// the next modal dialog.

#include "gui/sourceviews/codeeditor.h"
#include "modalanswers.h"

#include <QApplication>
#include <QList>
#include <QPointer>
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

// Runs `answer` on each modal widget that shows while `run` runs, once; a
// widget the answer leaves open is rejected.
inline void answerNextModal(const std::function<void(QWidget *)> &answer, const std::function<void()> &run)
{
    QTimer timer;
    timer.setInterval(20);
    QList<QPointer<QWidget>> answered;
    QObject::connect(&timer, &QTimer::timeout, &timer, [answer, &answered] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal || answered.contains(modal))
            return;
        answered << modal;
        answer(modal);
        TestSupport::closeIfStillOpen(modal);
    });
    timer.start();
    run();
}
