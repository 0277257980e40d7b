#pragma once

#include <QMap>
#include <QObject>
#include <QVector>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QStringList>
#include <QMutex>
#include <QTest>
#include <functional>

namespace TestSupport {

// A temporary directory that becomes HOME for the life of the object; the
// previous HOME is restored afterwards.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    QString path() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome = false;
};

// A temporary directory that is the current directory for the life of the
// object; the previous one is current again afterwards, before the
// directory goes.
class TemporaryWorkingDirectory
{
public:
    TemporaryWorkingDirectory();
    ~TemporaryWorkingDirectory();
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory &) = delete;
    TemporaryWorkingDirectory &operator=(const TemporaryWorkingDirectory &) = delete;
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Whether the directory was made and became current.
    bool isValid() const { return m_entered; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_entered = false;
};

// A time limit of the suite times the build's factor (1, or more in the
// slower checked builds); negative limits stay as they are.
int scaledTimeout(int timeoutMs);

// Waits until the spy has seen at least `count` emissions or the time-out
// passes (scaled). Returns whether the count was reached. The default
// time-out is a safety net for a loaded machine, not a budget: the wait ends
// as soon as the count is reached.
bool waitForSignals(QSignalSpy &spy, int count = 1, int timeoutMs = 60000);

// Spins the event loop until `condition` holds or the time-out passes (the
// default, as above, only a safety net).
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 60000);

// The staged installation tree of this build (bin/, lib/, libexec/ ...).
QString stageDirectory();

// Path of a scripted peer program built under tests/peers.
QString peerProgram(const QString &name);

// An X display (":N") that no server runs, for a run whose DISPLAY names a
// display it cannot reach: a number far above those the suite's servers
// take (each takes the first that is free) whose socket is not there.
QString displayNotRunning();

// Path of a committed fixture under tests/fixtures.
QString fixturePath(const QString &relative);

// Writes `bytes` to the file at `path` (replacing it; its folders are made
// as needed). Returns whether all of it was written.
bool writeFile(const QString &path, const QByteArray &bytes);
// The bytes of the file at `path`; empty when it cannot be read.
QByteArray fileContentsOf(const QString &path);

// The text of a committed fixture (UTF-8); empty, with a warning, when it
// cannot be read.
QString fixtureText(const QString &relative);

// Unsets the environment switch with this suffix under all three prefixes.
void unsetSwitch(const QByteArray &suffix);

// Kills a child process that still runs and waits for its end.
void endProcess(QProcess &process);

// The child of `parent` with this object name; a missing child ends the
// test program, since nothing after it could run.
template <typename T>
T *namedChild(QObject *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Records the warnings and critical messages printed while it lives, from
// Qt or the program, and passes every message on as before. One at a time.
class WarningRecorder
{
public:
    WarningRecorder();
    ~WarningRecorder();
    QStringList messages() const;

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};

// The program's source files (.cpp, .h, .ui) under the source tree `root`,
// in name order folder by folder: not the tests' (which name absent
// resources and help pages on purpose), not a build tree's, not hidden
// folders'.
QStringList programSourceFiles(const QString &root);

// A name that a source's text holds, and the line (from 1) that holds it.
struct SourceMention
{
    QString name;
    int line = 0;
};

// Each name that `scan` finds in `files` (sources under `root`), with the
// places that name it ("folder/file.cpp:12", relative to `root`), sorted by
// name. The files that cannot be read are added to `unreadable`.
QMap<QString, QStringList>
mentionsInSources(const QString &root, const QStringList &files,
                  const std::function<QVector<SourceMention>(const QString &text, const QString &fileName)> &scan,
                  QStringList *unreadable);

// Full path of a program on PATH, or an empty string.
QString findProgram(const QString &name);

// Whether this is a CI run (CI=true in the environment). scripts/dev installs
// every program the suite needs, so there a missing one is a missing install
// step rather than a developer's machine without it.
bool isCiRun();

// The text a label, tool tip or message box of the given format shows:
// rich text (or automatic text that Qt takes for rich) as plain text.
QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText);

} // namespace TestSupport

// Ends the current test because a program it needs is missing: a skip on a
// developer's machine, a failure in a CI run. `message` names the program
// and, where it differs, its Debian package.
#define SKIP_FOR_MISSING_PROGRAM(message)                                                          \
    do {                                                                                           \
        if (TestSupport::isCiRun())                                                                \
            QFAIL(message);                                                                        \
        QSKIP(message);                                                                            \
    } while (false)
