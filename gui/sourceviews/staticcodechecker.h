#pragma once

// The static checker of one source view: starts the checker's command as
// a background process task on the host where the source lies, reads its
// messages when it ends and hands on the ones about the view's own file as
// warnings by line. Messages about other files (headers, included
// sources) are dropped.
//
// The background tasks live above this library: the program installs the
// function that starts a process task (setTaskStarter) at start-up.
// Destroying the checker (with its view) cancels its task.

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// One warning of a check: a line (from 1) and its text.
class StaticCheckWarning
{
public:
    StaticCheckWarning() = default;
    StaticCheckWarning(int line, const QString &text) : line(line), text(text) {}
    bool operator==(const StaticCheckWarning &o) const { return line == o.line && text == o.text; }

    int line = 1;
    QString text;
};
Q_DECLARE_METATYPE(StaticCheckWarning)

class StaticCodeChecker : public QObject
{
    Q_OBJECT

public:
    // Starts `command` (an argument list joined by commandTextForArguments)
    // as a process task with the title and status text; `finishedSlot` of
    // `receiver` gets (QStringList output, int exitCode, bool normalExit).
    using TaskStarter = std::function<void(const QString &command, const QString &title,
                                           const QString &statusText, QObject *receiver,
                                           const char *finishedSlot)>;
    static void setTaskStarter(const TaskStarter &starter);
    static bool hasTaskStarter();

    // Turns a path into the absolute path the messages are compared by.
    using PathResolver = std::function<QString(const QString &path)>;

    explicit StaticCodeChecker(QObject *parent);
    ~StaticCodeChecker() override;

    // Runs `checker` (program and arguments) on the local file; false when
    // there is nothing to run or no way to start a task.
    bool start(const QString &localPath, const QStringList &checker, const QString &checkerName);
    QString checkerName() const { return mCheckerName; }

    // The warnings of a finished check: a note on line 1 when the checker
    // failed or crashed, then its messages about `ownFile`, in order.
    static QList<StaticCheckWarning> warningsFromOutput(const QString &checkerName, const QStringList &output,
                                                        int exitCode, bool normalExit, const QString &ownFile,
                                                        const PathResolver &absolutePath);
    // The absolute path of a file as the active portal sees it.
    static QString portalAbsolutePath(const QString &path);

public slots:
    void staticCodeCheckProcessFinished(const QStringList &output, int exitCode, bool exitStatus);

signals:
    // After every check, with all its warnings (none when it was clean).
    void warningsFound(const QList<StaticCheckWarning> &warnings);

private:
    QString mLocalPath;
    QString mCheckerName;
};
