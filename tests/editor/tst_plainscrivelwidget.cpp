#include "editor/plainscrivelwidget.h"
#include "testmain.h"

#include "editor/colorscheme.h"
#include "editor/editordocument.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A mark that records what its widget told it.
class RecordingMark : public Scrivel::ITextMark
{
public:
    RecordingMark(int line, bool *removed) : Scrivel::ITextMark(line), m_removed(removed) {}
    void removedFromEditor() override { *m_removed = true; }

private:
    bool *m_removed;
};

const char cSource[] = "int main(void)\n"
                       "{\n"
                       "    int x = 1;\n"
                       "    if (x) {\n"
                       "        x = 2;\n"
                       "    }\n"
                       "    return x;\n"
                       "}\n";

// The contrast ratio of two colours (relative luminances in sRGB, as for
// text on its background).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The colour the highlighter gave the character at the position; invalid
// for none.
QColor highlightColourAt(const Scrivel::BaseScrivelWidget &widget, int position)
{
    const QTextBlock block = widget.document()->findBlock(position);
    const int at = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.start <= at && at < range.start + range.length && range.format.foreground().style() != Qt::NoBrush)
            return range.format.foreground().color();
    }
    return QColor();
}

// Whether the highlighter gave the character at the position a format of
// its own: bold, or a colour other than the text's.
bool isHighlightedAt(const Scrivel::BaseScrivelWidget &widget, int position)
{
    const QTextBlock block = widget.document()->findBlock(position);
    const int at = position - block.position();
    const QColor normal = widget.palette().color(QPalette::Text);
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.start > at || at >= range.start + range.length)
            continue;
        const bool coloured = range.format.foreground().style() != Qt::NoBrush
            && range.format.foreground().color() != normal;
        if (coloured || range.format.fontWeight() > QFont::Normal)
            return true;
    }
    return false;
}

} // namespace

class TestPlainScrivelWidget : public QObject
{
    Q_OBJECT

private slots:
    void highlightsByFileName_data();
    void highlightsByFileName();
    void foldAndUnfold();
    void foldUnannotatedKeepsMarkedRegions();
    void marksFollowTheirLines();
    void openBufferAndReloadDropMarks();
    void wheelWithControlAsksForZoom();
    void drawsInTheColourScheme();
    void chosenLineFrameReadsOnAnyHeat_data();
    void chosenLineFrameReadsOnAnyHeat();
    void lineColoursPaintAsIfEveryLineHadOne_data();
    void lineColoursPaintAsIfEveryLineHadOne();
    void installationDefaultSchemeLoads();

private:
    Scrivel::MimeDatabase m_database;
};

void TestPlainScrivelWidget::highlightsByFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");

    QTest::newRow("C") << "main.c" << "int main(void) { return 0; }\n" << "return";
    QTest::newRow("C++") << "main.cpp" << "class Widget { public: int x; };\n" << "class";
    QTest::newRow("Fortran free form") << "solver.f90" << "program solver\n  integer :: n\nend program solver\n"
                                       << "program";
}

// The token's characters carry a format of their own, unlike plain text.
void TestPlainScrivelWidget::highlightsByFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(QString, token);

    Scrivel::PlainScrivelWidget widget(&m_database, nullptr);
    QVERIFY(widget.openBuffer(QStringList(text), fileName));
    QVERIFY2(!widget.syntaxName().isEmpty(), qPrintable(fileName));

    const int at = text.indexOf(token);
    QVERIFY(at >= 0);
    QVERIFY2(isHighlightedAt(widget, at), qPrintable(fileName));

    // Without a syntax the same text keeps the plain colour.
    Scrivel::PlainScrivelWidget plain(&m_database, nullptr);
    plain.openBuffer(QStringList(text), QStringLiteral("notes.unknown-kind"));
    QVERIFY(plain.syntaxName().isEmpty());
    QVERIFY(!isHighlightedAt(plain, at));
}

