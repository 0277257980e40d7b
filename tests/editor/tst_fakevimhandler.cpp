/*
 * Sends key presses to a plain text edit through the vi key handler and checks the resulting text,
 * cursor, mode and signals. A test builds its editor with makeEditor() and feeds it with type();
 * most simple commands are rows of one table, while the command line, read-only text, shortcuts
 * and requests to the owner have tests of their own. The vi setting is global to the process, so
 * it is switched on before and off after a test function. The handler works on the edit it was
 * given and has to go before it.
 */
#include "editor/fakevimhandler.h"
#include "testmain.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using Scrivel::FakeVim::FakeVimHandler;

namespace {

// Types keys: characters as they are, "<Esc>", "<CR>", "<BS>" and
// "<C-x>" for Ctrl with a letter.
void type(QWidget *widget, const QString &keys)
{
    for (int i = 0; i < keys.size(); ++i) {
        // A '<' opens a name only if a '>' follows with something between them. In "<<" there is
        // none, indexOf() gives -1, and both characters are typed as they are.
        if (keys.at(i) == QLatin1Char('<')) {
            const int close = keys.indexOf(QLatin1Char('>'), i);
            if (close > i + 1) {
                const QString name = keys.mid(i + 1, close - i - 1);
                // Continue behind the '>' once the loop has added one.
                i = close;
                if (name == QLatin1String("Esc"))
                    QTest::keyClick(widget, Qt::Key_Escape);
                else if (name == QLatin1String("CR"))
                    QTest::keyClick(widget, Qt::Key_Return);
                else if (name == QLatin1String("BS"))
                    QTest::keyClick(widget, Qt::Key_Backspace);
                else if (name.startsWith(QLatin1String("C-")))
                    QTest::keyClick(widget, Qt::Key(Qt::Key_A + name.at(2).toLatin1() - 'a'), Qt::ControlModifier);
                // A name not listed above types nothing.
                continue;
            }
        }
        // The character goes out as the event's text with no Shift modifier, also for capitals
        // such as "D".
        QTest::keyClick(widget, keys.at(i).toLatin1());
    }
}

} // namespace

class TestFakeVimHandler : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around a test function, and once again for each row of a
    // data table, so no row sees the editor of the row before.
    void init();
    void cleanup();

    void editsAndMotions_data();
    void editsAndMotions();
    void commandLineGoesToTheOwner();
    void unhandledCommandsAreReported();
    void readOnlyTextIsNotChanged();
    void viModeOffLeavesKeysAlone();
    void windowShortcutsStayWithTheWindow();
    void windowSearchAndBlockRequests();

private:
    void makeEditor(const QString &text, int position);

    // Declared before the handler, so that even without cleanup() the handler is destroyed first.
    std::unique_ptr<QPlainTextEdit> m_edit;
    std::unique_ptr<FakeVimHandler> m_handler;
};

void TestFakeVimHandler::init()
{
    Scrivel::FakeVim::setViSetting(Scrivel::FakeVim::ViModeOn, true);
}

void TestFakeVimHandler::cleanup()
{
    // The handler goes first, while the edit it was built on still exists.
    m_handler.reset();
    m_edit.reset();
    Scrivel::FakeVim::setViSetting(Scrivel::FakeVim::ViModeOn, false);
}

void TestFakeVimHandler::makeEditor(const QString &text, int position)
{
    // Assigning a new edit below destroys the old one, so a handler from an earlier call must be
    // gone by then.
    m_handler.reset();
    m_edit = std::make_unique<QPlainTextEdit>();
    m_edit->setPlainText(text);
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(position);
    m_edit->setTextCursor(cursor);
    // The handler is made last, when text and cursor are in place, and gets no keys until its
    // event filter is installed.
    m_handler = std::make_unique<FakeVimHandler>(m_edit.get(), nullptr);
    m_handler->installEventFilter();
}

