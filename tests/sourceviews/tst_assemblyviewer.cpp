/*
 * Checks how an assembly viewer lays out, marks and refreshes a disassembly listing, using
 * recorded replies instead of a live debugger. Each test function gets a new scripted session,
 * breakpoint model and ten-line source file, builds a viewer on them, plays a reply through the
 * session and reads back rows, colours, marks or emitted signals. Most expectations rest on one
 * recorded listing whose eleven rows mix source lines, instructions and blank rows, so a change to
 * that fixture moves row numbers in many tests. The merged stack tree and the listing's source
 * file are state outside the test object and are reset before each test.
 */
#include "gui/sourceviews/assemblyviewer.h"
#include "testmain.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "modelsession.h"
#include "portal/portal.h"
#include "sourceviewtesting.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace SourceViewTesting;

namespace {

// The merged stack tree the viewer reads through its stack view.
KyrPSVModelItem *stackRoot = nullptr;

// Ignores the view it is given, so a test can supply a tree without building a stack view. It
// reads the pointer at call time, which lets each test swap trees after a single registration.
PSVModelItem *testStackRoot(KyrParallelStackView *)
{
    return stackRoot;
}

// Rows count from 1 and text blocks from 0. A row past the end gives an invalid block, whose text
// is empty, so it reads the same as a blank row.
QString rowText(const AssemblyViewer &viewer, int row)
{
    return viewer.textWidget()->document()->findBlockByNumber(row - 1).text();
}

} // namespace

class TestAssemblyViewer : public QObject, private SourceViewFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysComparePairs();
    void interleavedRows();
    void rowsWithoutSourceFile();
    void answerOfAnotherKindKeepsTheText();
    void currentInstructionMarked();
    void followsTheCurrentFrame();
    void breakpointsOnRows();
    void marginClicks_data();
    void marginClicks();
    void missingSourceBanner();

private:
    // The caller owns the viewer. As a local of the test function it is gone before cleanup()
    // takes down the owner and the world it was built on.
    std::unique_ptr<AssemblyViewer> makeViewer();
    // Asks for the listing and plays the recorded answer for the file.
    void answerListing(AssemblyViewer *viewer, const QString &file);
    // The process stops in work() at 0x1004 called from main() at 0x1100,
    // with the frame of that index selected.
    void receiveFrames(VProcess *process, int selectedFrame = 0);
    Breakpoint *addPoint(int id, int line, const QString &function = QString());

    std::unique_ptr<QObject> m_owner;
    // Handed to each viewer by address and, unlike m_owner, not made anew by init(), so the
    // contents last as long as the test object.
    QVector<QStringList> m_variables;
    BinarySources m_binaries;
    // Lies in the temporary folder, so the path is set again for each test.
    QString m_source;
};

void TestAssemblyViewer::initTestCase()
{
    installScriptedLaunchSide();
    QVERIFY(Portal::activePortal());
    // The reader is static and set once for the whole run; tests change only stackRoot.
    AssemblyViewer::setStackRootReader(&testStackRoot);
}

void TestAssemblyViewer::init()
{
    // Has to come first: the source path below is taken from the folder made here.
    setUpWorld();
    m_source = m_dir->filePath(QStringLiteral("work.c"));
    // The wording differs from the source text inside the recorded reply, so a test can tell which
    // of the two a row shows.
    QByteArray text;
    for (int line = 1; line <= 10; ++line)
        text += QStringLiteral("source line %1\n").arg(line).toLatin1();
    QVERIFY(writeFile(m_source, text));
    m_owner = std::make_unique<QObject>();
    setDisassemblySourceFile(QString());
    // Tests point this at a tree on their own stack, so it must not carry over into the next one.
    stackRoot = nullptr;
}

void TestAssemblyViewer::cleanup()
{
    // Goes before the world, so that children of this object are deleted while the model, manager
    // and session still exist.
    m_owner.reset();
    tearDownWorld();
}

std::unique_ptr<AssemblyViewer> TestAssemblyViewer::makeViewer()
{
    const QString document = CodeEditor::disassemblyDocument();
    auto viewer = std::make_unique<AssemblyViewer>(m_owner.get(), m_model.get(), document, document, false, QString(),
                                                   nullptr, false, m_manager.get(), &m_variables, &m_binaries, true);
    // The unique_ptr deletes the viewer; deletion on close as well would free it twice.
    viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    viewer->resize(600, 300);
    return viewer;
}

