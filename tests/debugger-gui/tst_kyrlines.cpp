// The line buffers of the session's source files (one per canonical path,
// from stacks and from the merged stack tree), their clearing when
// processes play, the clean-up of the session's documents with its
// question about unsaved changes, the value watchers and the frame
// navigation of the process-control bar.

#include "kyrguitesting.h"
#include "testmain.h"

#include "gui/morphable.h"
#include "portal/portalservices.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/linebuffer.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "protocol/replies/psvmodelitem.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/threadsresponse.h"

#include <algorithm>

#include <QAbstractButton>
#include <QStackedWidget>
#include <QTextCursor>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

namespace {

// The two-thread answer of the model's fixtures, its file names changed as
// given ("from" -> "to").
QExplicitlySharedDataPointer<ThreadsResponse> threads(const QList<QPair<QString, QString>> &renames = {})
{
    QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
    text.replace(QLatin1String("{uid}"), QLatin1String("1")).replace(QLatin1String("{nodes}"), QLatin1String("0"));
    for (const auto &rename : renames)
        text.replace(QStringLiteral("file=\"%1\"").arg(rename.first), QStringLiteral("file=\"%1\"").arg(rename.second));
    return QExplicitlySharedDataPointer<ThreadsResponse>(
        static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
}

QStringList bufferPaths(const KyrTestGUI &gui)
{
    return gui.mLineBuffers.keys();
}

// Counts its refreshes.
// A plain source editor for the documents the session opened.
class LinesTestEditor : public CodeEditor
{
public:
    LinesTestEditor(MainGUI *gui, version_control::Manager *versionControl)
        : CodeEditor(gui, true, nullptr, "LinesTestEditor", false, versionControl)
    {
    }
    CodeEditor *clone(QWidget *) override { return nullptr; }

protected:
    void jumpToIdentifier(const QString &) override {}
};

class ValueWatcher : public QObject
{
    Q_OBJECT

public:
    int updates = 0;

public slots:
    void updateValueWatcher() { ++updates; }
};

} // namespace

class TestKyrLines : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_world = std::make_unique<KyrTestWorld>();
        m_gui = std::make_unique<KyrTestGUI>(m_world->parser);
        m_gui->setSessionViews(&m_views);
        m_index = new ProjectFilesIndex(m_gui.get(), QStringList());
        m_gui->mProjectFilesIndex = m_index;
    }
    void cleanup()
    {
        m_gui.reset();
        m_world.reset();
        m_views.rowsSet.clear();
        Morphable::setFocusMode(0);
    }

    void stacksMakeOneBufferPerFile()
    {
        // A frame without a file makes none; "/src/./a.c" is "/src/a.c".
        const auto answer = threads({{"/src/b.c", ""}, {"/src/a.c\" line=\"3", "/src/./a.c\" line=\"3"}});
        m_gui->addStackLineBuffers(answer.data());
        m_gui->addStackLineBuffers(nullptr);
        QCOMPARE(bufferPaths(*m_gui), QStringList{"/src/a.c"});
        QVERIFY(m_gui->lineBufferFor(QStringLiteral("/src/./a.c")));
        QCOMPARE(m_gui->lineBufferFor(QStringLiteral("/src/a.c"))->file(), QStringLiteral("/src/a.c"));
        QVERIFY(!m_gui->lineBufferFor(QStringLiteral("/src/b.c")));

        m_gui->addStackLineBuffers(threads().data());
        QCOMPARE(bufferPaths(*m_gui), (QStringList{"/src/a.c", "/src/b.c"}));
    }

    void theStackTreeMakesBuffersDepthFirst()
    {
        PSVModelItem root;
        auto main = std::make_unique<PSVModelItem>(Position(QStringLiteral("main"), QStringLiteral("/src/m.c"), 3, -1, 0));
        main->appendChild(std::make_unique<PSVModelItem>(Position(QStringLiteral("f"), QStringLiteral("/src/f.c"), 9, -1, 0)));
        main->appendChild(std::make_unique<PSVModelItem>(Position(QStringLiteral("g"), QString(), 0, -1, 0)));
        root.appendChild(std::move(main));
        m_gui->addPsvLineBuffers(&root);
        QCOMPARE(bufferPaths(*m_gui), (QStringList{"/src/f.c", "/src/m.c"}));
    }

    void playedProcessesLeaveTheBuffers()
    {
        ModelSession session(2, true);
        m_gui->addStackLineBuffers(threads().data());
        LineBuffer *buffer = m_gui->lineBufferFor(QStringLiteral("/src/a.c"));
        QVERIFY(buffer);
        buffer->processBuffer(vprocessAt(0));
        buffer->processBuffer(vprocessAt(1));
        QSignalSpy refreshes(m_gui.get(), &MainGUI::refreshDocs);

        m_gui->clearLineBuffers(ProcessRankSet(0, 2)); // no session yet
        QVERIFY(buffer->hasProcessBuffer(vprocessAt(0)));
        QVERIFY(buffer->hasProcessBuffer(vprocessAt(1)));

        m_gui->mSessionStarted = true;
        m_gui->clearLineBuffers(ProcessRankSet(1));
        QVERIFY(buffer->hasProcessBuffer(vprocessAt(0)));
        QVERIFY(!buffer->hasProcessBuffer(vprocessAt(1)));
        QCOMPARE(refreshes.size(), 0);
        Morphable::setFocusMode(2);
        m_gui->clearLineBuffers(ProcessRankSet(1));
        QCOMPARE(refreshes.size(), 0); // not the current process
        m_gui->clearLineBuffers(ProcessRankSet(0, 2));
        QVERIFY(!buffer->hasProcessBuffer(vprocessAt(0)));
        QCOMPARE(refreshes.size(), 1);
    }

    // Each row: the answer to the question about the modified document,
    // whether the document is still open afterwards and the file's text.
    void clearingTheDocumentsAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("save") << int(QMessageBox::SaveAll) << false << QByteArray("changed\n");
        QTest::newRow("discard") << int(QMessageBox::Discard) << false << QByteArray("original\n");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << true << QByteArray("original\n");
    }
    void clearingTheDocumentsAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, kept);
        QFETCH(QByteArray, onDisk);
        // The views the manager shows its editors in; the manager goes first
        // at the end of the test, then the views with what they still hold.
        auto views = std::make_unique<QStackedWidget>();
        std::unique_ptr<EditorManager> manager(new EditorManager(m_gui.get()));
        manager->createViews(views.get());
        m_gui->mEditorManager = manager.get();
        const QString file = QDir(m_world->home.path()).filePath(QStringLiteral("edited.c"));
        QVERIFY(TestSupport::writeFile(file, "original\n"));
        // Owned by the main GUI, so it outlives the editor the manager holds.
        auto *versionControl = new version_control::Manager(m_gui.get());
        auto *editor = new LinesTestEditor(m_gui.get(), versionControl);
        QVERIFY(editor->open(file, file));
        manager->addEditor(editor);
        QTextCursor start(editor->textWidget()->document());
        start.select(QTextCursor::Document);
        start.insertText(QStringLiteral("changed\n"));
        QVERIFY(editor->isModified());
        m_gui->addStackLineBuffers(threads().data());
        // A file the session asked to delete when it ends.
        installScriptedLaunchSide();
        const QString scratch = QDir(m_world->home.path()).filePath(QStringLiteral("scratch.txt"));
        QVERIFY(TestSupport::writeFile(scratch, "temporary\n"));
        m_gui->deleteWhenSessionEnds(scratch);

        BoxPresser presser(static_cast<QMessageBox::StandardButton>(answer));
        m_gui->clearSessionDocuments();
        QCOMPARE(presser.boxes, 1);
        QCOMPARE(TestSupport::fileContentsOf(file), onDisk);
        const QList<CodeEditor *> open = manager->openEditors();
        QCOMPARE(std::any_of(open.begin(), open.end(),
                             [&file](CodeEditor *e) { return e->isModified() && e->getLocalPath() == file; }),
                 kept);
        // The rest of the clean-up is done whatever the answer.
        QVERIFY(m_gui->mLineBuffers.isEmpty());
        QVERIFY(!QFile::exists(scratch)); // deleted, not just forgotten
        if (!kept)
            QVERIFY(!manager->hasOpenDocuments());
        m_gui->mEditorManager = nullptr;
    }

    void valueWatchers()
    {
        ValueWatcher watcher;
        m_gui->connectValueWatcher(&watcher);
        m_gui->connectValueWatcher(&watcher);
        emit m_gui->processChanged();
        QCOMPARE(watcher.updates, 2);
        emit m_gui->threadChanged();
        emit m_gui->gpuThreadChanged();
        emit m_gui->stackChanged();
        QCOMPARE(watcher.updates, 8);
        emit m_gui->nonCurrentStackChanged();
        QCOMPARE(watcher.updates, 8);
        m_gui->disconnectValueWatcher(&watcher);
        emit m_gui->processChanged();
        emit m_gui->stackChanged();
        QCOMPARE(watcher.updates, 8);
        // The slot in SLOT() form names the same slot.
        m_gui->connectValueWatcher(&watcher, SLOT(updateValueWatcher()));
        emit m_gui->threadChanged();
        QCOMPARE(watcher.updates, 9);
    }

    void theMessageQueueWindowIsClosedOnlyWhenShown()
    {
        m_gui->closeMessageQueueDialog(); // none yet
        QWidget window;
        m_gui->mMessageQueueDialog = &window;
        window.show();
        m_gui->closeMessageQueueDialog();
        QVERIFY(!window.isVisible());
        m_gui->closeMessageQueueDialog();
        QVERIFY(!window.isVisible());
        m_gui->mMessageQueueDialog = nullptr;
    }

private:
    std::unique_ptr<KyrTestWorld> m_world;
    std::unique_ptr<KyrTestGUI> m_gui;
    RecordingViews m_views;
    ProjectFilesIndex *m_index = nullptr;
};

CORVETH_TEST_MAIN(TestKyrLines)
CORVETH_TEST_SERVICES(TestKyrLines, registerPortalServices();)
#include "tst_kyrlines.moc"