void TestPlainScrivelWidget::foldAndUnfold()
{
    Scrivel::PlainScrivelWidget widget(&m_database, nullptr);
    widget.openBuffer(QStringList(QString::fromLatin1(cSource)), QStringLiteral("main.c"));
    QTextDocument *doc = widget.document();

    QVERIFY(widget.isFoldable(2));
    QVERIFY(widget.isFoldable(4));
    QVERIFY(!widget.isFoldable(3));

    widget.foldAll();
    QVERIFY(widget.isFolded(2));
    QVERIFY(doc->findBlockByNumber(1).isVisible());
    for (int line = 3; line <= 8; ++line)
        QVERIFY2(!doc->findBlockByNumber(line - 1).isVisible(), qPrintable(QString::number(line)));

    // Making line 5 visible opens both regions around it, nothing more.
    widget.unfoldLine(5);
    QVERIFY(doc->findBlockByNumber(4).isVisible());
    QVERIFY(doc->findBlockByNumber(2).isVisible());

    widget.foldAll();
    widget.unfoldAll();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        QVERIFY(b.isVisible());
}

void TestPlainScrivelWidget::foldUnannotatedKeepsMarkedRegions()
{
    const QString text = QStringLiteral("void a()\n{\n    one();\n}\nvoid b()\n{\n    two();\n}\n");
    Scrivel::PlainScrivelWidget widget(&m_database, nullptr);
    widget.openBuffer(QStringList(text), QStringLiteral("two.c"));
    bool removed = false;
    widget.addMark(new RecordingMark(7, &removed));

    widget.foldUnannotated();
    QVERIFY(!widget.document()->findBlockByNumber(2).isVisible());
    QVERIFY(widget.document()->findBlockByNumber(6).isVisible());
}

