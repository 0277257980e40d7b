#pragma once

// What the tests of the process-group bar share: a session of N processes
// with a bar whose first row is the fixed group of all of them, a check
// that the bar's rows and the system model's groups agree, and a helper
// that answers the next modal dialog or message box.

#include "modelsession.h"

#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/plistrow.h"
#include "modalanswers.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class GroupBarSession
{
public:
    explicit GroupBarSession(int processes) : session(processes)
    {
        bar.reset(new KyrProcessGroupWidget(nullptr, "Process Groups"));
        bar->reset();
        bar->addGroup(QStringLiteral("All"), true);
        bar->addProcessesToGroup(QStringLiteral("All"), VProcess::allProcesses());
    }
    ~GroupBarSession()
    {
        bar.reset();
        VProcessGroup::deleteAll();
    }

    PListRow *row(const QString &name) const { return bar->findRow(name); }

    // "name=ranks" for every row, and the same for every model group: the
    // two lists must be equal.
    QStringList rowsText() const
    {
        QStringList text;
        for (int i = 0; i < bar->getNumRows(); ++i)
            text << bar->getRow(i)->getName() + QLatin1Char('=') + bar->getRow(i)->getItems().toString();
        return text;
    }
    static QStringList groupsText()
    {
        QStringList text;
        for (int i = 0; i < VProcessGroup::count(); ++i)
            text << VProcessGroup::at(i)->name() + QLatin1Char('=') + VProcessGroup::at(i)->processes().toString();
        return text;
    }

    ModelSession session;
    std::unique_ptr<KyrProcessGroupWidget> bar;
};

// Runs `answer` on each modal widget that opens (a dialog's exec or a
// message box), from inside its event loop; one the answer leaves open is
// rejected.
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || m_answered.contains(modal))
                return;
            m_answered << modal;
            ++count;
            QPointer<QWidget> shown = modal;
            m_answer(modal);
            TestSupport::closeIfStillOpen(shown);
        });
        m_timer.start();
    }

    // An answer that closes message boxes, recording their texts.
    static std::function<void(QWidget *)> closingMessages(QStringList *texts)
    {
        return [texts](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                *texts << box->text();
                box->close();
            }
        };
    }

    int count = 0;

private:
    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
    QList<QPointer<QWidget>> m_answered;
};
