#pragma once

// What the configuration tests share: a listener that records the change
// keys it hears, a way to let every queued notification run, and an
// in-process portal whose launch and debugger services are scripted.

#include <QCoreApplication>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

#include "launch/values/launchconfig.h"
#include "portal/debuggers.h"
#include "portal/localportal.h"
#include "portal/mpiversioninfo.h"
#include "portal/sessionlaunch.h"
#include "protocol/objectlooker.h"
#include "testsupport.h"

// Records every key delivered to configChanged, and how deep the calls nest.
class KeyListener : public QObject
{
    Q_OBJECT

public:
    QStringList keys;
    int depth = 0;
    int maxDepth = 0;
    // Called from inside configChanged, once per delivery.
    std::function<void(const QString &)> onKey;

public slots:
    void configChanged(QString key)
    {
        ++depth;
        maxDepth = qMax(maxDepth, depth);
        keys.append(key);
        if (onKey)
            onKey(key);
        --depth;
    }
};

// Runs the event loop until everything queued before the call (queued
// invocations and zero-delay timers) and what those queued in turn has run.
inline void flushEvents()
{
    for (int round = 0; round < 3; ++round) {
        QTimer sentinel;
        sentinel.setSingleShot(true);
        QSignalSpy fired(&sentinel, &QTimer::timeout);
        sentinel.start(0);
        TestSupport::waitForSignals(fired, 1, 5000);
        QCoreApplication::processEvents();
    }
}

// The far launch service: MPI descriptions by name, each request counted.
class ScriptedSessionLaunchImpl : public ObjectLooker
{
    Q_OBJECT

public:
    inline static int versionInfoCalls = 0;
    inline static QStringList requestedNames;

    // "openmpi" and "auto": an MPI implementation named "openmpi";
    // "nompi": valid with family "none"; "craycnl": valid, family
    // "craycnl" (no preloading); "upc", "caf" and "mpc": a UPC, a Co-Array
    // Fortran and an MPC framework implementation; "plain": valid, of no
    // programming model; anything else: not valid.
    static MPIVersionInfo describe(const QString &name)
    {
        enum Model { Mpi, Upc, CoArrayFortran, Mpc, NoModel };
        auto record = [](const QString &recordName, const QString &family, Model model = Mpi,
                         const QString &launcher = QStringLiteral("mpirun"), bool express = false) {
            return MPIVersionInfo(recordName, family, recordName, QStringLiteral("mpirun"), launcher,
                                  QStringList(), QString(), QString(), QStringList(QStringLiteral("-np")),
                                  QStringList(), 2, model == Mpi || model == Mpc, model == Upc,
                                  model == CoArrayFortran, false, false, false, false, false, false, false, true,
                                  false, false, false, false, false, false, model == Mpc, false, express, QSet<int>(),
                                  QString());
        };
        // "mpich": an MPI whose launcher is a full path and that supports
        // express launch.
        if (name == QLatin1String("mpich"))
            return record(name, name, Mpi, QStringLiteral("/opt/mpich/bin/mpiexec.hydra"), true);
        if (name == QLatin1String("openmpi") || name == QLatin1String("auto"))
            return record(QStringLiteral("openmpi"), QStringLiteral("openmpi"));
        if (name == QLatin1String("nompi"))
            return record(QStringLiteral("nompi"), QStringLiteral("none"));
        if (name == QLatin1String("craycnl"))
            return record(QStringLiteral("craycnl"), QStringLiteral("craycnl"));
        if (name == QLatin1String("upc"))
            return record(name, name, Upc);
        if (name == QLatin1String("caf"))
            return record(name, name, CoArrayFortran);
        if (name == QLatin1String("mpc"))
            return record(name, name, Mpc);
        if (name == QLatin1String("plain"))
            return record(name, name, NoModel);
        return MPIVersionInfo();
    }

public slots:
    MPIVersionInfo getMPIVersionInfo(const QString &mpiName, const LaunchConfig &)
    {
        ++versionInfoCalls;
        requestedNames.append(mpiName);
        return describe(mpiName);
    }
    QStringList getMPIVersionList() { return {QStringLiteral("openmpi"), QStringLiteral("nompi")}; }

