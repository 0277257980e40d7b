/*
 * Supplies both ends of the calls made in the portal tests. The far classes derive from
 * ObjectLooker and hold the slots, while Counter names those slots and their types as text, so the
 * two sides must agree without help from the compiler. Signals travel the other way:
 * dispatchSignal gets a signature and a list of arguments and emits the proxy's own signal. The
 * fakes choose their answers by their arguments and note some calls in static members, which
 * outlive any portal and so have to be reset between tests.
 */
#pragma once

// Service objects for the test portal: a small counter service with signals
// and a proxy for it, and stand-ins for the three standing services.

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QStringList>

#include "launch/values/launchconfig.h"
#include "launch/values/reverseconnectrequest.h"
#include "portal/filesystemerror.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalcontainers.h"
#include "portal/portalobject.h"
#include "portal/systeminfo.h"
#include "protocol/exceptionbase.h"
#include "protocol/objectlooker.h"

// An error the far side raises; counts the live ones so tests see that the
// caught object was freed.
class CountedError : public ExceptionBase
{
public:
    CountedError(int code, const QString &message) : ExceptionBase(code, message) { ++alive; }
    // A copy counts as one more live object, so alive returns to 0 only when the thrown object and
    // its copies are all gone.
    CountedError(const CountedError &other) : ExceptionBase(other) { ++alive; }
    ~CountedError() override { --alive; }
    static int alive;
};

class CounterImpl : public ObjectLooker
{
    Q_OBJECT
public:
    // Belongs to one far object and disappears when the portal deletes it.
    QStringList pings;

public slots:
    int add(int a, int b) { return a + b; }
    QString emptyText() { return QStringLiteral(""); }
    QStringList emptyList() { return QStringList(); }
    QString fail(const QString &why)
    {
        // Thrown as a pointer: handlers must catch a pointer type, and the one that ends the
        // exception has to delete the object.
        throw new CountedError(5016, why);
        return QString();
    }
    void ping(const QString &text) { pings << text; }
    void fire(int a, int b) { emit progress(a, b); }
    void fireHit(const QString &file, int line, const QString &kind) { emit hit(file, line, kind); }

signals:
    // Name and types together form the text that Counter::dispatchSignal compares, here
    // progress(int,int). Changing either one here means changing that text too.
    void progress(int done, int total);
    void hit(QString file, int line, QString kind);
};

class Counter : public PortalObject
{
    Q_OBJECT
public:
    // The class name is a parameter so that a test can ask for a class the portal does not know.
    explicit Counter(Portal *portal, const char *className = "test::CounterImpl", QObject *parent = nullptr)
        : PortalObject(portal, parent)
    {
        createFarObject(className);
    }
    ~Counter() override { releaseFarObject(); }

    // The return type is given twice, as a template argument and as text for the call by name.
    // Both must match the far slot, since Qt refuses a call whose return type name differs.
    Maybe<int> add(int a, int b) { return callSlot<int>("add", "int", PORTAL_ARG(int, a), PORTAL_ARG(int, b)); }
    Maybe<QString> emptyText() { return callSlot<QString>("emptyText", "QString"); }
    Maybe<QStringList> emptyList() { return callSlot<QStringList>("emptyList", "QStringList"); }
    // CounterImpl has no slot of this name, so this is the way to see a call that cannot be
    // carried out.
    Maybe<QString> missing() { return callSlot<QString>("noSuchSlot", "QString"); }
    Maybe<QString> fail(const QString &why) { return callSlot<QString>("fail", "QString", PORTAL_ARG(QString, why)); }
    // The flag asks for an asynchronous call; fire and fireHit pass false.
    bool ping(const QString &text) { return callSlotNoResult("ping", true, PORTAL_ARG(QString, text)); }
    bool fire(int a, int b) { return callSlotNoResult("fire", false, PORTAL_ARG(int, a), PORTAL_ARG(int, b)); }
    bool fireHit(const QString &file, int line, const QString &kind)
    {
        return callSlotNoResult("fireHit", false, PORTAL_ARG(QString, file), PORTAL_ARG(int, line),
                                PORTAL_ARG(QString, kind));
    }

    // value() gives an invalid QVariant for an index past the end, so a list that is too short
    // yields default arguments and no crash.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override
    {
        // The comparison is exact and expects the normalised form without spaces; any other text
        // falls through and is dropped.
        if (signature == QLatin1String("progress(int,int)"))
            emit progress(qvariant_cast<int>(arguments.value(0)), qvariant_cast<int>(arguments.value(1)));
        else if (signature == QLatin1String("hit(QString,int,QString)"))
            emit hit(qvariant_cast<QString>(arguments.value(0)), qvariant_cast<int>(arguments.value(1)),
                     qvariant_cast<QString>(arguments.value(2)));
    }

signals:
    void progress(int done, int total);
    void hit(QString file, int line, QString kind);
};

