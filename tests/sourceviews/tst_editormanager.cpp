// The editor manager: which actions a session and the active editor allow,
// the zoom steps, the questions before documents go, Save All, the split
// view, and going back and forth through the history.

#include "gui/sourceviews/editormanager.h"
#include "testmain.h"

#include "codeeditortesting.h"
#include "editormanagertesting.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/guiservices.h"
#include "gui/sourceviews/codeviewcontainer.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;

class TestEditorManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actionsFollowTheSessionAndTheEditor();
    void fileActionTexts();
    void zoomStaysWithinItsBounds();
    void promptToSaveModifiedFiles_data();
    void promptToSaveModifiedFiles();
    void saveAllWritesOnlyChangedDocuments();
    void closeFileAsksFirst_data();
    void closeFileAsksFirst();
    void savedFilesAreListedOnce();
    void splittingWithoutDocumentsClonesNothing();
    void theFirstDocumentOfASplitViewOpensOnBothSides();
    void endingTheSplitMergesTheSecondSide();
    void closingTheFirstSideEndsTheSplit();
    void splitActionsNameTheArrangement();
    void closeAllWhileSplitClosesEverything();

private:
    TestCodeEditor *openEditor(const QString &name);
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QByteArray onDisk(const QString &name) const;

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<version_control::Manager> m_vcs;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManagerTestParser> m_parser;
    std::unique_ptr<ManagerTestMainGUI> m_gui;
    std::unique_ptr<QStackedWidget> m_stack;
    EditorManager *m_manager = nullptr;
};

void TestEditorManager::initTestCase()
{
    Portal::localPortal(true);
}

void TestEditorManager::init()
{
    m_home = std::make_unique<TemporaryHome>();
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
    m_vcs = std::make_unique<version_control::Manager>();
    m_dir = std::make_unique<QTemporaryDir>();
    for (const char *name : {"a.c", "b.c", "c.c", "a<b.c"})
        QVERIFY(writeFile(path(QString::fromLatin1(name)), "int a;\nint b;\nint c;\n"));
    m_parser = std::make_unique<ManagerTestParser>();
    m_gui = std::make_unique<ManagerTestMainGUI>(nullptr, m_parser.get(), m_vcs.get());
    m_manager = new EditorManager(m_gui.get());
    m_gui->manager = m_manager;
    m_stack = std::make_unique<QStackedWidget>();
    m_stack->resize(800, 600);
    m_manager->createViews(m_stack.get());
    m_stack->show();
}

void TestEditorManager::cleanup()
{
    m_stack.reset();
    m_gui.reset();
    m_parser.reset();
    m_vcs.reset();
    m_config.reset();
    m_dir.reset();
    m_home.reset();
}

TestCodeEditor *TestEditorManager::openEditor(const QString &name)
{
    auto *editor = new TestCodeEditor(true, m_vcs.get());
    const QString file = name == CodeEditor::disassemblyDocument() ? name : path(name);
    editor->open(file, file);
    m_manager->addEditor(editor);
    return editor;
}