void TestFakeVimHandler::editsAndMotions_data()
{
    // Positions count characters from the start of the text, with a line break as one. The text
    // and cursor expected are those after the last key.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("cursor");

    QTest::newRow("x") << "abc" << 0 << "x" << "bc" << 0;
    // The count is cut to the two characters left on the line. The cursor would then stand behind
    // "a", where normal mode does not rest, so it steps back to 0.
    QTest::newRow("count x stops at the line end") << "abc\nd" << 1 << "5x" << "a\nd" << 0;
    QTest::newRow("dw") << "one two three" << 0 << "dw" << "two three" << 0;
    QTest::newRow("2dw") << "one two three" << 0 << "2dw" << "three" << 0;
    QTest::newRow("de") << "one two" << 0 << "de" << " two" << 0;
    QTest::newRow("db") << "one two" << 5 << "db" << "one wo" << 4;
    QTest::newRow("D") << "abc def" << 3 << "D" << "abc" << 2;
    QTest::newRow("dd in the middle") << "a\nb\nc" << 2 << "dd" << "a\nc" << 2;
    // The last line has no line break after it, so the one before it is removed instead.
    QTest::newRow("dd on the last line") << "a\nb\nc" << 4 << "dd" << "a\nb" << 2;
    QTest::newRow("dd then p swaps lines") << "a\nb\nc" << 0 << "ddp" << "b\na\nc" << 2;
    QTest::newRow("yyP") << "a\nb" << 2 << "yyP" << "a\nb\nb" << 2;
    // Here the pasted line needs a line break put before it, as the text does not end with one.
    QTest::newRow("p after the last line") << "a\nb" << 0 << "yyjp" << "a\nb\na" << 4;
    // Unlike dw, cw leaves the space after the word. Escape moves the cursor from 3 back to 2,
    // onto the last character typed.
    QTest::newRow("cw changes to the word end") << "one two" << 0 << "cwxyz<Esc>" << "xyz two" << 2;
    QTest::newRow("cc keeps an empty line") << "a\nbb\nc" << 2 << "ccx<Esc>" << "a\nx\nc" << 2;
    QTest::newRow("o") << "a\nb" << 0 << "ox<Esc>" << "a\nx\nb" << 2;
    QTest::newRow("O keeps the indentation") << "  a" << 2 << "Ox<Esc>" << "  x\n  a" << 2;
    QTest::newRow("A") << "ab" << 0 << "Ac<Esc>" << "abc" << 2;
    // w goes to column 4, and j must keep that column: the second line starts at 8, so x deletes
    // at 12.
    QTest::newRow("w then j keeps the column") << "one two\nthree four" << 0 << "wjx" << "one two\nthre four" << 12;
    QTest::newRow("$") << "abc\ndef" << 0 << "$x" << "ab\ndef" << 1;
    QTest::newRow("G") << "a\nb\nc" << 0 << "Gx" << "a\nb\n" << 4;
    QTest::newRow("count G") << "a\nb\nc" << 0 << "2Gx" << "a\n\nc" << 2;
    QTest::newRow("gg") << "a\nb\nc" << 4 << "ggx" << "\nb\nc" << 0;
    QTest::newRow("dG") << "a\nb\nc" << 2 << "dG" << "a" << 0;
    QTest::newRow("dgg") << "a\nb\nc" << 2 << "dgg" << "c" << 0;
    QTest::newRow("d2G") << "a\nb\nc\nd" << 6 << "d2G" << "a" << 0;
    // The word ends under the cursor, so only "b" is changed; a plain e motion would run on to the
    // end of "cd".
    QTest::newRow("cw on the last letter") << "ab cd" << 1 << "cwx<Esc>" << "ax cd" << 1;
    // One undo takes back one command: the second x is undone, the first stays.
    QTest::newRow("u and Ctrl-R") << "abc" << 0 << "xxu" << "bc" << 0;
    QTest::newRow("redo") << "abc" << 0 << "xu<C-r>" << "bc" << 0;
    QTest::newRow("%") << "(a)b" << 0 << "%x" << "(ab" << 2;
    // The inner pair is skipped and the match at 6 is included, so positions 1 to 6 go.
    QTest::newRow("d%") << "x(a(b))y" << 1 << "d%" << "xy" << 1;
    QTest::newRow("J") << "a\n  b" << 0 << "J" << "a b" << 1;
    QTest::newRow("r") << "abc" << 1 << "rx" << "axc" << 1;
    QTest::newRow(">>") << "a" << 0 << ">>" << "    a" << 4;
    QTest::newRow("<<") << "      a" << 0 << "<<" << "  a" << 2;
    QTest::newRow("v d") << "abcdef" << 1 << "vlld" << "aef" << 1;
    QTest::newRow("V d") << "a\nb\nc" << 2 << "Vd" << "a\nc" << 2;
    // An empty line has nothing but its line break to select, and the command must still remove
    // it.
    QTest::newRow("V d on an empty line") << "a\n\nc" << 2 << "Vd" << "a\nc" << 2;
    // Yanking puts the cursor back on the first line, so j reaches the second and P inserts both
    // lines above it.
    QTest::newRow("V j y P") << "a\nb\nc" << 0 << "VjyjP" << "a\na\nb\nb\nc" << 2;
    // D widens a character selection to the whole of the lines it touches.
    QTest::newRow("v D takes whole lines") << "ab\ncd\nef" << 1 << "vjD" << "ef" << 0;
    QTest::newRow("V Y then P") << "a\nb" << 2 << "VYP" << "a\nb\nb" << 2;
    QTest::newRow("s") << "abc" << 1 << "sX<Esc>" << "aXc" << 1;
    QTest::newRow("s on an empty line") << "a\n\nb" << 2 << "sX<Esc>" << "a\nX\nb" << 2;
    // Only column 1 goes from the two lines; the text between the two places stays.
    QTest::newRow("Ctrl-V d") << "abc\ndef\nghi" << 1 << "<C-v>jd" << "ac\ndf\nghi" << 1;
    QTest::newRow("Escape drops a pending operator") << "abc" << 0 << "d<Esc>x" << "bc" << 0;
}

