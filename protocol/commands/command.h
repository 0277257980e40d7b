#pragma once

// One request from the front end to the backend.
//
// A command has a name ("step over", "get variables" ...), the backend
// component it is addressed to (its target: "debugger", or "zozaz" for input
// to the debugged program), named arguments of the supported QVariant types
// (commandargs.h), the processes it concerns and a uid by which the replies
// are matched to it. It is written once as one <command> element:
//
//   <command target=".." name=".." [path=".."] [nodes="0-3,7" | nodes="*"]
//            [uid="12"] [response="yes"] [sourcepath=".."]>
//     <parameter name=".." type="..">...</parameter> ...
//   </command>
//
// Every constructed command takes the next value of one process-wide uid
// counter (the first command of a run gets 1). The counter wraps from the
// largest int to the smallest; a counter that has turned negative restarts at
// 0, so the command after the wrap gets 1 again.
//
// The header setters leave the cached XML text alone (the header is complete
// before the command is first written); every argument change drops it.

#include "common/processset.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class Action;
class QDomDocument;
class QDomElement;
class QDomNode;

class Command
{
public:
    Command(const QString &name, const QString &target, Action *action = nullptr);
    // Reads a command back from its <command> element (recorded
    // communications). Takes no uid from the counter.
    explicit Command(const QDomElement &element);
    Command(const Command &other) = default;
    Command &operator=(const Command &other) = default;

    const QString &name() const { return m_name; }
    const QString &target() const { return m_target; }
    const QString &path() const { return m_path; }
    const QString &sourcePath() const { return m_sourcePath; }
    bool hasSourcePath() const { return !m_sourcePath.isNull(); }
    ProcessSet processes() const { return m_processes; }
    Action *action() const { return m_action; }
    int uid() const { return m_uid; }
    bool broadcast() const { return m_broadcast; }
    bool responseRequired() const { return m_responseRequired; }
    bool processesGiven() const { return m_processesGiven; }

    void setTarget(const QString &target) { m_target = target; }
    void setPath(const QString &path) { m_path = path; }
    void setSourcePath(const QString &sourcePath) { m_sourcePath = sourcePath; }
    void setBroadcast(bool broadcast) { m_broadcast = broadcast; }
    void setResponseRequired(bool required) { m_responseRequired = required; }
    // The set becomes exactly that rank; marks the processes as given.
    void setProcess(int rank);
    // Marks the processes as given, also when the set is empty.
    void setProcesses(const ProcessSet &processes);

    void setArgument(const QString &name, const QVariant &value);
    void setArguments(const QVariantMap &map);
    // The text, or every text of the list, made single-line first.
    void setLineArgument(const QString &name, const QString &text);
    void setLineArgument(const QString &name, const QStringList &lines);
    QVariant argument(const QString &name, const QVariant &defaultValue = QVariant()) const;
    bool hasArgument(const QString &name) const;

    // The command's XML text, written once and then served from the cache.
    QString toXml();

    // Appends one <parameter> element for `value` named `name` to `parent`
    // (commandargs.cpp). A value of a type without an encoding is a
    // programming error and stops the program.
    void toString(const QVariant &value, const QString &name, QDomDocument &document, QDomNode &parent);
    // Decodes one <parameter> element by its "type"; for a type without a
    // decoding, `value` stays as it was.
    void parameterFromDom(QVariant &value, const QDomElement &element);

    // The process-wide uid counter: the uid of the latest command. For
    // tests and replays.
    static int uidCounter();
    static void setUidCounter(int value);

private:
    Command();

    QMap<QString, QVariant> m_arguments;
    QString m_name;
    QString m_target;
    QString m_path;
    QString m_sourcePath;
    ProcessSet m_processes;
    Action *m_action = nullptr;
    int m_uid = 0;
    bool m_broadcast = false;
    bool m_responseRequired = false;
    bool m_processesGiven = false;
    QString m_xmlCache;
};

// Line feeds and carriage returns become spaces; a trailing backslash gets a
// space appended (so that it cannot join the next line).
QString sanitiseArgumentLine(const QString &text);