// A SystemInfo with the given flags, built through its stream form.
inline SystemInfo makeSystemInfo(bool mac, bool windows, bool profiling, const QString &host)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The order and widths must follow SystemInfo's stream operator, because one field too
        // many or too few would shift all that come after it.
        out << QStringList() << false << mac << windows << profiling << false << false;
        out << qint64(SystemInfo::X86_64) << qint64(3) << quint32(0) << QStringLiteral("gdb") << host;
    }
    SystemInfo info;
    QDataStream in(bytes);
    in >> info;
    return info;
}

// Stand-in for the far file and host service.
class FakeUtilsImpl : public ObjectLooker
{
    Q_OBJECT
public:
    // Static, so a test can set the answer before the portal has created the object.
    static SystemInfo systemInfo;
    static QStringList printed;
    static QStringList renames; // "src>dest:overwrite"

public slots:
    void printToStdErr(const QString &str) { printed << str; }
    SystemInfo getSystemInfo() { return systemInfo; }
    QString homeDir() { return QStringLiteral("/home/far"); }
    QString configDir() { return QStringLiteral("/home/far/.corveth"); }
    // The path picks the case: /missing is an error, /number and /list succeed with data that is
    // neither text nor bytes, and other paths give text or two bytes depending on the flag.
    FileOperation readFile(const QString &filePath, bool text)
    {
        if (filePath == QLatin1String("/missing"))
            return FileOperation(FileSystemError(FileSystemError::NotFound, QStringLiteral("No such file")), {});
        if (filePath == QLatin1String("/number"))
            return FileOperation(QVariant(42));
        if (filePath == QLatin1String("/list"))
            return FileOperation(QVariant(QVariantList{1, 2}));
        // The length is needed because the first byte is zero; without it the array would end up
        // empty.
        return text ? FileOperation(QVariant(QStringLiteral("text of ") + filePath))
                    : FileOperation(QVariant(QByteArray("\x00\x01", 2)));
    }
    FileSystemError removeFile(const QString &filePath)
    {
        // A default-constructed FileSystemError stands for success.
        return filePath == QLatin1String("/missing")
            ? FileSystemError(FileSystemError::NotFound, QStringLiteral("gone already"))
            : FileSystemError();
    }
    FileSystemError renameFile(const QString &src, const QString &dest, bool overwrite)
    {
        renames << src + QLatin1Char('>') + dest + QLatin1Char(':') + (overwrite ? "yes" : "no");
        return FileSystemError();
    }
    FileSystemError writeTextFile(const QString &filePath, const QString &)
    {
        return filePath == QLatin1String("/readonly")
            ? FileSystemError(FileSystemError::WriteFailed, QStringLiteral("Permission denied"))
            : FileSystemError();
    }
    FileOperation createTempFile(const QString &pattern)
    {
        return FileOperation(QVariant(QStringLiteral("/tmp/") + pattern + QStringLiteral("-1")));
    }
    StringMap getEnvironmentVariables(const QStringList &vars)
    {
        StringMap map;
        // The answer can be foretold from the question: PATH gets the value path.
        for (const QString &var : vars)
            map.insert(var, var.toLower());
        return map;
    }
};

// Stand-in for the far launch service.
class FakeSessionLaunchImpl : public ObjectLooker
{
    Q_OBJECT
public:
    static QStringList listCalls;
    static QString seenApplication;

public slots:
    MPIVersionInfo getMPIVersionInfo(const QString &mpiName, const LaunchConfig &launchConfig)
    {
        seenApplication = mpiName + QLatin1Char(':') + launchConfig.application();
        return MPIVersionInfo();
    }
    QStringList getMPIVersionList()
    {
        // The two overloads leave different marks, so listCalls tells which one was reached and
        // with what argument.
        listCalls << QStringLiteral("none");
        return {QStringLiteral("openmpi")};
    }
    QStringList getMPIVersionList(bool displayNames)
    {
        listCalls << (displayNames ? QStringLiteral("true") : QStringLiteral("false"));
        return {displayNames ? QStringLiteral("Open MPI") : QStringLiteral("openmpi")};
    }
    QString getFormattedMpiList(QStringList &mpiNames, const QString &prefix)
    {
        // Appends to the caller's list through the reference, and does so before joining, so the
        // returned text contains the added name as well.
        mpiNames << QStringLiteral("added");
        return prefix + mpiNames.join(QLatin1Char(','));
    }
    BoolQStringQPair checkAttachNodeList(const QString &listFileName)
    {
        return BoolQStringQPair(false, QStringLiteral("cannot read ") + listFileName);
    }
    void setReverseConnectEnabled(bool enabled) { reverseConnect = enabled; }
    // Meant to be called on the far object itself, to set off the signal without a call through
    // the proxy.
    void announce(const ReverseConnectRequestList &list) { emit reverseConnectionsAvailable(list); }

public:
    bool reverseConnect = false;

signals:
    void reverseConnectionsAvailable(ReverseConnectRequestList list);
};

// Stand-in for the far debugger list.
class FakeDebuggersImpl : public ObjectLooker
{
    Q_OBJECT
public slots:
    QStringList getFriendlyNames() { return {QStringLiteral("GDB")}; }
    QList<bool> userAvailabilityView() { return {true, false}; }
    int userDebuggerIndex(const QString &real) { return real == QLatin1String("gdb") ? 0 : -1; }
};
