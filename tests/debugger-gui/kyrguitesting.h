#pragma once

// What the tests of the debugger's main GUI share: the GUI with its session
// state reachable, stand-in docks that record what they are asked, a
// configuration in a temporary home and a process-wide parser whose
// interactive answer the test chooses.

#include "config/interactivetoolargparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrsessionviews.h"
#include "modalanswers.h"
#include "modelsession.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <memory>

class KyrTestParser : public InteractiveToolArgParser
{
public:
    explicit KyrTestParser(bool interactive)
        : InteractiveToolArgParser(QStringList{QStringLiteral("/inst/libexec/corveth.bin")}, 0),
          m_interactive(interactive)
    {
        postProcess();
    }
    bool isInteractive() const override { return m_interactive; }

private:
    bool m_interactive;
};

// The main GUI with its session fields open to the test.
class KyrTestGUI : public KyrMainGUI
{
    Q_OBJECT

public:
    explicit KyrTestGUI(ArgParser *parser) : KyrMainGUI(nullptr, parser) {}

    ConfigSummary *createConfigSummary(bool) override
    {
        ++summaries;
        return nullptr;
    }
    void killSession(bool showWelcomePage) override { kills << showWelcomePage; }
    void startSession(int numProcesses, bool checkTarget) override
    {
        starts << QStringLiteral("%1 %2").arg(numProcesses).arg(checkTarget);
    }

    using KyrMainGUI::createAttachDialog;
    using KyrMainGUI::mKnownExecutables;
    using KyrMainGUI::mMessageQueueDialog;
    using KyrMainGUI::mLineBuffers;
    using KyrMainGUI::mPendingStartFromAutoStart;
    using KyrMainGUI::mPendingStartProcesses;
    using KyrMainGUI::mProjectFilesIndex;
    using KyrMainGUI::mRunDialog;
    using KyrMainGUI::mSessionStarted;
    using KyrMainGUI::mTraceChangesDone;
    using KyrMainGUI::mVersionControlManager;
    using KyrMainGUI::mEditorManager;

    using KyrMainGUI::mMetricDefinitionsReader;

    int summaries = 0;
    QList<bool> kills;
    QStringList starts;
};

// The docks as the tests see them: the process-group rows stay the model's
// groups (the base form); the rest records.
class RecordingViews : public KyrModelSessionViews
{
public:
    void playClicked() override { ++plays; }
    void fillProcessDetails() override { ++detailFills; }
    int stackTopLevelCount() const override { return stackRows; }
    int currentFrameIndex() const override { return currentRow; }
    void setCurrentFrame(int row) override
    {
        currentRow = row;
        rowsSet << row;
    }
    bool hasParallelStackView() const override { return parallelStackView; }
    int selectedStackDepth() const override { return selectedDepth; }
    AttachList attachList() const override { return chosen; }
    AttachList entireJobAttachList() const override { return wholeJob; }
    QString attachApplicationName() const override { return application; }

    int plays = 0;
    int detailFills = 0;
    int stackRows = 0;
    int currentRow = -1;
    QList<int> rowsSet;
    bool parallelStackView = false;
    int selectedDepth = -1;
    AttachList chosen;
    AttachList wholeJob;
    QString application;
};

// Presses one button of the question box as soon as it shows (the box
// runs its own event loop, in which the presser looks for it).
class BoxPresser : public QObject
{
public:
    explicit BoxPresser(QMessageBox::StandardButton button) : m_button(button)
    {
        QTimer::singleShot(0, this, [this] { press(); });
    }
    int boxes = 0;
    QString lastText;

private:
    void press()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                ++boxes;
                lastText = box->text();
                TestSupport::pressButton(box, m_button);
                return;
            }
        }
        QTimer::singleShot(0, this, [this] { press(); });
    }
    QMessageBox::StandardButton m_button;
};

// A configuration of its own in a temporary home, and a parser installed
// process-wide; both go with the object.
class KyrTestWorld
{
public:
    explicit KyrTestWorld(bool interactive = true)
    {
        config = std::make_unique<KyrConfig>(home.path() + QStringLiteral("/system.conf"),
                                             home.path() + QStringLiteral("/user.conf"));
        config->setSharedDirectory(home.path());
        parser = new KyrTestParser(interactive);
        ArgParser::setInstance(parser);
    }
    ~KyrTestWorld()
    {
        ArgParser::setInstance(nullptr);
        config.reset();
    }

    TestSupport::TemporaryHome home;
    std::unique_ptr<KyrConfig> config;
    KyrTestParser *parser = nullptr;
};
