#pragma once

// The array viewer in the debugger's main window over a session of four
// ranks whose synthetic array (tests/support/model/syntheticarray.h) is
// a[i][j] = 100·i + j of 100 × 50 elements, 25 rows on each rank. The
// boxes the actor shows are recorded and answered with `shown.answer`.
// Made in a test's init(), destroyed in its cleanup(), after
// DebuggerWindow::prepare() in initTestCase().

#include "debuggerwindow.h"

#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/arrayexpressioneditoractor.h"
#include "debugger/gui/arrays/mdarrayactor.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "gui/windowsonscreen.h"
#include "libs/util-gui/mdatable.h"
#include "modelsession.h"
#include "syntheticarray.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace ViewerTesting {

const int rankCount = 4;
const int rowsPerRank = 25;
const int columnCount = 50;

inline QString cellValue(qint64 row, qint64 column)
{
    return QString::number(qint64(SyntheticArrayBackend::valueAt(row, column)));
}

inline QHash<QString, QString> parameters(const SentText &sent)
{
    return ScriptedLSystem2Impl::parametersOf(sent.text);
}

struct ViewerWorld
{
    explicit ViewerWorld(const QString &home)
    {
        gui = DebuggerWindow::start();
        if (!gui)
            return;
        if (!KyrConfig::instance())
            config = DebuggerWindow::homeConfig(home);
        KyrConfig::instance()->setAutoAlignStackFrames(false);
        session = std::make_unique<ModelSession>(rankCount, true);
        gui->finishStartup();
        VProcess::setLanguage(1);
        backend = std::make_unique<SyntheticArrayBackend>(session->far);
        backend->localRows = rowsPerRank;
        backend->columns = columnCount;
        // Replies played by the far system object do not reach the system
        // model once the window has started, so they are handed to it.
        VSystem2 *system = session->system.get();
        backend->deliver = [system](const QString &text) {
            QTimer::singleShot(0, system, [system, text] { system->receiveMessage(text); });
        };
        actor = gui->openMDArrayViewer(QString());
        if (!actor)
            return;
        QObject::disconnect(actor, &MDArrayActor::compareAcrossProcesses, gui, nullptr);
        actor->setMessageBoxFunction([this](QMessageBox::Icon, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            boxes << title + QStringLiteral(": ") + text;
            return answer;
        });
        // Rows of 20 pixels whatever the platform's fonts.
        QFont font = actor->table()->font();
        font.setPixelSize(10);
        actor->table()->setFont(font);
        // Taller than the offscreen platform's 800 x 600 screen, which the
        // window would otherwise be kept within (windowsPastTheScreen): the
        // rows of two ranks in view.
        actor->viewer()->resize(600, 1200);
    }
    ~ViewerWorld()
    {
        delete actor;
        backend.reset();
        DebuggerWindow::stop();
        session.reset();
        config.reset();
    }
    bool isReady() const { return gui && gui->isSessionStarted() && actor; }

    QList<SentText> sentSince(int mark, const QString &name) const
    {
        QList<SentText> found;
        for (int i = mark; i < session->far->sent.size(); ++i) {
            if (session->far->sent.at(i).name == name)
                found << session->far->sent.at(i);
        }
        return found;
    }
    int mark() const { return session->far->sent.size(); }
    QPushButton *evaluateButton() const
    {
        return actor->viewer()->findChild<QPushButton *>(QStringLiteral("evaluateButton"));
    }

    // Types "a[" and waits for the definition's rows.
    void typeArray()
    {
        ArrayExpressionEditor *editor = actor->viewer()->editor();
        editor->setExpression(QStringLiteral("a"));
        editor->setExpression(QStringLiteral("a["));
        QTRY_VERIFY(editor->expression().count(QLatin1Char('$')) == 2);
        QTRY_VERIFY(evaluateButton()->isEnabled());
    }
    // Presses Evaluate and waits for the table's requests to end.
    void evaluate()
    {
        QVERIFY(evaluateButton()->isEnabled());
        evaluateButton()->click();
        QTRY_VERIFY(actor->isEvaluated());
        QTRY_VERIFY(!actor->hasRunningActions(true));
    }

    // The viewer is laid out taller than the offscreen screen (below).
    WindowsPastTheScreen windowsPastTheScreen;
    KyrMainGUI *gui = nullptr;
    std::unique_ptr<KyrConfig> config;
    std::unique_ptr<ModelSession> session;
    std::unique_ptr<SyntheticArrayBackend> backend;
    MDArrayActor *actor = nullptr;
    QStringList boxes;
    int answer = QMessageBox::Yes;
};

} // namespace ViewerTesting
