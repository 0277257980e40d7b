/*
 * Exercises the text view for program output, mainly how it keeps its own list of appended lines
 * beside the Qt document that shows them, and how that text is coloured, trimmed, shared and
 * saved. Most tests append text to a fresh Viewer and compare the document with lines() or
 * lineCount(), which need not agree in number. The saving tests let answerNextModal run the action
 * and answer the dialog that it opens. init and cleanup give every test its own home directory and
 * configuration, so a changed setting does not reach the next test.
 */
#include "gui/sourceviews/viewer.h"
#include "testmain.h"

#include "codeeditortesting.h"
#include "config/kyrconfig.h"
#include "config/sharedhelpers.h"
#include "gui/sourceviews/simpleviewer.h"
#include "protocol/replies/outputresponse.h"
#include "testsupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace TestSupport;

namespace {

// Blocks count from 0. Only the first fragment is looked at, so the block has to exist and hold
// text, and a colour change later in the line goes unnoticed.
QColor foregroundAt(const QPlainTextEdit &view, int block)
{
    const QTextBlock b = view.document()->findBlockByNumber(block);
    return b.begin().fragment().charFormat().foreground().color();
}

} // namespace

class TestViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linesRunOnAndLoseTheirCarriageReturn();
    void responseLinesAreColouredByChannel_data();
    void responseLinesAreColouredByChannel();
    void removeFirstLinesStopsWhenEmpty();
    void appendKeepsTheScrollPosition();
    void copySharesTheDocument();
    void writeToFile();
    void failedSavesAreReported_data();
    void failedSavesAreReported();
    void saveAsksForTheFile();
    void fixedWidthFontFollowsTheSetting();
    void buildViewer();

private:
    std::unique_ptr<TemporaryHome> m_home;
    // Declared after m_home so that it is destroyed first, as its files belong in that directory.
    std::unique_ptr<KyrConfig> m_config;
};

// QTest calls this before each test function and again before each data row.
void TestViewer::init()
{
    m_home = std::make_unique<TemporaryHome>();
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
}

// The configuration goes before the directory that its file paths point into.
void TestViewer::cleanup()
{
    m_config.reset();
    m_home.reset();
}

// Text without a newline leaves the line open, so "one\r" and " and on\n" end up in one block,
// with the carriage return removed.
void TestViewer::linesRunOnAndLoseTheirCarriageReturn()
{
    Viewer viewer(nullptr);
    QVERIFY(viewer.isEmpty());
    viewer.appendData(QStringLiteral("one\r"));
    viewer.appendData(QStringLiteral(" and on\n"), QColor(1, 2, 3));
    viewer.appendData(QStringLiteral("two"));
    QCOMPARE(viewer.toPlainText(), QStringLiteral("one and on\ntwo"));
    // The count is of appended pieces, not of blocks: three calls give 3 although the document
    // shows two lines.
    QCOMPARE(viewer.lineCount(), 3);
    QVERIFY(!viewer.isEmpty());
    QCOMPARE(viewer.lines().at(1).colour(), QColor(1, 2, 3));
    // Block 1 is "two", appended without a colour; it has to fall back to the palette and not
    // inherit the colour of the piece before it.
    QCOMPARE(foregroundAt(viewer, 1), viewer.palette().color(QPalette::Text));
}

// An invalid QColor stands for a line without a colour of its own. In the last row the source
// "trace" takes precedence over the "error" channel.
void TestViewer::responseLinesAreColouredByChannel_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("output") << "program" << "output" << QColor();
    QTest::newRow("error") << "program" << "error" << Viewer::errorColour();
    QTest::newRow("input") << "program" << "input" << Viewer::inputColour();
    QTest::newRow("trace whatever the channel") << "trace" << "error" << Viewer::traceColour();
}

// One response holding "a\nb\n" has to be split into two lines, each carrying the colour and the
// process set of the whole response.
void TestViewer::responseLinesAreColouredByChannel()
{
    QFETCH(QString, source);
    QFETCH(QString, channel);
    QFETCH(QColor, colour);
    Viewer viewer(nullptr);
    OutputResponse response;
    ProcessSet ranks;
    ranks.add(3);
    response.setProcesses(ranks);
    response.setOutput(source, channel, QByteArray(), QStringLiteral("a\nb\n"));
    viewer.appendData(&response);
    QCOMPARE(viewer.toPlainText(), QStringLiteral("a\nb\n"));
    QCOMPARE(viewer.lineCount(), 2);
    for (const OutputTextLine &line : viewer.lines()) {
        QCOMPARE(line.colour(), colour);
        QCOMPARE(line.processes(), ranks);
    }
    // Looks at the second line, "b", to show that the colour goes beyond the first block; an
    // invalid colour is displayed as the palette's text colour.
    QCOMPARE(foregroundAt(viewer, 1), colour.isValid() ? colour : viewer.palette().color(QPalette::Text));

    // A reply without text changes nothing.
    OutputResponse empty;
    empty.setOutput(source, channel, QByteArray(), QString());
    viewer.appendData(&empty);
    QCOMPARE(viewer.lineCount(), 2);
}

