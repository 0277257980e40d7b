// The file dialogs' model over remote paths: a scripted daemon in a child
// process serves the portal with a real local portal on its side (the same
// machine, so a host path is a path under a temporary directory). The
// model gets the remote gatherer from the installed factory; listing, the
// lookups that path completion makes, and the edits all go through the
// remote file engine.

#include "libs/util-gui/remotefiledialog.h"
#include "modeltesting.h"
#include "portal/portalservices.h"
#include "remote/myremotefileinfogatherer.h"
#include "remote/remotefileengine.h"
#include "remote/remoteservices.h"
#include "tests/remote-files/daemonportal.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString farPrefix = QStringLiteral("cluster:");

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
    ServedDaemonPortal m_daemon;

    QString host(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString remote(const QString &relative) const { return farPrefix + host(relative); }
};

void tst_RemoteFileSystemModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    RemoteFileDialog::setRemotePrefix(farPrefix);
    m_engineHandler = std::make_unique<RemoteFileEngineHandler>();

    QVERIFY(m_daemon.start());
}

void tst_RemoteFileSystemModel::cleanupTestCase()
{
    m_daemon.stop();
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
    // A dragged remote entry's URL reads back as its path.
    std::unique_ptr<QMimeData> data(model.mimeData({file}));
    QCOMPARE(data->urls().size(), 1);
    QCOMPARE(data->urls().first().toLocalFile(), remote(QStringLiteral("lst/file2")));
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