QByteArray TestEditorManager::onDisk(const QString &name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The File menu's source-file entries as the user reads them: an entry that
// opens a dialog ends in one ellipsis.
void TestEditorManager::fileActionTexts()
{
    EditorManager &m = *m_manager;
    const QList<QPair<QAction *, QString>> texts{
        {m.mOpenAction, QStringLiteral("&Open Source File...")},
        {m.mSaveAction, QStringLiteral("&Save Source File")},
        {m.mSaveAsAction, QStringLiteral("Save Source File &As...")},
        {m.mSaveAllAction, QStringLiteral("Save All Source Files")},
        {m.mRevertAction, QStringLiteral("Rever&t to Saved Source File")},
        {m.mCloseAction, QStringLiteral("&Close Source File")},
        {m.mCloseAllAction, QStringLiteral("Close All Source &Files")},
    };
    for (const auto &entry : texts)
        QCOMPARE(entry.first->text(), entry.second);
}

void TestEditorManager::actionsFollowTheSessionAndTheEditor()
{
    EditorManager &m = *m_manager;
    const QList<QAction *> sessionActions{m.mOpenAction,      m.mSaveAsAction,        m.mCloseAction,
                                          m.mCloseAllAction,  m.mSplitOffAction,      m.mSplitHorizontalAction,
                                          m.mSplitVerticalAction, m.mShowWhitespaceAction, m.mFoldAllAction,
                                          m.mUnfoldAllAction, m.mZoomInAction,        m.mZoomOutAction,
                                          m.mZoomResetAction};
    // No editor: nothing but the session's Open.
    QVERIFY(m.mOpenAction->isEnabled());
    QVERIFY(!m.mSelectAllAction->isEnabled());
    QVERIFY(!m.mSaveAsAction->isEnabled());

    TestCodeEditor *editor = openEditor(QStringLiteral("a.c"));
    QCOMPARE(m.getActiveEditor(), editor);
    for (QAction *action : sessionActions)
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    QVERIFY(m.mSelectAllAction->isEnabled());
    QVERIFY(!m.mSaveAction->isEnabled());
    QVERIFY(!m.mSaveAllAction->isEnabled());
    QVERIFY(!m.mCutAction->isEnabled());
    editor->editFile(1, 0, QStringLiteral("x"));
    QVERIFY(m.mSaveAction->isEnabled());
    QVERIFY(m.mRevertAction->isEnabled());
    QVERIFY(m.mSaveAllAction->isEnabled());
    QVERIFY(m.mUndoAction->isEnabled());

    // The session ends: the file and view actions go, the editing ones stay.
    m_gui->sessionActive = false;
    emit m_gui->editingAllowed(false);
    for (QAction *action : sessionActions + QList<QAction *>{m.mSaveAction, m.mSaveAllAction, m.mRevertAction})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    QVERIFY(m.mUndoAction->isEnabled());
    QVERIFY(m.mSelectAllAction->isEnabled());
    editor->selectAll();
    QVERIFY(m.mCutAction->isEnabled());
    QVERIFY(m.mCopyAction->isEnabled());
}

void TestEditorManager::zoomStaysWithinItsBounds()
{
    EditorConfig *config = m_config->editorConfig();
    QCOMPARE(config->fontZoom(), 100);
    for (int i = 0; i < 13; ++i)
        m_manager->increaseEditorZoom();
    QCOMPARE(config->fontZoom(), 220);
    m_manager->resetEditorZoom();
    QCOMPARE(config->fontZoom(), 100);
    for (int i = 0; i < 7; ++i)
        m_manager->decreaseEditorZoom();
    QCOMPARE(config->fontZoom(), 40);
    m_manager->mZoomResetAction->setEnabled(true);
    m_manager->mZoomResetAction->trigger();
    QCOMPARE(config->fontZoom(), 100);
}

void TestEditorManager::promptToSaveModifiedFiles_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("dropButton");
    QTest::addColumn<bool>("failingSave");
    QTest::addColumn<bool>("goOn");
    QTest::newRow("save all") << int(QMessageBox::SaveAll) << int(QMessageBox::Discard) << false << true;
    QTest::newRow("discard") << int(QMessageBox::Discard) << int(QMessageBox::Discard) << false << true;
    QTest::newRow("ignore") << int(QMessageBox::Ignore) << int(QMessageBox::Ignore) << false << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(QMessageBox::Discard) << false << false;
    QTest::newRow("a save fails") << int(QMessageBox::SaveAll) << int(QMessageBox::Discard) << true << false;
}

void TestEditorManager::promptToSaveModifiedFiles()
{
    QFETCH(int, answer);
    QFETCH(int, dropButton);
    QFETCH(bool, failingSave);
    QFETCH(bool, goOn);
    const auto drop = QMessageBox::StandardButton(dropButton);

    // Without changes nothing is asked.
    openEditor(QStringLiteral("b.c"));
    TestCodeEditor *edited = openEditor(QStringLiteral("a<b.c"));
    {
        BoxAnswers none({});
        bool result = false;
        none.run([&] { result = m_manager->promptToSaveModifiedFiles(drop); });
        QVERIFY(result);
        QVERIFY(none.titles.isEmpty());
    }

    edited->editFile(1, 0, QStringLiteral("x"));
    // A folder in the file's place, which no user's save can write over.
    if (failingSave) {
        QVERIFY(QFile::remove(path(QStringLiteral("a<b.c"))));
        QVERIFY(QDir().mkdir(path(QStringLiteral("a<b.c"))));
    }
    BoxAnswers answers({{QStringLiteral("Unsaved Changes"), QMessageBox::StandardButton(answer)}});
    bool result = !goOn;
    answers.run([&] { result = m_manager->promptToSaveModifiedFiles(drop); });
    QCOMPARE(result, goOn);
    QCOMPARE(answers.titles.value(0), QStringLiteral("Unsaved Changes"));
    QCOMPARE(answers.texts.value(0),
             QStringLiteral("<p>The following files have unsaved changes. Would you like to save?</p><p><ul "
                            "type=square><li><tt>a&lt;b.c</tt></li></ul></p>"));
    const bool saved = answer == QMessageBox::SaveAll && !failingSave;
    QCOMPARE(onDisk(QStringLiteral("a<b.c")).startsWith('x'), saved);
    QCOMPARE(edited->isModified(), !saved);
    if (failingSave)
        QCOMPARE(answers.titles, (QStringList{"Unsaved Changes", "Save Failed"}));
}

