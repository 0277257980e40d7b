/*
 * Drives an editor's vi mode in two ways: by typing keys into the text widget, and by emitting the
 * FakeVimHandler signals directly with chosen arguments. init() sets up a home, configuration,
 * version control manager and source file and switches vi mode on before a test opens its editor;
 * cleanup() undoes this. openSource() opens the file and connects record(), which turns the
 * editor's requests to close, split or switch into strings in one list that tests compare as a
 * whole. Other results are read from the handler's command buffer, the document and the file on
 * disk.
 */
#include "gui/sourceviews/codeeditor.h"
#include "testmain.h"

#include "codeeditortesting.h"
#include "config/kyrconfig.h"
#include "editor/fakevimhandler.h"
#include "editor/find.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace TestSupport;
using Scrivel::FakeVim::FakeVimHandler;

namespace {

// The tests depend on the exact layout. In block 0 the "(" is at position 8, the ")" at 13 and the
// end of the line at 14. Block 2 holds nothing but blanks, and block 3 is a statement without the
// indentation its brace calls for.
const char source[] = "int main(void)\n"
                      "{\n"
                      "   \t \n"
                      "x = 1;\n"
                      "}\n";

// A file that cannot be opened reads as an empty string, so a comparison with the non-empty source
// fails instead of passing unnoticed.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A newline is sent as the Return key, which is what ends an ex command. Other characters go
// through toLatin1(), so the keys have to be Latin-1 text.
void typeKeys(QWidget *widget, const QString &keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::keyClick(widget, c.toLatin1());
    }
}

} // namespace

class TestCodeEditorVi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exCommands_data();
    void exCommands();
    void setChangesTheSearchCase();
    void writeSavesTheDocument_data();
    void writeSavesTheDocument();
    void writeToAnUnwritableFileKeepsTheEditor();
    void readOnlyDocumentIsNotWritten();
    void windowCommands_data();
    void windowCommands();
    void indentRegion();
    void matchingParenthesis();
    void typedBraceIndentsItsLine();

private:
    std::unique_ptr<TestCodeEditor> openSource(bool isSource = true);
    // Every signal an ex or window command may give, as "name(argument)".
    void record(CodeEditor *editor);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<version_control::Manager> m_manager;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Entries are in the order of emission. Only init() clears the list, so a test that opens two
    // editors collects the requests of both.
    QStringList m_signals;
};

void TestCodeEditorVi::initTestCase()
{
    Portal::localPortal(true);
}

void TestCodeEditorVi::init()
{
    // The home comes first because both configuration files are placed under its path, which keeps
    // the test away from the configuration of the user running it.
    m_home = std::make_unique<TemporaryHome>();
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
    m_manager = std::make_unique<version_control::Manager>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("main.c"));
    QVERIFY(writeFile(m_path, source));
    m_signals.clear();
    // The setting is made without reference to an editor, before one exists. For the same reason
    // cleanup() has to switch it off again, or it would stay on after the test.
    Scrivel::FakeVim::setViSetting(Scrivel::FakeVim::ViModeOn, true);
}

void TestCodeEditorVi::cleanup()
{
    Scrivel::FakeVim::setViSetting(Scrivel::FakeVim::ViModeOn, false);
    // By now the editors are gone, since each test holds its own in a local unique_ptr, so the
    // manager they were given can go. The home is removed last because the configuration was built
    // on files inside it.
    m_manager.reset();
    m_config.reset();
    m_dir.reset();
    m_home.reset();
}

// Passing false for isSource gives the read-only viewer that some tests need. The caller owns the
// editor and must drop it before cleanup() destroys the manager.
std::unique_ptr<TestCodeEditor> TestCodeEditorVi::openSource(bool isSource)
{
    auto editor = std::make_unique<TestCodeEditor>(isSource, m_manager.get());
    // The unique_ptr owns the editor. With this attribute set, a close would delete it as well and
    // the pointer would delete it a second time.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->open(m_path, QString());
    // Connected after open(), so whatever the editor emits while loading stays out of the list.
    record(editor.get());
    return editor;
}