void TestPlainScrivelWidget::marksFollowTheirLines()
{
    Scrivel::PlainScrivelWidget widget(&m_database, nullptr);
    widget.openBuffer(QStringList(QStringLiteral("one\ntwo\nthree\nfour\n")), QStringLiteral("lines.txt"));
    bool threeRemoved = false;
    bool fourRemoved = false;
    auto *three = new RecordingMark(3, &threeRemoved);
    auto *four = new RecordingMark(4, &fourRemoved);
    widget.addMark(three);
    widget.addMark(four);
    QCOMPARE(widget.marksAt(3), Scrivel::TextMarks{three});

    QTextCursor c(widget.document());
    c.insertText(QStringLiteral("zero\n"));
    QCOMPARE(three->lineNumber(), 4);
    QCOMPARE(four->lineNumber(), 5);

    // A new line typed at the start of a marked line pushes the mark down
    // with its text.
    c.setPosition(widget.document()->findBlockByNumber(3).position());
    c.insertText(QStringLiteral("\n"));
    QCOMPARE(three->lineNumber(), 5);

    // Typing inside a line keeps its mark.
    c.setPosition(widget.document()->findBlockByNumber(4).position() + 2);
    c.insertText(QStringLiteral("XX"));
    QCOMPARE(three->lineNumber(), 5);

    // Removing the line of "three" (from the end of the line above) takes
    // its mark; the mark below moves up.
    const QTextBlock above = widget.document()->findBlockByNumber(3);
    c.setPosition(above.position() + above.length() - 1);
    c.setPosition(widget.document()->findBlockByNumber(4).position() + widget.document()->findBlockByNumber(4).length() - 1,
                  QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QVERIFY(threeRemoved);
    QVERIFY(!fourRemoved);
    QCOMPARE(widget.marks(), Scrivel::TextMarks{four});
    QCOMPARE(four->lineNumber(), 5);
    QCOMPARE(widget.document()->findBlockByNumber(4).text(), QStringLiteral("four"));

    widget.removeMark(four);
    QVERIFY(widget.marks().isEmpty());
    QVERIFY(!fourRemoved);
}

void TestPlainScrivelWidget::openBufferAndReloadDropMarks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.c"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("int a;\nint b;\n");
    file.close();

    Scrivel::PlainScrivelWidget widget(&m_database, nullptr);
    widget.openBuffer(QStringList(QStringLiteral("old\n")), path);
    bool removed = false;
    widget.addMark(new RecordingMark(1, &removed));
    widget.document()->setModified(true);

    QString error;
    QVERIFY(widget.editorDocument()->reload(&error));
    QCOMPARE(widget.toPlainText(), QStringLiteral("int a;\nint b;\n"));
    QVERIFY(!widget.document()->isModified());
    QVERIFY(widget.marks().isEmpty());

    widget.editorDocument()->setFileName(dir.filePath(QStringLiteral("gone.c")));
    QVERIFY(!widget.editorDocument()->reload(&error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(widget.toPlainText(), QStringLiteral("int a;\nint b;\n"));
}

void TestPlainScrivelWidget::wheelWithControlAsksForZoom()
{
    Scrivel::PlainScrivelWidget widget(&m_database, nullptr);
    widget.setScrollWheelZoomingEnabled(true);
    QSignalSpy zoom(&widget, &Scrivel::BaseScrivelWidget::requestFontZoom);
    QSignalSpy reset(&widget, &Scrivel::BaseScrivelWidget::requestZoomReset);

    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.viewport(), &up);
    QCOMPARE(zoom.count(), 1);
    QCOMPARE(zoom.at(0).at(0).toInt(), 20);

    QWheelEvent plain(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.viewport(), &plain);
    QCOMPARE(zoom.count(), 1);

    QTest::keyClick(&widget, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(reset.count(), 1);

    // The zoom applies to the font through the font settings.
    Scrivel::FontSettings fonts;
    fonts.fontSize = 10;
    fonts.fontZoom = 200;
    widget.setBaseFontSettings(fonts);
    widget.configure();
    QCOMPARE(widget.font().pointSizeF(), 20.0);
}

// The scheme's plain text colours become the widget's, its current line
// and search results take the scheme's backgrounds, and an empty scheme
// leaves the highlighter theme's own.
void TestPlainScrivelWidget::drawsInTheColourScheme()
{
    Scrivel::PlainScrivelWidget widget(&m_database, nullptr);
    widget.openBuffer(QStringList(QString::fromLatin1(cSource)), QStringLiteral("main.c"));
    const int keyword = QString::fromLatin1(cSource).indexOf(QLatin1String("return"));
    const QColor light = highlightColourAt(widget, keyword);
    QVERIFY(light.isValid());
    Scrivel::FontSettings fonts;
    fonts.colourScheme = Scrivel::ColorScheme::defaultScheme();
    fonts.colourScheme.setFormatFor(Scrivel::C_TEXT, Scrivel::Format(QColor(220, 220, 220), QColor(30, 30, 30)));
    fonts.colourScheme.setFormatFor(Scrivel::C_CURRENT_LINE, Scrivel::Format(QColor(), QColor(50, 50, 60)));
    fonts.colourScheme.setFormatFor(Scrivel::C_SEARCH_RESULT, Scrivel::Format(QColor(), QColor(90, 20, 20)));
    widget.setBaseFontSettings(fonts);
    widget.configure();
    QCOMPARE(widget.palette().color(QPalette::Base), QColor(30, 30, 30));
    QCOMPARE(widget.palette().color(QPalette::Text), QColor(220, 220, 220));
    const auto current = widget.extraSelections(Scrivel::BaseScrivelWidget::CurrentLineSelection);
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.first().format.background().color(), QColor(50, 50, 60));
    widget.highlightSearchResults(QStringLiteral("x"), QTextDocument::FindFlags());
    const auto hits = widget.extraSelections(Scrivel::BaseScrivelWidget::SearchResultSelection);
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits.first().format.background().color(), QColor(90, 20, 20));
    // The dark background takes the highlighter's dark theme, whose words
    // read on it; the text is highlighted again for it, and once more when
    // the light one comes back.
    const QColor dark = highlightColourAt(widget, keyword);
    QVERIFY(dark.isValid());
    QVERIFY(dark != light);
    widget.setBaseFontSettings(Scrivel::FontSettings());
    widget.configure();
    QVERIFY(widget.palette().color(QPalette::Base) != QColor(30, 30, 30));
    QCOMPARE(highlightColourAt(widget, keyword), light);
}