void TestFakeVimHandler::editsAndMotions()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, keys);
    makeEditor(text, position);
    type(m_edit.get(), keys);
    // QTEST compares with the column of that name in the current row.
    QTEST(m_edit->toPlainText(), "result");
    QTEST(m_edit->textCursor().position(), "cursor");
    // Rows that enter insert or visual mode must leave it by their last key.
    QCOMPARE(m_handler->mode(), FakeVimHandler::NormalMode);
}

void TestFakeVimHandler::commandLineGoesToTheOwner()
{
    makeEditor(QStringLiteral("1\n2\n3\n4\n5\n6"), 0);
    QStringList seen;
    connect(m_handler.get(), &FakeVimHandler::handleExCommandRequested, this,
            [&seen](bool *handled, const QString &cmd, bool bang, const QString &args, int count) {
                // Written as command, bang, arguments and count, with the bang as 0 or 1. The
                // expected values show that a missing count arrives as 1 and that blanks around
                // the arguments are dropped.
                seen.append(QStringLiteral("%1|%2|%3|%4").arg(cmd).arg(bang).arg(args).arg(count));
                *handled = true;
            });
    QSignalSpy buffer(m_handler.get(), &FakeVimHandler::commandBufferChanged);

    type(m_edit.get(), QStringLiteral(":q!<CR>:3n<CR>:set  ic <CR>:wq<CR>"));
    QCOMPARE(seen, QStringList({QStringLiteral("q|1||1"), QStringLiteral("n|0||3"), QStringLiteral("set|0|ic|1"),
                                QStringLiteral("wq|0||1")}));
    // The command line shows what is typed, with the cursor after it.
    const QList<QVariant> typed = buffer.at(1);
    // The second signal comes when the colon and "q" have been typed.
    QCOMPARE(typed.at(0).toString(), QStringLiteral(":q"));
    QCOMPARE(typed.at(1).toInt(), 2);
    QCOMPARE(m_handler->commandBuffer(), QString());

    // A number alone goes to that line; Escape and an empty line's
    // Backspace leave the command line without running anything.
    type(m_edit.get(), QStringLiteral(":5<CR>"));
    // The command counts lines from 1, block numbers count from 0.
    QCOMPARE(m_edit->textCursor().blockNumber(), 4);
    type(m_edit.get(), QStringLiteral(":q<Esc>:<BS>"));
    // Still the four commands from above: the line number was handled without asking the owner.
    QCOMPARE(seen.size(), 4);
    QCOMPARE(m_handler->mode(), FakeVimHandler::NormalMode);

    // The text is given without the colon, which the handler adds itself.
    m_handler->startCommandInput(QStringLiteral("only"));
    QCOMPARE(m_handler->commandBuffer(), QStringLiteral(":only"));
    type(m_edit.get(), QStringLiteral("<CR>"));
    QCOMPARE(seen.last(), QStringLiteral("only|0||1"));
}

