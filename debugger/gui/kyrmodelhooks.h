#pragma once

// The debugger window's answers to what the system model asks of the GUI:
// its message events go to the logbook and the offline logs, its words come
// from the job's programming model, its boxes sit over the main window, and
// it learns whether the run is unattended, which focus the process controls
// have, which debugger features are missing, and how to start background
// tasks. One set of hooks serves the debugging session of one main GUI:
// installed when the session starts, removed when it has ended.

#include "debugger/model/modelhooks.h"

#include <QPointer>

class MainGUI;

class KyrModelHooks : public ModelHooks
{
public:
    explicit KyrModelHooks(MainGUI *gui);
    Q_DISABLE_COPY(KyrModelHooks)

    void logEvent(int kind, const QString &text, const ProcessSet &ranks) override;
    void logTracepointEvent(int kind, const QString &text, const ProcessSet &ranks, const QString &function,
                            const QString &file, int line, int tracepointId) override;
    QString processesTerm(bool plural) const override;
    QString describeProcessSet(const ProcessSet &set, int maxLength) const override;
    QString groupsTerm() const override;
    int focusMode() const override;
    bool isOffline() const override;
    bool isAutoActionEnabled(const QString &action) const override;
    // Through the offline driver, which logs the box when it answers.
    void autoAnswerBox(QMessageBox *box, int answer, int ms) const override;
    QWidget *mainWindow() const override;
    void debuggerFeatureMissing(const QString &feature) override;
    void resetDebuggerFeatures() override;
    void leaveCoreMode() override;
    std::shared_ptr<SessionExceptionHandler> stringExceptionHandler(QObject *handler) override;
    TaskProgress *startBackgroundTask(int kind, const QString &taskName, const QVariantMap &properties,
                                        const QString &title, const QString &pleaseWaitText, QObject *receiver,
                                        const char *finishedSlot) override;

    // The hooks of `gui` become the installed ones (made on first use, one
    // set for the program).
    static void installFor(MainGUI *gui);
    // The defaults answer again, unless hooks of another main GUI are
    // installed.
    static void uninstallFor(MainGUI *gui);
    // The installed hooks when they are this GUI's, else null.
    static KyrModelHooks *installedFor(const MainGUI *gui);

private:
    QPointer<MainGUI> m_gui;
};