void TestCodeEditorVi::record(CodeEditor *editor)
{
    // The connections below copy this small lambda, because it is a local that is gone when
    // record() returns. The copies hold only the pointer to the test object. A bool is formatted
    // as a number, so a forced close is noted as "close(1)" and a normal one as "close(0)".
    const auto note = [this](const QString &text) { m_signals.append(text); };
    connect(editor, &CodeEditor::pleaseCloseMe, this,
            [note](bool forced) { note(QStringLiteral("close(%1)").arg(forced)); });
    connect(editor, &CodeEditor::pleaseCloseAllEditors, this,
            [note](bool forced) { note(QStringLiteral("closeAll(%1)").arg(forced)); });
    connect(editor, &CodeEditor::splitVertical, this, [note] { note(QStringLiteral("splitVertical")); });
    connect(editor, &CodeEditor::splitHorizontal, this, [note] { note(QStringLiteral("splitHorizontal")); });
    connect(editor, &CodeEditor::splitNone, this, [note] { note(QStringLiteral("splitNone")); });
    connect(editor, &CodeEditor::focusOnOtherSplit, this, [note] { note(QStringLiteral("otherSplit")); });
    connect(editor, &CodeEditor::showEditorOptions, this, [note] { note(QStringLiteral("options")); });
    connect(editor, &CodeEditor::switchToSiblingEditor, this,
            [note](int offset) { note(QStringLiteral("sibling(%1)").arg(offset)); });
}

// Each row gives the command as the handler hands it over: the "!" is split off into "bang" and
// the count is a value of its own. A row with "handled" false must also emit nothing, leaving the
// command to others.
void TestCodeEditorVi::exCommands_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<bool>("bang");
    QTest::addColumn<QString>("args");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QStringList>("emitted");

    const QStringList none;
    QTest::newRow("q!") << "q" << true << "" << 1 << true << QStringList{"close(1)"};
    QTest::newRow("qu") << "qu" << false << "" << 1 << true << QStringList{"close(0)"};
    QTest::newRow("qx") << "qx" << false << "" << 1 << false << none;
    QTest::newRow("qa!") << "qa" << true << "" << 1 << true << QStringList{"closeAll(1)"};
    QTest::newRow("qall") << "qall" << false << "" << 1 << true << QStringList{"closeAll(0)"};
    // Mind the signal names: "sp" is expected to give splitVertical, and "vsplit" further down
    // gives splitHorizontal.
    QTest::newRow("sp") << "sp" << false << "" << 1 << true << QStringList{"splitVertical"};
    QTest::newRow("s is no split") << "s" << false << "" << 1 << false << none;
    QTest::newRow("vsplit") << "vsplit" << false << "" << 1 << true << QStringList{"splitHorizontal"};
    QTest::newRow("make") << "make" << false << "" << 1 << false << none;
    // The arguments decide: a bare "set" opens the options, while "set ts=4" in the next row is
    // declined and opens nothing.
    QTest::newRow("set") << "set" << false << "" << 1 << true << QStringList{"options"};
    QTest::newRow("set ts=4") << "set" << false << "ts=4" << 1 << false << none;
    // The count becomes the offset. Commands that go backwards negate it, so "N" with a count of 2
    // gives sibling(-2).
    QTest::newRow("3n") << "n" << false << "" << 3 << true << QStringList{"sibling(3)"};
    QTest::newRow("N") << "N" << false << "" << 2 << true << QStringList{"sibling(-2)"};
    QTest::newRow("prev") << "prev" << false << "" << 1 << true << QStringList{"sibling(-1)"};
    QTest::newRow("pre is too short") << "pre" << false << "" << 1 << false << none;
    QTest::newRow("bn") << "bn" << false << "" << 1 << true << QStringList{"sibling(1)"};
    QTest::newRow("bN") << "bN" << false << "" << 4 << true << QStringList{"sibling(-4)"};
    QTest::newRow("only") << "only" << false << "" << 1 << true << QStringList{"splitNone"};
    QTest::newRow("AV") << "AV" << false << "" << 1 << true << QStringList{"splitHorizontal"};
    QTest::newRow("as") << "as" << false << "" << 1 << false << none;
    // A plain "w" is handled, but with a file name it is declined, so the argument matters as much
    // as the command.
    QTest::newRow("write to another file") << "w" << false << "other.c" << 1 << false << none;
}

void TestCodeEditorVi::exCommands()
{
    QFETCH(QString, cmd);
    QFETCH(bool, bang);
    QFETCH(QString, args);
    QFETCH(int, count);
    auto editor = openSource();
    bool handled = false;
    // The test takes the handler's part by emitting its signal. The slot runs before emit returns,
    // so the flag can be read right away; it starts as false, and a declined command leaves it so.
    emit editor->fakeVimHandler()->handleExCommandRequested(&handled, cmd, bang, args, count);
    QTEST(handled, "handled");
    QTEST(m_signals, "emitted");
}