    // Display names as the far side orders them: "none" and "generic"
    // first, then the others sorted; each maps to and from its
    // configuration name (an unknown name to an empty one).
    static QList<QPair<QString, QString>> displayNames()
    {
        return {{QStringLiteral("No MPI"), QStringLiteral("nompi")},
                {QStringLiteral("Generic"), QStringLiteral("generic")},
                {QStringLiteral("MPICH"), QStringLiteral("mpich")},
                {QStringLiteral("Open MPI"), QStringLiteral("openmpi")}};
    }
    QStringList getMPIVersionList(bool display)
    {
        QStringList names;
        for (const auto &pair : displayNames())
            names << (display ? pair.first : pair.second);
        return names;
    }
    QString getMPIVersionDisplayNameToConfigName(const QString &displayName)
    {
        for (const auto &pair : displayNames())
            if (pair.first == displayName)
                return pair.second;
        return QString();
    }
    QString getMPIVersionConfigNameToDisplayName(const QString &configName)
    {
        for (const auto &pair : displayNames())
            if (pair.second == configName)
                return pair.first;
        return QString();
    }
    // A node list is a file whose name ends in ".nodes".
    BoolQStringQPair checkAttachNodeList(const QString &fileName)
    {
        if (fileName.endsWith(QLatin1String(".nodes")))
            return {true, QString()};
        return {false, QString()};
    }
};

// The far debugger list.
class ScriptedDebuggersImpl : public ObjectLooker
{
    Q_OBJECT

public:
    inline static int nameCalls = 0;

    // One offered debugger: its friendly name, its real name and whether
    // it is there.
    struct Entry
    {
        QString friendly;
        QString real;
        bool available;
    };
    static QList<Entry> defaultEntries()
    {
        return {{QStringLiteral("GNU gdb"), QStringLiteral("gdb"), true},
                {QStringLiteral("CUDA gdb"), QStringLiteral("cuda-gdb"), false}};
    }
    // The user's view, in the far order; a test may replace it.
    inline static QList<Entry> entries = defaultEntries();

public slots:
    QStringList getDebuggerNames()
    {
        ++nameCalls;
        QStringList names;
        for (const Entry &entry : qAsConst(entries))
            names << entry.real;
        return names;
    }
    // The user's view: friendly names, whether each is there, and the
    // mapping between friendly and real names.
    QStringList userDebuggerView()
    {
        QStringList names;
        for (const Entry &entry : qAsConst(entries))
            names << entry.friendly;
        return names;
    }
    QList<bool> userAvailabilityView()
    {
        QList<bool> available;
        for (const Entry &entry : qAsConst(entries))
            available << entry.available;
        return available;
    }
    int userDebuggerIndex(const QString &real)
    {
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).real == real)
                return i;
        }
        return -1;
    }
    QString getDebuggerName(const QString &friendly)
    {
        for (const Entry &entry : qAsConst(entries)) {
            if (entry.friendly == friendly)
                return entry.real;
        }
        return QStringLiteral("default");
    }
};

// The in-process portal with the two scripted services in place of its own.
class ScriptedLocalPortal : public LocalPortal
{
    Q_OBJECT

public:
    int createObject(const QString &className, PortalObject *obj) override
    {
        ObjectLooker *object = nullptr;
        if (className == QLatin1String(SessionLaunch::farClassName))
            object = new ScriptedSessionLaunchImpl;
        else if (className == QLatin1String(Debuggers::farClassName))
            object = new ScriptedDebuggersImpl;
        if (!object)
            return LocalPortal::createObject(className, obj);
        const int id = registerObject(object);
        if (id < 0) {
            delete object;
            return -3;
        }
        object->setObjectLookup(getObjectLookup());
        scriptedIds.append(id);
        return id;
    }

    // Takes the scripted far objects away: every later call of their
    // proxies fails, as calls do when the far side cannot answer.
    static void withdrawScriptedServices()
    {
        auto *portal = static_cast<LocalPortal *>(Portal::instance());
        for (int id : scriptedIds)
            delete portal->getObjectLookup()->take(id);
        scriptedIds.clear();
    }
    inline static QList<int> scriptedIds;

    // Installs a scripted portal as the process-wide local portal once.
    static void install()
    {
        static bool installed = false;
        if (installed)
            return;
        installed = true;
        Portal::setLocalPortal(new ScriptedLocalPortal);
        Portal::localPortal(true);
    }
};