void TestEditorManager::saveAllWritesOnlyChangedDocuments()
{
    openEditor(QStringLiteral("b.c"));
    TestCodeEditor *a = openEditor(QStringLiteral("a.c"));
    openEditor(CodeEditor::disassemblyDocument());
    a->editFile(1, 0, QStringLiteral("x"));
    // b.c changes outside; its editor has nothing to write and must not
    // overwrite it.
    QVERIFY(writeFile(path(QStringLiteral("b.c")), "changed outside\n"));
    m_manager->saveAllFiles();
    QCOMPARE(onDisk(QStringLiteral("a.c")), QByteArray("xint a;\nint b;\nint c;\n"));
    QCOMPARE(onDisk(QStringLiteral("b.c")), QByteArray("changed outside\n"));
    QVERIFY(!a->isModified());
    QVERIFY(!QFileInfo::exists(CodeEditor::disassemblyDocument()));
}

void TestEditorManager::closeFileAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("save") << int(QMessageBox::Save) << true;
    QTest::newRow("discard") << int(QMessageBox::Discard) << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
}

void TestEditorManager::closeFileAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    openEditor(QStringLiteral("b.c"));
    QPointer<TestCodeEditor> a = openEditor(QStringLiteral("a.c"));
    a->editFile(1, 0, QStringLiteral("x"));
    BoxAnswers answers({{QStringLiteral("Unsaved Changes"), QMessageBox::StandardButton(answer)}});
    answers.run([&] { m_manager->mCloseAction->trigger(); });
    QCOMPARE(answers.titles, QStringList{"Unsaved Changes"});
    QCOMPARE(m_manager->codeViewer1()->count(), closes ? 1 : 2);
    QCOMPARE(onDisk(QStringLiteral("a.c")).startsWith('x'), answer == QMessageBox::Save);
    if (closes)
        QTRY_VERIFY(!a); // deleted, not left as a hidden child
    else
        QCOMPARE(m_manager->getActiveEditor(), a.data());
}

void TestEditorManager::savedFilesAreListedOnce()
{
    TestCodeEditor *a = openEditor(QStringLiteral("a.c"));
    QSignalSpy saved(m_manager, &EditorManager::fileSaved);
    for (int i = 0; i < 2; ++i) {
        a->editFile(1, 0, QStringLiteral("x"));
        QVERIFY(a->save());
    }
    QCOMPARE(saved.count(), 2);
    QCOMPARE(saved.at(0).at(0).toString(), path(QStringLiteral("a.c")));
    QVERIFY(m_manager->savedFilesContain(path(QStringLiteral("a.c"))));
    QVERIFY(!m_manager->savedFilesContain(path(QStringLiteral("A.c"))));
    m_manager->clearSavedFilesList();
    QVERIFY(!m_manager->savedFilesContain(path(QStringLiteral("a.c"))));
}

void TestEditorManager::splittingWithoutDocumentsClonesNothing()
{
    QSignalSpy docs(m_manager, &EditorManager::docsChanged);
    m_manager->toggleSplitCodeView();
    QVERIFY(m_manager->isSplit());
    QCOMPARE(m_manager->activeViewer(), m_manager->codeViewer2());
    QCOMPARE(m_manager->codeViewer2()->count(), 0);
    QVERIFY(m_manager->mSplitHorizontalAction->isChecked());
    QVERIFY(m_gui->connected.isEmpty());

    // The active view moves only while split; unsplit it only takes focus.
    m_manager->splitCodeViewToggleActiveView();
    QCOMPARE(m_manager->activeViewer(), m_manager->codeViewer1());
    m_manager->splitCodeViewOff();
    QVERIFY(!m_manager->isSplit());
    QVERIFY(m_manager->mSplitOffAction->isChecked());
    m_manager->splitCodeViewToggleActiveView();
    QCOMPARE(m_manager->activeViewer(), m_manager->codeViewer1());
}

void TestEditorManager::theFirstDocumentOfASplitViewOpensOnBothSides()
{
    m_manager->toggleSplitCodeView();
    TestCodeEditor *a = openEditor(QStringLiteral("a.c"));
    CodeViewContainerProxy *first = m_manager->codeViewer1();
    CodeViewContainerProxy *second = m_manager->codeViewer2();
    QCOMPARE(first->editors(), QList<CodeEditor *>{a});
    QCOMPARE(second->count(), 1);
    CodeEditor *clone = second->editorForPath(path(QStringLiteral("a.c")));
    QVERIFY(clone && clone != a);
    QCOMPARE(m_gui->connected, (QList<CodeEditor *>{clone, a}));

    // A further document goes to the active side only; a disassembly is
    // not handed to the main GUI.
    openEditor(QStringLiteral("b.c"));
    openEditor(CodeEditor::disassemblyDocument());
    QCOMPARE(first->count(), 1);
    QCOMPARE(second->count(), 3);
    QCOMPARE(m_gui->connected.size(), 3);
    QCOMPARE(m_manager->openEditors().size(), 4);
}