// Asking for more lines than there are empties the view: after one of three is removed, a request
// for 3 meets only 2. A further call on the empty view has no effect.
void TestViewer::removeFirstLinesStopsWhenEmpty()
{
    Viewer viewer(nullptr);
    viewer.appendData(QStringLiteral("first\n"));
    viewer.appendData(QStringLiteral("second\n"));
    viewer.appendData(QStringLiteral("third\n"));
    viewer.removeFirstLines(1);
    QCOMPARE(viewer.toPlainText(), QStringLiteral("second\nthird\n"));
    viewer.removeFirstLines(3);
    QCOMPARE(viewer.toPlainText(), QString());
    QCOMPARE(viewer.lineCount(), 0);
    viewer.removeFirstLines(2);
    QCOMPARE(viewer.lineCount(), 0);
}

// The view follows new text only if it was at the bottom before the append; a reader who has
// scrolled up stays in place.
void TestViewer::appendKeepsTheScrollPosition()
{
    Viewer viewer(nullptr);
    // Small enough for 100 lines to overflow, so that position 3 below is clearly not the bottom.
    viewer.resize(200, 100);
    for (int i = 0; i < 100; ++i)
        viewer.appendData(QStringLiteral("line %1\n").arg(i));
    QScrollBar *bar = viewer.verticalScrollBar();
    QVERIFY(bar->maximum() > 10);
    QCOMPARE(bar->value(), bar->maximum());
    viewer.appendData(QStringLiteral("more\n"));
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(3);
    viewer.appendData(QStringLiteral("still more\n"));
    QCOMPARE(bar->value(), 3);
}

// A copy shows the same QTextDocument but has its own line list. Text appended to the original
// therefore appears in both views, while the copy's count stays at 1.
void TestViewer::copySharesTheDocument()
{
    Viewer viewer(nullptr);
    viewer.appendData(QStringLiteral("shared\n"));
    Viewer copy(viewer);
    QVERIFY(!copy.parent());
    QCOMPARE(copy.document(), viewer.document());
    QCOMPARE(copy.lineCount(), 1);
    viewer.appendData(QStringLiteral("only counted here\n"));
    QCOMPARE(copy.toPlainText(), QStringLiteral("shared\nonly counted here\n"));
    QCOMPARE(copy.lineCount(), 1);

    // The copy outlives the view it was made from.
    auto first = std::make_unique<Viewer>(nullptr);
    first->appendData(QStringLiteral("kept\n"));
    Viewer second(*first);
    // Destroying the original must not take the shared document with it: the copy still has to
    // show the old text and accept more.
    first.reset();
    second.appendData(QStringLiteral("after\n"));
    QCOMPARE(second.toPlainText(), QStringLiteral("kept\nafter\n"));
}

// Colours are not saved, only the plain text. The file is read back through a second QFile, so the
// data has to be written out by the time writeToFile returns.
void TestViewer::writeToFile()
{
    QTemporaryDir dir;
    Viewer viewer(nullptr);
    viewer.appendData(QStringLiteral("out\n"));
    viewer.appendData(QStringLiteral("err\n"), Viewer::errorColour());
    const QString path = dir.filePath(QStringLiteral("output.txt"));
    QVERIFY(viewer.writeToFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("out\nerr\n"));
}

// The two rows fail at different stages: the missing folder when the file is opened, the full
// device only when data is written to it, after opening has succeeded.
void TestViewer::failedSavesAreReported_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("reason");
    QTest::newRow("missing folder") << "missing/output.txt" << ENOENT;
    QTest::newRow("full disk") << "/dev/full" << ENOSPC;
}

