// The file dialogs' model over remote paths: a scripted daemon in a child
// process serves the portal with a real local portal on its side (the same
// machine, so a host path is a path under a temporary directory). The
// model gets the remote gatherer from the installed factory; listing, the
// lookups that path completion makes, and the edits all go through the
// remote file engine.

#include "common/productversion.h"
#include "libs/util-gui/remotefiledialog.h"
#include "modeltesting.h"
#include "portal/messagepipe.h"
#include "portal/portalservices.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/myremotefileinfogatherer.h"
#include "remote/remoteconnector.h"
#include "remote/remotefileengine.h"
#include "remote/remoteportal.h"
#include "remote/remoteservices.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString farPrefix = QStringLiteral("cluster:");

// A connector whose pipe is bound to the daemon's standard streams.
class ModelPipeConnector : public RemoteConnector
{
public:
    explicit ModelPipeConnector(QObject *parent = nullptr) : RemoteConnector(parent) { setUpPipe(); }
    QStringList connectionArguments() const override { return {QStringLiteral("cluster")}; }
    QString hostName(bool) const override { return QStringLiteral("cluster"); }
    bool start(bool) override { return true; }
    void close() override { pipe()->close(); }
};

} // namespace

class tst_RemoteFileSystemModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void listsRemoteRoot();
    void completionLookups();
    void editsThroughTheDaemon();

private:
    std::unique_ptr<RemoteFileEngineHandler> m_engineHandler;
    QTemporaryDir m_dir;
    QProcess m_process;
    QProcessXmlStream m_stream{QStringLiteral("daemon")};
    RemotePortal *m_portal = nullptr;

    QString host(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString remote(const QString &relative) const { return farPrefix + host(relative); }
};

void tst_RemoteFileSystemModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    RemoteFileDialog::setRemotePrefix(farPrefix);
    m_engineHandler = std::make_unique<RemoteFileEngineHandler>();

    auto *connector = new ModelPipeConnector;
    m_portal = new RemotePortal(connector);
    m_stream.setProcess(&m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(TestSupport::peerProgram(QStringLiteral("daemon-peer")),
                    {QStringLiteral("hello \"kyr-remoted version=%1\"").arg(versionWithProtocol(RemoteDaemonProtocol)),
                     QStringLiteral("serve")});
    QVERIFY(m_process.waitForStarted());
    connector->pipe()->init(&m_stream);
    QCOMPARE(m_portal->startSynchronously().first, RemotePortal::Started);
    Portal::setRemotePortal(m_portal, false);
}

void tst_RemoteFileSystemModel::cleanupTestCase()
{
    Portal::setRemotePortal(nullptr, false);
    delete m_portal;
    m_stream.close();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

void tst_RemoteFileSystemModel::init()
{
    clearRemoteCaches();
}

void tst_RemoteFileSystemModel::listsRemoteRoot()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lst/sub")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("lst/file10")), "far\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("lst/file2")), "far\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("lst/.hidden")), "far\n"));

    RemoteFileSystemModel model;
    QVERIFY(qobject_cast<MyRemoteFileInfoGatherer *>(model.privateState()->gatherer));
    QVERIFY(ModelTesting::loadRoot(model, remote(QStringLiteral("lst"))));
    const QModelIndex root = model.index(remote(QStringLiteral("lst")));
    QVERIFY(root.isValid());
    QCOMPARE(ModelTesting::rowNames(model, root), (QStringList{"sub", "file2", "file10"}));
    // The first-level node is the prefix; paths come back whole.
    QModelIndex top = root;
    while (top.parent().isValid())
        top = top.parent();
    QCOMPARE(top.data().toString(), farPrefix);
    const QModelIndex file = model.index(1, 0, root);
    QCOMPARE(model.filePath(file), remote(QStringLiteral("lst/file2")));
    QCOMPARE(model.size(file), qint64(4));
    QVERIFY(model.isDir(model.index(0, 0, root)));
    QCOMPARE(model.fileInfo(file).size(), qint64(4));
}

// What the dialog's completer asks: an index for a typed path (existing or
// not) without a listing of its directory.
void tst_RemoteFileSystemModel::completionLookups()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("cmp/inner/deep")));
    RemoteFileSystemModel model;
    const QModelIndex deep = model.index(remote(QStringLiteral("cmp/inner/deep")));
    QVERIFY(deep.isValid());
    QCOMPARE(model.filePath(deep), remote(QStringLiteral("cmp/inner/deep")));
    QVERIFY(model.isDir(deep.parent()));
    QVERIFY(!model.index(remote(QStringLiteral("cmp/none"))).isValid());
    QVERIFY(!model.index(remote(QStringLiteral("cmp/none/either"))).isValid());
    // The prefix alone names the far root.
    QVERIFY(model.index(farPrefix).isValid());
}

void tst_RemoteFileSystemModel::editsThroughTheDaemon()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("edt/victim/sub")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("edt/keep")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("edt/keep/precious")), "far\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("edt/old")), "far\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("edt/victim/.hidden")), "far\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("edt/victim/sub/x")), "far\n"));
    QVERIFY(QFile::link(host(QStringLiteral("edt/keep")), host(QStringLiteral("edt/victim/link"))));

    RemoteFileSystemModel model;
    model.setReadOnly(false);
    QVERIFY(ModelTesting::loadRoot(model, remote(QStringLiteral("edt"))));
    const QModelIndex root = model.index(remote(QStringLiteral("edt")));

    const QModelIndex made = model.mkdir(root, QStringLiteral("made"));
    QVERIFY(made.isValid());
    QVERIFY(QFileInfo(host(QStringLiteral("edt/made"))).isDir());

    const QModelIndex old = model.index(remote(QStringLiteral("edt/old")));
    QVERIFY(old.isValid());
    QVERIFY(model.setData(old, QStringLiteral("new")));
    QVERIFY(QFileInfo::exists(host(QStringLiteral("edt/new"))));
    QCOMPARE(model.filePath(old), remote(QStringLiteral("edt/new")));

    QVERIFY(model.remove(model.index(remote(QStringLiteral("edt/victim")))));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("edt/victim"))));
    QVERIFY(QFileInfo::exists(host(QStringLiteral("edt/keep/precious"))));
}

CORVETH_TEST_SERVICES(tst_RemoteFileSystemModel, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_MAIN(tst_RemoteFileSystemModel)
#include "tst_remotefilesystemmodel.moc"
