#pragma once

// An X server of a test's own: Debian's Xvfb with one screen and an
// authority file of its own, which every test that needs a real X server
// starts through this class.
//
// - The server picks its display itself (-displayfd): it takes the first
//   display whose sockets it can bind, an atomic choice, so that servers
//   started together (by the suite's parallel tests, or by other build
//   trees on the machine) never race for one number. It says the number
//   only once it accepts clients.
// - It never resets (-noreset). By default an X server resets when its last
//   client leaves and closes every connection that is still being set up at
//   that moment: a test that runs one client after another (the program,
//   then a window lister, then the program again) would now and then see
//   its next client refused.
//
// Usable before the application object exists (TestSupport::runUnderXvfb
// starts one in the test program's main function).

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace TestSupport {

class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // The server program on the search path, or an empty string.
    static QString program();

    // Starts the server with one screen of `screen` (WIDTHxHEIGHTxDEPTH)
    // and waits until it accepts clients. false, with the reason and the
    // server's output in *error, when it does not.
    bool start(const QString &screen, QString *error);
    // Ends the server. Returns whether it still ran: a server that ended by
    // itself has said why in log().
    bool stop();

    // ":N", once started.
    QString display() const { return m_display; }
    // The authority file with this server's cookie, the only one it accepts.
    QString authority() const;
    // What the server printed.
    QString log() const;
    // `environment` with this server's DISPLAY and XAUTHORITY.
    QProcessEnvironment environment(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) const;

private:
    bool writeAuthority(QString *error) const;
    bool waitForDisplay(int displayPipe, QString *error);
    // Sends the server SIGTERM, then SIGKILL if it has not ended in time,
    // and collects it.
    static void terminate(pid_t pid);

    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    QString m_display;
};

} // namespace TestSupport