void TestEditorManager::endingTheSplitMergesTheSecondSide()
{
    TestCodeEditor *a = openEditor(QStringLiteral("a.c"));
    m_manager->splitCodeViewHorizontal(); // a.c cloned into the second side
    QPointer<CodeEditor> aClone = m_manager->codeViewer2()->editorForPath(path(QStringLiteral("a.c")));
    QVERIFY(aClone);
    QPointer<TestCodeEditor> b = openEditor(QStringLiteral("b.c")); // second side only

    m_manager->splitCodeViewOff();
    QVERIFY(!m_manager->isSplit());
    QCOMPARE(m_manager->activeViewer(), m_manager->codeViewer1());
    CodeViewContainerProxy *first = m_manager->codeViewer1();
    QCOMPARE(first->editorForPath(path(QStringLiteral("a.c"))), a);
    CodeEditor *bAgain = first->editorForPath(path(QStringLiteral("b.c")));
    QVERIFY(bAgain && bAgain != b);
    QCOMPARE(first->count(), 2);
    QCOMPARE(m_manager->codeViewer2()->count(), 0);
    QTRY_VERIFY(!aClone && !b);
}

void TestEditorManager::closingTheFirstSideEndsTheSplit()
{
    openEditor(QStringLiteral("a.c"));
    m_manager->toggleSplitCodeView();
    openEditor(QStringLiteral("b.c"));
    m_manager->setActiveViewer(m_manager->codeViewer1());
    m_manager->closeFile();
    QVERIFY(!m_manager->isSplit());
    CodeViewContainerProxy *first = m_manager->codeViewer1();
    QVERIFY(first->editorForPath(path(QStringLiteral("a.c")))); // the clone, taken over
    QVERIFY(first->editorForPath(path(QStringLiteral("b.c"))));
    QCOMPARE(m_manager->codeViewer2()->count(), 0);
}

void TestEditorManager::splitActionsNameTheArrangement()
{
    QSplitter *splitter = m_manager->codeViewSplitter();
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(m_manager->mSplitHorizontalAction->text(), QStringLiteral("&Vertical split"));
    QCOMPARE(m_manager->mSplitVerticalAction->text(), QStringLiteral("&Horizontal split"));
    QVERIFY(m_manager->mSplitOffAction->isChecked());

    QSignalSpy verticalChecked(m_manager->mSplitHorizontalAction, &QAction::toggled);
    m_manager->splitCodeViewVertical();
    QVERIFY(m_manager->isSplitVertical());
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    QVERIFY(m_manager->mSplitVerticalAction->isChecked());
    // "&Vertical split" was checked for a moment on the way.
    QCOMPARE(verticalChecked.count(), 2);

    m_manager->toggleSplitCodeViewOrientation();
    QVERIFY(m_manager->isSplitHorizontal());
    QVERIFY(m_manager->mSplitHorizontalAction->isChecked());
    m_manager->splitCodeViewOff();
    // Unsplit, the orientation changes for the next split only.
    m_manager->toggleSplitCodeViewOrientation();
    QVERIFY(m_manager->mSplitOffAction->isChecked());
    m_manager->toggleSplitCodeView();
    QVERIFY(m_manager->isSplitVertical());
}

void TestEditorManager::closeAllWhileSplitClosesEverything()
{
    QList<QPointer<CodeEditor>> all;
    all << openEditor(QStringLiteral("a.c"));
    m_manager->toggleSplitCodeView();
    all << m_manager->codeViewer2()->editorForPath(path(QStringLiteral("a.c")));
    all << openEditor(QStringLiteral("b.c")) << openEditor(QStringLiteral("c.c"));
    m_manager->closeAll(true);
    QVERIFY(!m_manager->hasDocuments());
    QVERIFY(!m_manager->isSplit());
    QVERIFY(m_manager->openEditors().isEmpty());
    QTRY_VERIFY(std::none_of(all.cbegin(), all.cend(), [](const QPointer<CodeEditor> &e) { return bool(e); }));
}

CORVETH_TEST_MAIN(TestEditorManager)
CORVETH_TEST_SERVICES(TestEditorManager, registerPortalServices(); registerGuiServices();)
#include "tst_editormanager.moc"