// A failed QCOMPARE in here returns from this helper only. The calling test runs on, though it is
// already recorded as failed.
void TestAssemblyViewer::answerListing(AssemblyViewer *viewer, const QString &file)
{
    const int before = m_session->far->sent.size();
    viewer->model()->disassemble();
    // One call must send exactly one request, since the reply below takes its uid from the last
    // message sent.
    QCOMPARE(m_session->far->sent.size(), before + 1);
    QCOMPARE(m_session->describeLast(), QStringLiteral("disassemble /m debugger 0 yes: "));
    QString reply = TestSupport::fixtureText(QStringLiteral("sourceviews/interleaved-disassembly.xml"));
    reply.replace(QLatin1String("{uid}"), QString::number(m_session->lastSent().uid))
        .replace(QLatin1String("{file}"), file);
    m_session->far->playText(reply);
    ModelSession::settle();
}

void TestAssemblyViewer::receiveFrames(VProcess *process, int selectedFrame)
{
    QString text = TestSupport::fixtureText(QStringLiteral("sourceviews/threads-disassembly.xml"));
    // With frame 0 this changes nothing; with 1 the fixture's frame="0" becomes frame="1", which
    // selects the caller. The path goes in last, so the earlier replacements never scan it.
    text.replace(QLatin1String("frame=\"0\""), QStringLiteral("frame=\"%1\"").arg(selectedFrame))
        .replace(QLatin1String("{uid}"), QLatin1String("-1"))
        .replace(QLatin1String("{nodes}"), QString::number(process->rank()))
        .replace(QLatin1String("{file}"), m_source);
    // The cast is unchecked, so the fixture has to be a threads reply. The shared pointer keeps
    // the response alive until the process has taken it in.
    const QExplicitlySharedDataPointer<ThreadsResponse> threads(
        static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
    process->receiveThreads(threads.data());
}

// An empty function makes a plain line breakpoint, while one such as "*0x1007" names an
// instruction address. All fields are set before the insertion, so the model never sees a
// half-filled breakpoint.
Breakpoint *TestAssemblyViewer::addPoint(int id, int line, const QString &function)
{
    auto *breakpoint = new Breakpoint();
    breakpoint->setId(id);
    breakpoint->setType(SimpleBreakpoint::BreakpointType);
    breakpoint->setLine(line);
    breakpoint->setFileName(m_source);
    breakpoint->setFunction(function);
    breakpoint->setGroup(VProcessGroup::allGroup());
    m_model->insertBreakpoint(breakpoint, false);
    return breakpoint;
}

void TestAssemblyViewer::keysComparePairs()
{
    // A source line and an instruction address of the same value, or two
    // pairs with the same sum, are different rows.
    const AddressOrLine line42(0, 42), address42(42, 0), a(40, 2), b(41, 1);
    QVERIFY(line42 != address42);
    QVERIFY(a != b);
    // Either order will do, but one key must be less: a sorted container treats two keys as equal
    // when neither is less than the other.
    QVERIFY(line42 < address42 || address42 < line42);
    QVERIFY(a < b || b < a);
    QVERIFY(!(a < a));

    // Addresses are read as hexadecimal, with or without the "=>" marker, and source lines as
    // decimal. Text with neither gives 0 for both.
    const struct
    {
        const char *line;
        quint64 address;
        int sourceLine;
    } tokens[] = {
        {"=>   0x0000000000001000 <+4>:\tmov %rsp,%rbp", 4096, 0},
        {"   0x00000000000010af <+9>:\tret", 0x10af, 0},
        {"42\tsome text", 0, 42},
        {"Dump of assembler code for function main:", 0, 0},
        {"End of assembler dump.", 0, 0},
    };
    for (const auto &t : tokens) {
        const AddressOrLine key = parseAddressOrLine(QString::fromLatin1(t.line));
        QCOMPARE(key.address, t.address);
        QCOMPARE(key.line, t.sourceLine);
    }
    QCOMPARE(formatAddress(4096), QStringLiteral("0x0000000000001000"));
    QCOMPARE(formatAddress(0), QString());

    // Within one listing both rows keep their own key.
    auto viewer = makeViewer();
    // 0x2a is 42, so row 1 has the key (0, 42) and row 2 the key (42, 0). A lookup by number alone
    // would confuse them.
    viewer->openDisassembly(QStringLiteral("42\tline\n   0x000000000000002a <+0>:\tnop\n"));
    QCOMPARE(viewer->addressRows().value(AddressOrLine(0, 42)), 1);
    QCOMPARE(viewer->addressRows().value(AddressOrLine(42, 0)), 2);
    QCOMPARE(viewer->getAddressAtLine(2), QStringLiteral("0x000000000000002a"));
}

void TestAssemblyViewer::interleavedRows()
{
    auto viewer = makeViewer();
    answerListing(viewer.get(), m_source);
    QCOMPARE(disassemblySourceFile(), m_source);

    // Source rows show the file's own line; an instruction row followed by
    // a source row gets one blank row; header and trailer lines go.
    const QStringList expected = {
        QStringLiteral("3\tsource line 3"),
        QStringLiteral("   0x0000000000001000 <+0>:\tpush   %rbp"),
        QStringLiteral("   0x0000000000001001 <+1>:\tmov    %rsp,%rbp"),
        QString(),
        QStringLiteral("4\tsource line 4"),
        QStringLiteral("5\tsource line 5"),
        QStringLiteral("=> 0x0000000000001004 <+4>:\tmov    %edi,-0x14(%rbp)"),
        QStringLiteral("   0x0000000000001007 <+7>:\tcallq  0x2000 <helper>"),
        QString(),
        QStringLiteral("7\tsource line 7"),
        QStringLiteral("   0x000000000000100c <+12>:\tpop    %rbp"),
    };
    // Row numbers start at 1 and the list at 0, hence the shift by one.
    for (int row = 1; row <= expected.size(); ++row)
        QCOMPARE(rowText(*viewer, row), expected.at(row - 1));
    QCOMPARE(viewer->firstSourceLine(), 3);
    QCOMPARE(viewer->lastSourceLine(), 7);
    QCOMPARE(viewer->addressRows().value(AddressOrLine(0x1004, 0)), 7);
    QCOMPARE(viewer->addressRows().value(AddressOrLine(0, 5)), 6);
    QVERIFY(!viewer->rowKeys().contains(4));
    QCOMPARE(viewer->getAddressAtLine(7), QStringLiteral("0x0000000000001004"));
    QCOMPARE(viewer->getAddressAtLine(6), QString());
    QCOMPARE(viewer->getAddressAtLine(4), QString());
    QVERIFY(viewer->isReadOnly() || viewer->textWidget()->isReadOnly());

    // A key met twice maps to its later row; both rows stay known.
    viewer->openDisassembly(QStringLiteral("   0x0000000000001000 <+0>:\tnop\n   0x0000000000001000 <+0>:\tnop\n"));
    QCOMPARE(viewer->addressRows().value(AddressOrLine(0x1000, 0)), 2);
    QCOMPARE(viewer->rowKeys().size(), 2);
    // A listing of instructions alone has no source range, which reads as 0 for both ends.
    QCOMPARE(viewer->firstSourceLine(), 0);
    QCOMPARE(viewer->lastSourceLine(), 0);
}

void TestAssemblyViewer::rowsWithoutSourceFile()
{
    // A source file that cannot be read leaves the debugger's text.
    auto viewer = makeViewer();
    answerListing(viewer.get(), m_dir->filePath(QStringLiteral("gone.c")));
    QCOMPARE(rowText(*viewer, 1), QStringLiteral("3\tint work(int n)"));
    QCOMPARE(rowText(*viewer, 10), QStringLiteral("7\t    return v;"));
}

void TestAssemblyViewer::answerOfAnotherKindKeepsTheText()
{
    auto viewer = makeViewer();
    answerListing(viewer.get(), m_source);
    const QString shown = viewer->textWidget()->toPlainText();
    viewer->model()->disassemble();
    // The uid matches the pending request, so only the kind of response sets it apart from a
    // listing. Neither the text nor the remembered source file may change.
    m_session->far->playText(QStringLiteral("<response name=\"disassembly\" uid=\"%1\" nodes=\"0\"/>")
                                 .arg(m_session->lastSent().uid));
    ModelSession::settle();
    QCOMPARE(viewer->textWidget()->toPlainText(), shown);
    QCOMPARE(disassemblySourceFile(), m_source);
}

void TestAssemblyViewer::currentInstructionMarked()
{
    receiveFrames(vprocessAt(0));
    // Another process of the tree stands at 0x1001 in the same file, one
    // elsewhere at 0x1007.
    KyrPSVModelItem root;
    KyrPSVModelItem *outer = root.createChild(Position(QStringLiteral("main"), m_source, 30, -1, 0x1100));
    outer->createChild(Position(QStringLiteral("work"), m_source, 4, -1, 0x1001))->addProcess(1, 1, true, false);
    outer->createChild(Position(QStringLiteral("work"), QStringLiteral("/src/other.c"), 4, -1, 0x1007));
    stackRoot = &root;

    // The tree is declared before the viewer and so outlives it, which matters because the viewer
    // reads it through a bare pointer.
    auto viewer = makeViewer();
    answerListing(viewer.get(), m_source);
    QCOMPARE(viewer->currentInstructionLine(), 7);
    QCOMPARE(viewer->currentLine(), 7);
    QCOMPARE(viewer->getLineHighlight(7), QColor(0, 128, 255));
    // (2 * 240 + channel) / 3 for the other frames, the innermost frame
    // selected so without fading.
    QCOMPARE(viewer->nonCurrentProcessColour(), QColor(160, 202, 245));
    QCOMPARE(viewer->getLineHighlight(3), QColor(160, 202, 245));
    // Row 8 is 0x1007, where only the frame in the other file stands, so a matching address alone
    // gives no colour.
    QCOMPARE(viewer->getLineHighlight(8), QColor());
    QVERIFY(viewer->frameAddresses().contains(0x1001));
    QVERIFY(!viewer->frameAddresses().contains(0x1007));

    // Without a current group the colours stay as they were.
    VProcessGroup::setCurrent(nullptr);
    QVERIFY(!viewer->currentFrameColour().isValid());
    viewer->updateLineHighlighting();
    QCOMPARE(viewer->getLineHighlight(7), QColor(0, 128, 255));
}

void TestAssemblyViewer::followsTheCurrentFrame()
{
    receiveFrames(vprocessAt(0));
    KyrPSVModelItem root;
    root.createChild(Position(QStringLiteral("work"), m_source, 5, -1, 0x1004));
    stackRoot = &root;
    auto viewer = makeViewer();

    // The first look asks; the answer is laid out.
    const int before = m_session->far->sent.size();
    viewer->updateViewer();
    QCOMPARE(m_session->far->sent.size(), before + 1);
    QCOMPARE(viewer->lastPosition().function, QStringLiteral("work"));
    QString reply = TestSupport::fixtureText(QStringLiteral("sourceviews/interleaved-disassembly.xml"));
    // The reply is played by hand because answerListing() would send a request of its own and
    // upset the count.
    m_session->far->playText(reply.replace(QLatin1String("{uid}"), QString::number(m_session->lastSent().uid))
                                 .replace(QLatin1String("{file}"), m_source));
    ModelSession::settle();
    QCOMPARE(viewer->currentLine(), 7);

    // Still in the same function at a shown frame: the text stays.
    viewer->updateViewer();
    QCOMPARE(m_session->far->sent.size(), before + 1);
    // A frame in another function asks again.
    receiveFrames(vprocessAt(0), 1);
    // Frame 1 is main() at 0x1100. This request is left unanswered, yet the position already moves
    // to main.
    viewer->updateViewer();
    QCOMPARE(m_session->far->sent.size(), before + 2);
    QCOMPARE(viewer->lastPosition().function, QStringLiteral("main"));
    // So does the next look after a reset.
    viewer->resetCache();
    viewer->updateViewer();
    QCOMPARE(m_session->far->sent.size(), before + 3);
}

void TestAssemblyViewer::breakpointsOnRows()
{
    addPoint(1, 5);                         // source row 6
    addPoint(2, 5, QStringLiteral("*0x1007")); // instruction row 8, line in range
    addPoint(3, 9, QStringLiteral("*0x1000")); // line outside the listing
    addPoint(4, 6);                          // no row for line 6
    auto viewer = makeViewer();
    answerListing(viewer.get(), m_source);

    // Gives the ids at a row, plus -1 if the mark removes breakpoints. Expecting {1} therefore
    // also checks that the flag is off; a row without a mark gives an empty list.
    auto idsAt = [&viewer](int row) {
        QList<int> ids;
        if (BreakpointTextMark *mark = viewer->breakpointMarkAt(row)) {
            for (Breakpoint *b : mark->breakpoints())
                ids << b->id();
            if (mark->removesBreakpoints())
                ids << -1;
        }
        return ids;
    };
    QCOMPARE(idsAt(6), QList<int>({1}));
    QCOMPARE(idsAt(8), QList<int>({2}));
    QCOMPARE(idsAt(2), QList<int>());
    QCOMPARE(viewer->textWidget()->markableInterface()->marks().size(), 2);

    // A change to the listing's file redraws; the marks follow the model.
    m_model->removeBreakpoint(m_model->breakpointById(1), false, true);
    Breakpoint *added = addPoint(5, 3);
    // Announcing the added breakpoint is enough to redraw all marks: row 6 loses the removed one
    // as well.
    viewer->breakpointChanged(added);
    QCOMPARE(idsAt(1), QList<int>({5}));
    QCOMPARE(idsAt(6), QList<int>());
}

// The expected text is what the signal handlers in marginClicks() write down; an empty one means
// that no signal may come.
void TestAssemblyViewer::marginClicks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("expected");

    QTest::newRow("source row") << 5 << false << QStringLiteral("request 4");
    QTest::newRow("instruction row") << 2 << false << QStringLiteral("function *0x0000000000001000 0 ");
    QTest::newRow("blank row") << 4 << false << QString();
    QTest::newRow("past the text") << 40 << false << QString();
    QTest::newRow("row with a breakpoint") << 6 << false << QStringLiteral("delete 1");
    QTest::newRow("shift on one breakpoint") << 6 << true << QStringLiteral("toggle 1");
}