// The chosen line's frame stands out from the line's own colour, whatever
// share of time that colour tells (from none to all, the profiler's pale to
// full orange), also where the colour is the selection's own, or a dark
// theme's, or where the line has none and shows the current line's fill:
// the frame is drawn in a colour of at least the contrast text asks (4.5)
// against the line.
void TestPlainScrivelWidget::chosenLineFrameReadsOnAnyHeat_data()
{
    QTest::addColumn<QColor>("heat");
    QTest::addColumn<QColor>("selection");
    const QColor selection(0x30, 0x8c, 0xc6);
    QTest::newRow("no share") << QColor(Qt::white) << selection;
    QTest::newRow("a fifth") << QColor(0xff, 0xf5, 0xe8) << selection;
    QTest::newRow("three quarters") << QColor(0xff, 0xd6, 0xa0) << selection;
    QTest::newRow("all of the run") << QColor(0xff, 0xc8, 0x80) << selection;
    QTest::newRow("saturated orange") << QColor(0xff, 0x80, 0x00) << selection;
    QTest::newRow("the selection's colour") << selection << selection;
    QTest::newRow("mid grey") << QColor(0x77, 0x77, 0x77) << selection;
    QTest::newRow("dark theme") << QColor(0x2a, 0x24, 0x1c) << QColor(0x1d, 0x54, 0x77);
    QTest::newRow("black") << QColor(Qt::black) << QColor(0x1d, 0x54, 0x77);
    QTest::newRow("no colour of its own") << QColor() << selection;
}

void TestPlainScrivelWidget::chosenLineFrameReadsOnAnyHeat()
{
    QFETCH(QColor, heat);
    QFETCH(QColor, selection);
    Scrivel::PlainScrivelWidget widget(&m_database, nullptr);
    widget.openBuffer(QStringList(QString::fromLatin1(cSource)), QStringLiteral("main.c"));
    Scrivel::FontSettings fonts;
    fonts.colourScheme = Scrivel::ColorScheme::defaultScheme();
    fonts.colourScheme.setFormatFor(Scrivel::C_SELECTION, Scrivel::Format(QColor(Qt::white), selection));
    widget.setBaseFontSettings(fonts);
    widget.configure();
    widget.setCurrentLineFramed(true);
    widget.setHighlightLinesEnabled(true);
    if (heat.isValid())
        widget.setHighlightLines({{2, QColor(0xff, 0xc8, 0x80)}, {3, heat}, {4, QColor(0xff, 0xc8, 0x80)}});
    QTextCursor cursor(widget.document()->findBlockByNumber(2));
    widget.setTextCursor(cursor);
    widget.resize(400, 300);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    const QRect frame = widget.currentLineFrameRect();
    QVERIFY(frame.isValid());
    const QImage image = widget.viewport()->grab().toImage();
    const int middle = frame.center().y();
    const int inside = frame.left() + Scrivel::BaseScrivelWidget::currentLineFrameWidth + 1;
    // The line as it shows inside the frame, and the frame round it.
    const QColor line = heat.isValid() ? heat : image.pixelColor(inside, middle);
    if (heat.isValid())
        QCOMPARE(image.pixelColor(inside, middle).name(), heat.name());
    const QColor drawn = image.pixelColor(frame.left(), middle);
    QCOMPARE(drawn.name(), widget.currentLineFrameColour().name());
    QCOMPARE(image.pixelColor(frame.right(), middle).name(), drawn.name());
    QCOMPARE(image.pixelColor(frame.center().x(), frame.top()).name(), drawn.name());
    QCOMPARE(image.pixelColor(frame.center().x(), frame.bottom()).name(), drawn.name());
    QVERIFY2(contrast(drawn, line) >= 4.5,
             qPrintable(QStringLiteral("the frame %1 on the line %2: %3")
                            .arg(drawn.name(), line.name())
                            .arg(contrast(drawn, line))));
}

void TestPlainScrivelWidget::lineColoursPaintAsIfEveryLineHadOne_data()
{
    QTest::addColumn<QString>("step");
    // A line that has not been in view or near it, nor on the last page,
    // which the text edit lays out for its scroll bar.
    QTest::addColumn<int>("unseenLine");
    QTest::newRow("opened") << "" << 300;
    QTest::newRow("scrolled to the middle") << "middle" << 300;
    QTest::newRow("scrolled to the end") << "end" << 200;
    QTest::newRow("paged down by keys") << "pages" << 300;
    QTest::newRow("made taller") << "taller" << 300;
    QTest::newRow("folded") << "fold" << 300;
}