void TestFakeVimHandler::unhandledCommandsAreReported()
{
    makeEditor(QStringLiteral("text"), 0);
    type(m_edit.get(), QStringLiteral(":frobnicate now<CR>"));
    // Nobody is connected to take the command here, so it comes back as a message in the command
    // buffer.
    QCOMPARE(m_handler->commandBuffer(), QStringLiteral("Not an editor command: frobnicate now"));
    QCOMPARE(m_edit->toPlainText(), QStringLiteral("text"));
}

void TestFakeVimHandler::readOnlyTextIsNotChanged()
{
    makeEditor(QStringLiteral("one two\nthree"), 0);
    // This stops only the widget's own typing. Changes made through a QTextCursor still work, so
    // the handler has to refuse them itself.
    m_edit->setReadOnly(true);
    QSignalSpy restored(m_handler.get(), &FakeVimHandler::readOnlyDocumentModified);
    for (const QString &keys : {QStringLiteral("x"), QStringLiteral("dd"), QStringLiteral("ix"), QStringLiteral("ox"),
                                QStringLiteral("J"), QStringLiteral("rz"), QStringLiteral(">>"), QStringLiteral("vd")}) {
        // Escape ends whatever the keys may have begun, so the next command starts from normal
        // mode.
        type(m_edit.get(), keys + QStringLiteral("<Esc>"));
        QCOMPARE(m_edit->toPlainText(), QStringLiteral("one two\nthree"));
        QCOMPARE(m_handler->mode(), FakeVimHandler::NormalMode);
    }
    // The commands were refused beforehand, not carried out and then reported.
    QCOMPARE(restored.count(), 0);
    // Moving and yanking still work.
    type(m_edit.get(), QStringLiteral("wyw"));
    // w moves to "two" at 4, and yanking leaves the cursor there.
    QCOMPARE(m_edit->textCursor().position(), 4);
    type(m_edit.get(), QStringLiteral("x"));
    QCOMPARE(m_handler->commandBuffer(), QStringLiteral("The document is read only"));

    // A change that reached the text during a command after all is handed
    // to the owner; one from elsewhere is not the handler's business.
    QTextCursor(m_edit->document()).insertText(QStringLiteral("!"));
    type(m_edit.get(), QStringLiteral("l"));
    QCOMPARE(restored.count(), 0);
    connect(m_handler.get(), &FakeVimHandler::handleExCommandRequested, this,
            [this](bool *handled, const QString &, bool, const QString &, int) {
                // The signal is delivered directly, so this insertion happens while the handler is
                // still carrying out the command.
                QTextCursor(m_edit->document()).insertText(QStringLiteral("?"));
                *handled = true;
            });
    type(m_edit.get(), QStringLiteral(":x<CR>"));
    QCOMPARE(restored.count(), 1);
}

void TestFakeVimHandler::viModeOffLeavesKeysAlone()
{
    // Undoes what init() switched on, before the handler exists; the keys that would be commands
    // then arrive as text.
    Scrivel::FakeVim::setViSetting(Scrivel::FakeVim::ViModeOn, false);
    makeEditor(QString(), 0);
    type(m_edit.get(), QStringLiteral("dd:q"));
    QCOMPARE(m_edit->toPlainText(), QStringLiteral("dd:q"));
}

namespace {

// Records the keys that reach it; installed before the handler, it sees
// what the handler lets through.
class KeyRecorder : public QObject
{
public:
    QList<int> keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        // Letting the event go on means the edit still acts on the recorded keys.
        return false;
    }
};

} // namespace