void TestAssemblyViewer::marginClicks()
{
    QFETCH(int, row);
    QFETCH(bool, shift);
    QFETCH(QString, expected);
    addPoint(1, 5);
    auto viewer = makeViewer();
    answerListing(viewer.get(), m_source);

    // All four signals write to one list, so a second or wrong signal fails the comparison just as
    // a missing one does.
    QStringList seen;
    connect(viewer.get(), &KyrCodeEditor::requestBreakpoint, this, [&](int line, const QString &file) {
        QCOMPARE(file, m_source);
        seen << QStringLiteral("request %1").arg(line);
    });
    connect(viewer.get(), &KyrCodeEditor::breakAtFunction, this,
            [&](const QString &function, int line, const QString &file) {
                seen << QStringLiteral("function %1 %2 %3").arg(function).arg(line).arg(file);
            });
    connect(viewer.get(), &KyrCodeEditor::deleteBreakpoint, this,
            [&](int id) { seen << QStringLiteral("delete %1").arg(id); });
    connect(viewer.get(), &KyrCodeEditor::toggleBreakpoint, this,
            [&](int id) { seen << QStringLiteral("toggle %1").arg(id); });
    // Stands in for a mouse click in the margin. The handlers run within the emit, so the list is
    // complete on the next line.
    emit viewer->textWidget()->markRequested(row, shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::LeftButton);
    QCOMPARE(seen, expected.isEmpty() ? QStringList() : QStringList(expected));
}

void TestAssemblyViewer::missingSourceBanner()
{
    auto viewer = makeViewer();
    answerListing(viewer.get(), m_dir->filePath(QStringLiteral("gone.c")));
    QVERIFY(viewer->hasBanner(QStringLiteral("file-not-found")));
    QCOMPARE(viewer->banners().first().title,
             QStringLiteral("The source code file could not be found, Disassembly may not match your source code."));
    // The same viewer gets a second listing with a readable file, which must take the banner away
    // again.
    answerListing(viewer.get(), m_source);
    QVERIFY(!viewer->hasBanner(QStringLiteral("file-not-found")));
}

CORVETH_TEST_MAIN(TestAssemblyViewer)
#include "tst_assemblyviewer.moc"
