#pragma once

// What the session tests share: the main GUI of the debugger tests with
// more of its session state open, session views that record what the
// window asks of its docks, a log that keeps the stop and leak events, and
// stops made from reply texts.

#include "kyrguitesting.h"
#include "modalanswers.h"
#include "offlinetesting.h"

#include "debugger/gui/breakpoints/monitors/exitmonitor.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "gui/logbookevent.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/stopresponse.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QMessageBox>
#include <QWidget>

#include <memory>

// Keeps copies of the stop and leak events it is offered.
class EventLog : public OfflineLog
{
public:
    EventLog() { OfflineSupport::instance()->registerLog(this); }
    ~EventLog() override { OfflineSupport::instance()->removeLog(this); }

    void log(const LogbookEvent *event) override
    {
        if (auto *stop = dynamic_cast<const LogStop *>(event))
            stops.append(*stop);
        else if (auto *leaks = dynamic_cast<const LogLeaks *>(event))
            leakReports.append(*leaks);
        else if (auto *message = dynamic_cast<const LogMessage *>(event))
            messages << message->text();
    }
    QString contentsText() const override { return QString(); }

    QList<LogStop> stops;
    QList<LogLeaks> leakReports;
    QStringList messages;
};

class SessionGUI : public KyrTestGUI
{
    Q_OBJECT

public:
    using KyrTestGUI::KyrTestGUI;

    using KyrMainGUI::createDefaultGroups;
    using KyrMainGUI::mExitMonitor;
    using KyrMainGUI::mFileMap;
    using KyrMainGUI::mPendingSessionText;
    using KyrMainGUI::mRelabelRanksDialog;
    using KyrMainGUI::mResumingStart;
    using KyrMainGUI::mSystem;
};

// A main GUI whose start runs its own steps up to the launch, which it
// records instead.
class StartingGUI : public KyrMainGUI
{
    Q_OBJECT

public:
    using KyrMainGUI::KyrMainGUI;
    using KyrMainGUI::mMetricDefinitionsReader;

    void startSession(int numProcesses, bool checkTarget) override
    {
        if (mResumingStart)
            launches << QStringLiteral("%1 %2").arg(numProcesses).arg(checkTarget);
        else
            KyrMainGUI::startSession(numProcesses, checkTarget);
    }
    void killSession(bool) override {}

    QStringList launches;
};

// The window's docks as the session tests see them.
class SessionViews : public RecordingViews
{
public:
    void setControlsEnabled(bool enabled) override { controls << enabled; }
    void scheduleDockRefresh() override { ++dockRefreshes; }
    void stacksStopped(const ProcessRankSet &ranks) override { stopped << ranks; }
    PSVModelItem *stackTreeRoot() const override { return root; }
    bool ranksChanged() const override { return marked; }
    void setRanksChanged(bool changed, const QString &expression) override
    {
        marked = changed;
        markExpression = expression;
    }
    QString manualRanksExpression() const override { return markExpression; }
    bool loadGroups(const QString &text) override
    {
        groupTexts << text;
        return groupsLoad;
    }
    void dockAddedAll() override { calls << QStringLiteral("addedAll"); }
    void resetDock() override { calls << QStringLiteral("resetDock"); }
    void resetThreadDock() override { calls << QStringLiteral("resetThreadDock"); }
    void clearStacks() override { calls << QStringLiteral("clearStacks"); }
    void updateGroupBar() override { calls << QStringLiteral("updateGroupBar"); }

    QList<bool> controls;
    QStringList calls;
    QStringList groupTexts;
    bool groupsLoad = true;
    int dockRefreshes = 0;
    QList<ProcessRankSet> stopped;
    PSVModelItem *root = nullptr;
    bool marked = false;
    QString markExpression;
};

// An exit monitor that names its breakpoints.
class ExitBreakpoints : public ExitMonitor
{
    Q_OBJECT

public:
    explicit ExitBreakpoints(QList<int> ids) : ExitMonitor(nullptr), m_ids(std::move(ids)) {}
    QList<int> exitBreakpointIds() const override { return m_ids; }

private:
    QList<int> m_ids;
};

// Answers the next question box as soon as it shows (it runs its own event
// loop), noting its text and default button.
class QuestionAnswerer : public QObject
{
public:
    explicit QuestionAnswerer(QMessageBox::StandardButton button) : m_button(button)
    {
        QTimer::singleShot(0, this, [this] { look(); });
    }
    int boxes = 0;
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible() || box->windowTitle() == QLatin1String("Program Stopped"))
                continue;
            ++boxes;
            text = box->text();
            defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            TestSupport::pressButton(box, m_button);
            return;
        }
        QTimer::singleShot(1, this, [this] { look(); });
    }
    QMessageBox::StandardButton m_button;
};

namespace SessionTesting {

// A stop of the ranks ("0-3") with the status parameters and the extra
// elements given as XML.
inline std::unique_ptr<StopResponse> stop(const QString &nodes, const QString &status, const QString &extra = QString())
{
    const QString text = QStringLiteral("<response name=\"stop\" command=\"play\" uid=\"1\" nodes=\"%1\">"
                                        "<response name=\"status\">%2</response>%3</response>")
                             .arg(nodes, status, extra);
    Response *response = ResponseFactory::createResponse(text);
    auto *stop = dynamic_cast<StopResponse *>(response);
    if (!stop)
        delete response;
    return std::unique_ptr<StopResponse>(stop);
}

inline QString parameter(const char *name, const QString &value, const char *type = "QString")
{
    return QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
        .arg(QLatin1String(name), QLatin1String(type), value.toHtmlEscaped());
}

inline QString state(int value)
{
    return parameter("state", QString::number(value), "int");
}

// A breakpoint or watchpoint of the model under that id.
inline Breakpoint *addBreakpoint(BreakpointModel &model, int id, int type, const QString &condition = QString(),
                                 const QString &expression = QString())
{
    auto *breakpoint = new Breakpoint;
    breakpoint->setId(id);
    breakpoint->setType(type);
    breakpoint->setCondition(condition);
    breakpoint->setExpression(expression);
    model.insertBreakpoint(breakpoint, false);
    return breakpoint;
}

// The visible message boxes other than stop reports.
inline QList<QMessageBox *> questionBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->windowTitle() != QLatin1String("Program Stopped"))
            boxes << box;
    }
    return boxes;
}

inline void closeTopLevels()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(widget) || qobject_cast<QDialog *>(widget))
            widget->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace SessionTesting
