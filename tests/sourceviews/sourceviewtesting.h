#pragma once

// What the source view tests share: threads read from a recorded reply into
// a process of the scripted session, and a small merged stack tree.

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "modelsession.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/threadsresponse.h"
#include "testsupport.h"

#include <QColor>
#include <QExplicitlySharedDataPointer>
#include <QTemporaryDir>

#include <memory>

namespace SourceViewTesting {

// What a source view test stands on, made again for each test function: a
// temporary home with its configuration, a version-control manager, a
// folder for the test's files, a scripted session of two processes with the
// "All" group current, and an empty breakpoint model.
class SourceViewFixture
{
protected:
    void setUpWorld()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                               m_home->path() + QStringLiteral("/user.config"));
        m_manager = std::make_unique<version_control::Manager>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_session = std::make_unique<ModelSession>(2, true);
        VProcessGroup::setCurrent(VProcessGroup::allGroup());
        VProcessGroup::allGroup()->setColor(QColor(0, 128, 255));
        m_model = std::make_unique<BreakpointModel>();
    }
    void tearDownWorld()
    {
        m_model.reset();
        VProcessGroup::setCurrent(nullptr);
        m_session.reset();
        m_manager.reset();
        m_config.reset();
        m_dir.reset();
        m_home.reset();
    }

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<version_control::Manager> m_manager;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<BreakpointModel> m_model;
};

// The reply tests/fixtures/sourceviews/<fixture> as the process's threads.
inline void receiveThreads(VProcess *process, const QString &fixture)
{
    QString text = TestSupport::fixtureText(QStringLiteral("sourceviews/") + fixture);
    text.replace(QLatin1String("{uid}"), QLatin1String("-1"))
        .replace(QLatin1String("{nodes}"), QString::number(process->rank()));
    const QExplicitlySharedDataPointer<ThreadsResponse> threads(
        static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
    process->receiveThreads(threads.data());
}

// A tree node at a line of a file, for `threads` threads of one rank.
inline KyrPSVModelItem *addNode(KyrPSVModelItem *parent, const QString &file, int line, int rank, int threads,
                                bool currentGroup = true)
{
    KyrPSVModelItem *item = parent->createChild(Position(QStringLiteral("f%1").arg(line), file, line, -1, 0));
    item->addProcess(rank, threads, currentGroup, false);
    return item;
}

} // namespace SourceViewTesting