// A file whose every line has a colour, as the profiler gives every line
// with time: what the viewport shows is what it shows with every line's
// colour handed to the text edit, after whatever brought other lines into
// view, and lines far from view are not laid out for their colours (which
// made opening a file cost a layout of every line).
void TestPlainScrivelWidget::lineColoursPaintAsIfEveryLineHadOne()
{
    QFETCH(QString, step);
    QFETCH(int, unseenLine);
    QString text;
    for (int function = 0; function < 80; ++function)
        text += QStringLiteral("void f%1(void)\n{\n    work(%1);\n    rest(%1);\n}\n").arg(function);
    Scrivel::PlainScrivelWidget widget(&m_database, nullptr);
    widget.openBuffer(QStringList(text), QStringLiteral("main.c"));
    QCOMPARE(widget.blockCount(), 401);
    widget.resize(400, 300);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QMap<int, QColor> colours;
    for (int line = 1; line <= 400; ++line)
        colours.insert(line, QColor::fromHsv(line * 37 % 360, 40 + line % 50, 255));
    widget.setHighlightLines(colours);
    widget.setCurrentLineFramed(true);
    widget.setTextCursor(QTextCursor(widget.document()->findBlockByNumber(3)));

    QScrollBar *bar = widget.verticalScrollBar();
    if (step == QLatin1String("middle"))
        bar->setValue(bar->maximum() / 2);
    else if (step == QLatin1String("end"))
        bar->setValue(bar->maximum());
    else if (step == QLatin1String("pages"))
        for (int page = 0; page < 4; ++page)
            QTest::keyClick(widget.viewport(), Qt::Key_PageDown);
    else if (step == QLatin1String("taller"))
        widget.resize(400, 700);
    else if (step == QLatin1String("fold"))
        widget.foldAll();
    const bool scrolled = step == QLatin1String("middle") || step == QLatin1String("end") || step == QLatin1String("pages");
    QCOMPARE(bar->value() > 0, scrolled);
    const QImage shown = widget.viewport()->grab().toImage();
    QCOMPARE(widget.document()->findBlockByNumber(unseenLine - 1).layout()->lineCount(), 0);

    widget.QPlainTextEdit::setExtraSelections(widget.extraSelectionsInDrawingOrder());
    const QImage whole = widget.viewport()->grab().toImage();
    QCOMPARE(shown.size(), whole.size());
    QVERIFY(shown == whole);
    // The lines in view show their colours: the test would pass on a
    // viewport that shows none.
    const QTextBlock top = widget.cursorForPosition(QPoint(0, 2)).block();
    const int y = widget.cursorRect(QTextCursor(top)).center().y();
    QCOMPARE(shown.pixelColor(shown.width() - 10, y).name(), colours.value(top.blockNumber() + 1).name());
}

// The installation's styles/default.xml is staged with the build and is a
// style file the editor reads.
void TestPlainScrivelWidget::installationDefaultSchemeLoads()
{
    const QString stage = qEnvironmentVariable("CORVETH_STAGE_DIR");
    QVERIFY(!stage.isEmpty());
    const QString file = stage + QStringLiteral("/resource/styles/default.xml");
    Scrivel::ColorScheme scheme;
    QVERIFY2(scheme.load(file), qPrintable(scheme.errorString()));
    QCOMPARE(scheme.displayName(), QStringLiteral("Default"));
    QCOMPARE(Scrivel::ColorScheme::readNameOfScheme(file), QStringLiteral("Default"));
    QCOMPARE(scheme.formatFor(Scrivel::C_TEXT).background(), QColor(Qt::white));
    QVERIFY(scheme.formatFor(Scrivel::C_TYPE).bold());
}

CORVETH_TEST_MAIN(TestPlainScrivelWidget)
#include "tst_plainscrivelwidget.moc"
