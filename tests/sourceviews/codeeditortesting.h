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
        return copy;
    }

    QStringList jumps;

protected:
    version_control::Manager *m_manager;
    void jumpToIdentifier(const QString &identifier) override { jumps.append(identifier); }
};

// Runs `answer` on the first modal widget that shows while `run` runs.
inline void answerNextModal(const std::function<void(QWidget *)> &answer, const std::function<void()> &run)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            answer(modal);
            timer->deleteLater();
        }
    });
    timer->start();
    run();
    if (timer->isActive())
        delete timer;
}