void TestFakeVimHandler::windowShortcutsStayWithTheWindow()
{
    makeEditor(QStringLiteral("abc"), 0);
    KeyRecorder recorder;
    // Qt asks the filter installed last first. The handler from makeEditor() is therefore dropped
    // and made anew after the recorder is in place.
    m_handler.reset();
    m_edit->installEventFilter(&recorder);
    m_handler = std::make_unique<FakeVimHandler>(m_edit.get(), nullptr);
    m_handler->installEventFilter();

    const auto taken = [this](int key, Qt::KeyboardModifiers modifiers) {
        // Qt sends this event before a shortcut fires, to ask whether the focused widget wants the
        // key. Calling the filter directly gives the handler's answer: true claims the key, false
        // leaves it to the window.
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, QString());
        return m_handler->eventFilter(m_edit.get(), &override);
    };
    QVERIFY(!taken(Qt::Key_S, Qt::ControlModifier));
    QVERIFY(!taken(Qt::Key_C, Qt::ControlModifier));
    QVERIFY(!taken(Qt::Key_F5, Qt::NoModifier));
    // Ctrl-R is redo here, so the handler keeps it from the window.
    QVERIFY(taken(Qt::Key_R, Qt::ControlModifier));
    QVERIFY(taken(Qt::Key_Escape, Qt::NoModifier));
    // Keys without a command reach the widget; commands do not.
    QTest::keyClick(m_edit.get(), Qt::Key_F5);
    QTest::keyClick(m_edit.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(m_edit.get(), Qt::Key_X);
    // (Qt Test presses the Ctrl key itself before S.)
    QCOMPARE(recorder.keys, QList<int>({Qt::Key_F5, Qt::Key_Control, Qt::Key_S}));
    QCOMPARE(m_edit->toPlainText(), QStringLiteral("bc"));
}

void TestFakeVimHandler::windowSearchAndBlockRequests()
{
    makeEditor(QStringLiteral("abc\ndef"), 0);
    QSignalSpy window(m_handler.get(), &FakeVimHandler::windowCommandRequested);
    QSignalSpy find(m_handler.get(), &FakeVimHandler::findRequested);
    QSignalSpy findNext(m_handler.get(), &FakeVimHandler::findNextRequested);
    QSignalSpy block(m_handler.get(), &FakeVimHandler::requestSetBlockSelection);
    QList<QTextEdit::ExtraSelection> shown;
    connect(m_handler.get(), &FakeVimHandler::selectionChanged, this,
            [&shown](const QList<QTextEdit::ExtraSelection> &selection) { shown = selection; });

    type(m_edit.get(), QStringLiteral("<C-w>s<C-w>S<C-w><C-s>"));
    // type() has no name for the arrow keys, so this pair is sent by hand.
    QTest::keyClick(m_edit.get(), Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(m_edit.get(), Qt::Key_Left);
    QCOMPARE(window.count(), 4);
    QCOMPARE(window.at(0).at(0).toInt(), int('s'));
    QCOMPARE(window.at(1).at(0).toInt(), int('S'));
    // A second key held with Ctrl is its letter plus 256, here 115 + 256 = 371, which keeps it
    // apart from a plain "s".
    QCOMPARE(window.at(2).at(0).toInt(), int('s') + 256);
    QCOMPARE(window.at(3).at(0).toInt(), int(Qt::Key_Left));

    type(m_edit.get(), QStringLiteral("/?nN"));
    QCOMPARE(find.count(), 2);
    // The flag is false for "/" and true for "?"; N sets it likewise below.
    QCOMPARE(find.at(0).at(0).toBool(), false);
    QCOMPARE(find.at(1).at(0).toBool(), true);
    QCOMPARE(findNext.count(), 2);
    QCOMPARE(findNext.at(1).at(0).toBool(), true);

    // A block selection covers the same columns on each line.
    type(m_edit.get(), QStringLiteral("l<C-v>jl"));
    // Entering the block mode is signalled once, not again as the motions widen the block.
    QCOMPARE(block.count(), 1);
    QVERIFY(block.at(0).at(0).toBool());
    // A text cursor cannot hold a rectangle, so the block comes as one selection per line. It
    // starts in column 1 and l extends it to column 2, giving "bc" and "ef".
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).cursor.selectedText(), QStringLiteral("bc"));
    QCOMPARE(shown.at(1).cursor.selectedText(), QStringLiteral("ef"));
    type(m_edit.get(), QStringLiteral("<Esc>"));
    QCOMPARE(block.count(), 2);
    QVERIFY(!block.at(1).at(0).toBool());
    // Leaving the mode must also send an empty list, or the owner would go on showing the old
    // block.
    QVERIFY(shown.isEmpty());
}

CORVETH_TEST_MAIN(TestFakeVimHandler)
#include "tst_fakevimhandler.moc"
