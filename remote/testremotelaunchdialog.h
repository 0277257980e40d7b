#pragma once

// Tests one remote connection entry: opens a separate remote portal with the
// entry's host, installation directory, private key and script, waits at
// most 20 seconds (not counting the time a login prompt waits for the user),
// asks the remote daemon for its host name, operating system and version
// and reports the result, which stays once shown; then Return and Enter
// press OK, in the terminal pane too. F1 asks for the guide's page on
// testing a connection.

#include "config/fixedheightdialog.h"
#include "remote/values/remotelaunchsettings.h"

#include <QTimer>

class AutoTerminalWidget;
class QDialogButtonBox;
class QLabel;
class RemotePortal;

class TestRemoteLaunchDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    TestRemoteLaunchDialog(const RemoteLaunchSettings &settings, QWidget *parent = nullptr);
    // Stops the timer and deletes the test portal, which ends the test
    // connection.
    ~TestRemoteLaunchDialog() override;

    // Creates the test portal and starts connecting.
    void startTest();

    // The time allowed for the connection, in milliseconds.
    static constexpr int TimeoutMs = 20000;

    // The success text for a daemon test answer: the success line, followed
    // by the host, OS and version lines when the answer holds them.
    static QString successMessage(const QString &answer);
    // The guide's page that F1 asks for.
    static QString helpPage();

    QLabel *label() const { return m_label; }
    AutoTerminalWidget *terminalWidget() const { return m_terminalWidget; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }
    QTimer *timer() { return &m_timer; }
    RemotePortal *portal() const { return m_portal; }

signals:
    void launchAssistant(const QString &page);

public slots:
    void timeout();
    void onConnectionSucceeded();
    void onConnectionFailed(const QString &reason);
    void resetTerminal();
    void updateFixedHeightConstraint(bool visible);

private:
    // The time runs again after the user answered a prompt, while the test
    // waits for its result.
    void resumeTimer();
    // The result is shown: the buttons become OK, and the time no longer
    // runs.
    void showResult(const QString &text);

    RemoteLaunchSettings m_settings;
    QTimer m_timer;
    RemotePortal *m_portal = nullptr;
    QLabel *m_label = nullptr;
    AutoTerminalWidget *m_terminalWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    bool m_resultShown = false;
};
