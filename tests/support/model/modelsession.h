#pragma once

// A debugging session over the scripted launch side: the system model, its
// processes (ranks 0..n-1, masters on paths "0.<rank>") and, when asked,
// the group of all processes made current. Everything is torn down with
// the object.

#include "scriptedlaunchside.h"

#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QTest>

#include <memory>

class ModelSession
{
public:
    // `launched`: the number of processes the launch asks for, when it
    // differs from the processes made here.
    explicit ModelSession(int processes = 0, bool allGroup = false, int launched = -1)
    {
        installScriptedLaunchSide();
        LaunchParams params;
        params.processCount = launched >= 0 ? launched : processes;
        system.reset(new VSystem2(params, QStringLiteral("gdb")));
        far = ScriptedLSystem2Impl::last();
        VProcess::createProcesses(processes);
        for (int rank = 0; rank < processes; ++rank) {
            auto *master = new VMaster(QStringLiteral("0.%1").arg(rank));
            master->setRank(rank, false);
            system->addMaster(master);
            VProcess::setVMaster(vprocessAt(rank), master);
        }
        if (allGroup) {
            auto *all = new VProcessGroup(QStringLiteral("All"), QColor());
            all->addProcesses(VProcess::allProcesses());
            all->setCurrentProcessByIndex(0);
        }
    }
    // Processes that join the session later, with ranks after the last
    // one, each with its master.
    void addProcesses(int count)
    {
        const ProcessSet all = VProcess::allProcesses();
        const int first = all.isEmpty() ? 0 : all.last() + 1;
        VProcess::createProcesses(first + count);
        for (int rank = first; rank < first + count; ++rank) {
            auto *master = new VMaster(QStringLiteral("0.%1").arg(rank));
            master->setRank(rank, false);
            system->addMaster(master);
            VProcess::setVMaster(vprocessAt(rank), master);
        }
    }
    ~ModelSession()
    {
        VProcessGroup::deleteAll();
        VProcess::deleteAllProcesses();
        system.reset();
        VMaster::clearTables();
    }

    // Lets the queued replies arrive.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The names of the commands sent so far.
    QStringList sentNames() const
    {
        QStringList names;
        for (const SentText &entry : far->sent)
            names << entry.name;
        return names;
    }
    const SentText &lastSent() const { return far->sent.last(); }

    // A command text as "name target address response: parameters", the
    // address being the nodes or "@" and the path, the parameters
    // "name=text" in the order written, list items joined with ",".
    static QString describe(const QString &commandXml)
    {
        QDomDocument document;
        document.setContent(commandXml);
        const QDomElement command = document.documentElement();
        const QString address = command.hasAttribute(QStringLiteral("path"))
            ? QLatin1Char('@') + command.attribute(QStringLiteral("path"))
            : command.attribute(QStringLiteral("nodes"));
        QStringList parameters;
        for (QDomElement p = command.firstChildElement(QStringLiteral("parameter")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("parameter"))) {
            QStringList items;
            for (QDomElement item = p.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
                items << item.text();
            parameters << p.attribute(QStringLiteral("name")) + QLatin1Char('=')
                    + (p.firstChildElement().isNull() ? p.text() : items.join(QLatin1Char(',')));
        }
        return QStringLiteral("%1 %2 %3 %4: %5")
            .arg(command.attribute(QStringLiteral("name")), command.attribute(QStringLiteral("target")), address,
                 command.attribute(QStringLiteral("response"), QStringLiteral("-")), parameters.join(QLatin1String("; ")));
    }
    QString describeLast() const { return far->sent.isEmpty() ? QString() : describe(lastSent().text); }

    std::unique_ptr<VSystem2> system;
    ScriptedLSystem2Impl *far = nullptr;
};