void TestViewer::failedSavesAreReported()
{
    QFETCH(QString, path);
    QFETCH(int, reason);
    QTemporaryDir dir;
    Viewer viewer(nullptr);
    viewer.appendData(QStringLiteral("text\n"));
    // filePath returns an absolute path unchanged, so "/dev/full" stays as it is and only the
    // other row is placed in the temporary directory.
    path = QDir(dir.path()).filePath(path);
    QString shown;
    // Starts as true so that the later check can pass only if writeToFile really returned false.
    bool written = true;
    answerNextModal(
        [&shown](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                shown = box->windowTitle() + QLatin1Char('|') + box->text();
                // The message box blocks writeToFile until it is closed.
                box->close();
            }
        },
        [&] { written = viewer.writeToFile(path); });
    QVERIFY(!written);
    // The reason as the file device gives it: Qt's own text, which for
    // some errors stays English in any locale.
    QCOMPARE(shown, QStringLiteral("Save Output|The output could not be saved to '%1': %2")
                        .arg(path, qt_error_string(reason)));
    // A failed save must not leave a file behind; the device node exists in any case and is left
    // out.
    if (path != QLatin1String("/dev/full"))
        QVERIFY(!QFile::exists(path));
    QCOMPARE(viewer.toPlainText(), QStringLiteral("text\n"));
}

void TestViewer::saveAsksForTheFile()
{
    QTemporaryDir dir;
    Viewer viewer(nullptr);
    viewer.appendData(QStringLiteral("saved\n"));
    const QString path = dir.filePath(QStringLiteral("chosen.txt"));
    QString title;
    answerNextModal(
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // Any other window is closed at once so that the blocked call can return; the title
            // then stays empty and the comparison below fails instead of the test hanging.
            if (!dialog) {
                modal->close();
                return;
            }
            title = dialog->windowTitle();
            TestSupport::answerFileDialog(dialog, path);
        },
        [&] { viewer.saveToFile(); });
    QCOMPARE(title, QStringLiteral("Save Output"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("saved\n"));

    // Cancelled: no file and no message.
    bool onlyTheDialog = true;
    answerNextModal(
        [&onlyTheDialog](QWidget *modal) {
            // Once a window other than a file dialog turns up, the flag stays false, so an
            // unwanted message after cancelling is noticed.
            onlyTheDialog = onlyTheDialog && qobject_cast<QFileDialog *>(modal);
            if (auto *dialog = qobject_cast<QFileDialog *>(modal))
                QMetaObject::invokeMethod(dialog, "reject");
            else
                modal->close();
        },
        [&] { viewer.saveToFile(); });
    QVERIFY(onlyTheDialog);
    // The file from the first save is still the only one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chosen.txt")});
}

// The setting is switched off before the viewer is created, so the viewer starts with the default
// font. Toggling has to change both the stored setting and the font of the view that is already
// open.
void TestViewer::fixedWidthFontFollowsTheSetting()
{
    m_config->setOutputViewerUsesFixedWidthFont(false);
    Viewer viewer(nullptr);
    QCOMPARE(viewer.font(), QFont());
    viewer.toggleFixedWidthFont();
    QVERIFY(m_config->outputViewerUsesFixedWidthFont());
    QCOMPARE(viewer.font().family(), fixedWidthFont().family());
}

// The title occupies block 0, which is why the error is looked up in block 1 and the success
// message in block 2.
void TestViewer::buildViewer()
{
    SimpleViewer viewer(nullptr);
    QCOMPARE(viewer.objectName(), QStringLiteral("Build Output Viewer"));
    QCOMPARE(viewer.document()->firstBlock().text(), QStringLiteral("Build Output Viewer"));
    QVERIFY(viewer.isReadOnly());
    QVERIFY(viewer.appendError(QStringLiteral("failed")));
    QCOMPARE(foregroundAt(viewer, 1), QColor(176, 16, 16));
    viewer.appendSuccess(QStringLiteral("done"));
    QCOMPARE(foregroundAt(viewer, 2), QColor(48, 145, 41));
    for (int i = 0; i < SimpleViewer::maximumParagraphs() + 10; ++i)
        viewer.appendOutput(QStringLiteral("line %1").arg(i));
    // The title, two messages and 5010 output lines make 5013 blocks; the limit of 5000 drops the
    // oldest 13, the title among them. The newest line is number 5009 because counting starts at
    // 0.
    QCOMPARE(viewer.document()->blockCount(), 5000);
    QCOMPARE(viewer.document()->lastBlock().text(), QStringLiteral("line 5009"));
    viewer.clear();
    QCOMPARE(viewer.toPlainText(), QString());
}

CORVETH_TEST_MAIN(TestViewer)
#include "tst_viewer.moc"