// The find system is a shared instance, so its state is set first to make the change visible:
// true, then false through "ignorecase", then true again through "noic". The two spellings "se"
// and "set" are both tried.
void TestCodeEditorVi::setChangesTheSearchCase()
{
    auto editor = openSource();
    Scrivel::FindSystem *find = Scrivel::FindSystem::instance();
    bool handled = false;
    find->setCaseSensitive(true);
    emit editor->fakeVimHandler()->handleExCommandRequested(&handled, QStringLiteral("se"), false,
                                                            QStringLiteral("ignorecase"), 1);
    QVERIFY(handled);
    QVERIFY(!find->isCaseSensitive());
    emit editor->fakeVimHandler()->handleExCommandRequested(&handled, QStringLiteral("set"), false,
                                                            QStringLiteral("noic"), 1);
    QVERIFY(find->isCaseSensitive());
}

// Only ":wq" expects a close request, and an unforced one; the others save and stay.
void TestCodeEditorVi::writeSavesTheDocument_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow(":w") << "w" << QStringList();
    QTest::newRow(":write") << "write" << QStringList();
    QTest::newRow(":wq") << "wq" << QStringList{"close(0)"};
    // Without an editor manager this is the only open document.
    QTest::newRow(":wa") << "wa" << QStringList();
}

void TestCodeEditorVi::writeSavesTheDocument()
{
    QFETCH(QString, command);
    auto editor = openSource();
    QWidget *text = editor->textWidget();
    // The "x" deletes the first character, so there is a change to save and the file must
    // afterwards read "nt main(void)" on its first line. That is the source from index 1 on.
    typeKeys(text, QStringLiteral("x:") + command + QLatin1Char('\n'));
    QCOMPARE(fileText(m_path), QString::fromLatin1(source).mid(1));
    QVERIFY(!editor->isModified());
    QTEST(m_signals, "emitted");
    // The message names the bare file name and not the full path.
    QCOMPARE(editor->fakeVimHandler()->commandBuffer(), QStringLiteral("\"main.c\" written"));
}

void TestCodeEditorVi::writeToAnUnwritableFileKeepsTheEditor()
{
    auto editor = openSource();
    // Without a change there would be nothing at stake, and the isModified() check at the end
    // could not hold.
    typeKeys(editor->textWidget(), QStringLiteral("x"));
    // With its directory gone the file cannot be written, whatever rights the test runs with.
    QVERIFY(m_dir->remove());
    QString title;
    // The first function handles the dialog, the second brings it up. Both are needed in one call
    // because the typed ":wq" blocks while the modal dialog is open.
    answerNextModal(
        [&title](QWidget *modal) {
            title = modal->windowTitle();
            modal->close();
        },
        [&editor] { typeKeys(editor->textWidget(), QStringLiteral(":wq\n")); });
    QCOMPARE(title, QStringLiteral("Save Failed"));
    QVERIFY(editor->isModified());
    // A failed save must stop ":wq" before its second half: a close request here would put the
    // unsaved change at risk.
    QVERIFY(m_signals.isEmpty());
}

// The write commands are still reported as handled, with a message in the command buffer, but the
// file stays as it was. "wq" does not ask for a close either.
void TestCodeEditorVi::readOnlyDocumentIsNotWritten()
{
    auto editor = openSource(false);
    QVERIFY(editor->isReadOnly());
    for (const QString &command : {QStringLiteral("w"), QStringLiteral("wq"), QStringLiteral("wall")}) {
        bool handled = false;
        emit editor->fakeVimHandler()->handleExCommandRequested(&handled, command, false, QString(), 1);
        QVERIFY(handled);
        QCOMPARE(editor->fakeVimHandler()->commandBuffer(), QStringLiteral("Code viewer is read only"));
    }
    QCOMPARE(fileText(m_path), QString::fromLatin1(source));
    QVERIFY(m_signals.isEmpty());
}

// Each letter row lists the upper-case code, the lower-case code and the lower-case code plus 256,
// for example 67, 99 and 355 for "c". The last row shows what is ignored: another letter in the
// same three forms, and "c" plus 512.
void TestCodeEditorVi::windowCommands_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("emitted");
    QTest::newRow("c") << QList<int>{67, 99, 355} << "close(0)";
    QTest::newRow("n") << QList<int>{78, 110, 366} << "sibling(1)";
    QTest::newRow("o") << QList<int>{79, 111, 367} << "splitNone";
    QTest::newRow("p") << QList<int>{80, 112, 368} << "sibling(-1)";
    QTest::newRow("s") << QList<int>{83, 115, 371} << "splitHorizontal";
    QTest::newRow("w") << QList<int>{87, 119, 375} << "otherSplit";
    QTest::newRow("arrows") << QList<int>{Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down} << "otherSplit";
    QTest::newRow("others") << QList<int>{120, 88, 376, 'c' + 512} << "";
}

void TestCodeEditorVi::windowCommands()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, emitted);
    auto editor = openSource();
    for (const int key : keys)
        emit editor->fakeVimHandler()->windowCommandRequested(key);
    // One entry is expected for each key, so the "c" row wants "close(0)" three times. An empty
    // "emitted" keeps the loop from running, and the recorded list must then be empty too.
    QStringList expected;
    for (int i = 0; !emitted.isEmpty() && i < keys.size(); ++i)
        expected.append(emitted);
    QCOMPARE(m_signals, expected);
}

// The region is given by its first and last block, counted from zero and both included: 2 to 3
// covers the blank line and "x = 1;". The opening brace is in block 1, so the indentation has to
// carry across the blank line between.
void TestCodeEditorVi::indentRegion()
{
    auto editor = openSource();
    FakeVimHandler *handler = editor->fakeVimHandler();
    QTextDocument *doc = editor->textWidget()->document();
    // A blank line loses its blanks; a line after an opening brace is
    // indented one level.
    emit handler->indentRegion(2, 3, QChar());
    QCOMPARE(doc->findBlockByNumber(2).text(), QString());
    QCOMPARE(doc->findBlockByNumber(3).text(), QStringLiteral("    x = 1;"));
    // Backwards regions do nothing.
    emit handler->indentRegion(4, 3, QChar());
    QCOMPARE(doc->findBlockByNumber(3).text(), QStringLiteral("    x = 1;"));

    // The first editor never saved, so this one loads the blanks of block 2 from disk again, and
    // their survival shows that the viewer refused.
    auto view = openSource(false);
    emit view->fakeVimHandler()->indentRegion(2, 3, QChar());
    QCOMPARE(view->fakeVimHandler()->commandBuffer(), QStringLiteral("Code viewer is read only"));
    QCOMPARE(view->textWidget()->document()->findBlockByNumber(2).text(), QStringLiteral("   \t "));
}

void TestCodeEditorVi::matchingParenthesis()
{
    auto editor = openSource();
    FakeVimHandler *handler = editor->fakeVimHandler();
    QTextDocument *doc = editor->textWidget()->document();
    // Works on a cursor of its own, so the editor's cursor stays put. Gives the position the
    // handler moved it to, or -1 when it reports no move; the direction comes back through the
    // pointer.
    const auto match = [&](int position, bool *forward) {
        bool moved = false;
        QTextCursor cursor(doc);
        cursor.setPosition(position);
        emit handler->moveToMatchingParenthesis(&moved, forward, &cursor);
        return moved ? cursor.position() : -1;
    };
    bool forward = false;
    // On "(": after its ")".
    QCOMPARE(match(8, &forward), 14);
    QVERIFY(forward);
    // On ")": at its "(".
    QCOMPARE(match(13, &forward), 8);
    QVERIFY(!forward);
    // At the end of "int main(void)": the ")" before the cursor.
    QCOMPARE(match(14, &forward), 8);
    QVERIFY(!forward);
    // Nothing to match.
    QCOMPARE(match(0, &forward), -1);

    // Through the vi keys.
    QTextCursor cursor = editor->textWidget()->textCursor();
    cursor.setPosition(8);
    editor->textWidget()->setTextCursor(cursor);
    typeKeys(editor->textWidget(), QStringLiteral("%"));
    // The key lands on the ")" at 13, whereas the signal above moved its cursor to 14, behind it:
    // in normal mode the vi cursor rests on a character.
    QCOMPARE(editor->textWidget()->textCursor().position(), 13);
}

void TestCodeEditorVi::typedBraceIndentsItsLine()
{
    auto editor = openSource();
    CodeEditorBaseWidget *text = editor->textWidget();
    QTextCursor cursor = text->textCursor();
    // The cursor goes to the "{" in block 1, so that "o" opens the new line as block 2 and pushes
    // the blank line down to block 3.
    cursor.setPosition(text->document()->findBlockByNumber(1).position());
    text->setTextCursor(cursor);
    // A line opened after "{" and given a brace is indented one level.
    typeKeys(text, QStringLiteral("o{"));
    // "o" has started insert mode; Escape ends it, which the last check confirms.
    QTest::keyClick(text, Qt::Key_Escape);
    QCOMPARE(text->document()->findBlockByNumber(2).text(), QStringLiteral("    {"));
    QCOMPARE(editor->fakeVimHandler()->mode(), FakeVimHandler::NormalMode);
}

CORVETH_TEST_MAIN(TestCodeEditorVi)
#include "tst_codeeditorvi.moc"
