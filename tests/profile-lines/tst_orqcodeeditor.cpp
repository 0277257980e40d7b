// The profiler's code editor over a profile made in code, offscreen: the
// editor grabbed as an image shows the categories' colours in its glyph
// column on sampled lines and nothing there on others, sampled lines take
// their line colour, code without samples is folded on the first binding
// only (and never with auto-fold off), while the call line of main holds
// its time, and the identifier submenu.

#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/guiservices.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "profiler/gui/source/orqcodeeditor.h"
#include "profiler/gui/source/torsampfileprofilemodel.h"
#include "profiler/gui/source/torsampglyphdelegate.h"
#include "testmain.h"
#include "testsupport.h"
#include "tests/profile-data/profiledatatesting.h"
#include "tests/profile-lines/linesprofile.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace TestSupport;

class OrqCodeEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void glyphColumnShowsSampledLines();
    void firstBindingFoldsUnsampledCode();
    void autoFoldOff();
    void aFoldedBlockCountsEachSampleOnce();
    void torsampColumnOnlyForTheWholeRun();
    void identifierMenu_data();
    void identifierMenu();

private:
    std::unique_ptr<OrqCodeEditor> editor(const char *file);
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<version_control::Manager> m_manager;
    std::unique_ptr<ProfilerData> m_profile;
    std::unique_ptr<ProfilerDataSelection> m_selection;
};

void OrqCodeEditorTest::initTestCase()
{
    Portal::localPortal(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(TestProfiles::writeSources(m_dir.path()));
}

void OrqCodeEditorTest::init()
{
    m_home = std::make_unique<TemporaryHome>();
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
    QVERIFY(m_config->orqConfig());
    m_manager = std::make_unique<version_control::Manager>();
    QString error;
    m_profile = LinesProfile::gather(m_dir.path(), true, &error);
    QVERIFY2(m_profile, qPrintable(error));
    m_selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, nullptr);
    m_selection->setProfilerData(m_profile.get());
}

void OrqCodeEditorTest::cleanup()
{
    m_selection.reset();
    m_profile.reset();
    m_manager.reset();
    m_config.reset();
    m_home.reset();
}

std::unique_ptr<OrqCodeEditor> OrqCodeEditorTest::editor(const char *name)
{
    auto result = std::make_unique<OrqCodeEditor>(nullptr, file(name), file(name), 0, QString(), nullptr, false,
                                                  m_manager.get());
    result->setAttribute(Qt::WA_DeleteOnClose, false);
    result->resize(900, 500);
    return result;
}

namespace {

// The colours the line's glyph can be painted in: its categories'.
QSet<QRgb> categoryColours(const CpuTimeGlyphData &glyph)
{
    QSet<QRgb> colours;
    const TimeGlyphDataCategoryInfo *info = glyph.categoryInfo();
    for (auto it = glyph.totals.values.cbegin(); it != glyph.totals.values.cend(); ++it) {
        colours.insert(info->colour(it.key()).rgb());
        colours.insert(info->rescaledColour(it.key()).rgb());
    }
    return colours;
}

// The pixels of the glyph column's cell of the line, in the grab of the
// text widget.
QSet<QRgb> cellPixels(CodeEditorBaseWidget *text, const QImage &image, int line, int width)
{
    const QTextBlock block = text->document()->findBlockByNumber(line - 1);
    const QRect cursor = text->cursorRect(QTextCursor(block));
    const QRect cr = text->contentsRect();
    QSet<QRgb> pixels;
    for (int y = cr.top() + cursor.top(); y < cr.top() + cursor.bottom(); ++y)
        for (int x = cr.left(); x < cr.left() + width; ++x)
            pixels.insert(image.pixel(x, y));
    return pixels;
}

// The glyph column's cell of the line in the grab of the text widget.
QImage cellImage(CodeEditorBaseWidget *text, const QImage &image, int line, int width)
{
    const QRect cursor = text->cursorRect(QTextCursor(text->document()->findBlockByNumber(line - 1)));
    const QRect cr = text->contentsRect();
    return image.copy(cr.left(), cr.top() + cursor.top(), width, cursor.height());
}

} // namespace

void OrqCodeEditorTest::glyphColumnShowsSampledLines()
{
    auto view = editor("compute.c");
    view->profilerDataChanged(m_selection.get(), m_selection->allSamplesSelected());
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    CodeEditorBaseWidget *text = view->textWidget();
    FileProfileModel *model = m_selection->fileProfileModel(file("compute.c"));
    QCOMPARE(text->lineAnnotationModel(OrqCodeEditor::TimeGlyphColumn), model);
    const int width = text->lineAnnotationWidth(OrqCodeEditor::TimeGlyphColumn);
    QVERIFY(width > 0);
    QVERIFY(!text->marksVisible());

    const QImage image = text->grab().toImage();
    const QSet<QRgb> colours = categoryColours(model->cpuTimeGlyphData(7));
    QVERIFY(!colours.isEmpty());
    for (int line : {7, 8})
        QVERIFY2(cellPixels(text, image, line, width).intersects(colours), qPrintable(QString::number(line)));
    for (int line : {1, 3, 9}) {
        const QSet<QRgb> pixels = cellPixels(text, image, line, width);
        QVERIFY2(!pixels.intersects(colours), qPrintable(QString::number(line)));
        QCOMPARE(pixels.size(), 1);
    }
    // The sampled line's background is its line colour.
    const QTextBlock block7 = text->document()->findBlockByNumber(6);
    const int y = text->contentsRect().top() + text->cursorRect(QTextCursor(block7)).center().y();
    const int x = text->contentsRect().left() + text->marginWidth() + text->viewport()->width() - 4;
    QCOMPARE(image.pixel(x, y), model->index(7, 0).data(FileProfileModel::LineColourRole).value<QColor>().rgb());
    // No Torsamp tables: the Torsamp column is empty.
    QVERIFY(!text->lineAnnotationModel(OrqCodeEditor::TorsampColumn));
    QCOMPARE(text->lineAnnotationWidth(OrqCodeEditor::TorsampColumn), 0);
}

void OrqCodeEditorTest::firstBindingFoldsUnsampledCode()
{
    // report.c has no sampled line: the body of its function folds away;
    // main.c's body holds the sampled call of line 9 and stays.
    QVERIFY(TestProfiles::writeText(file("report.c"), QStringLiteral("#include <stdio.h>\n\nvoid report(double value)\n{\n"
                                                       "    printf(\"%f\\n\", value);\n    fflush(stdout);\n}\n")));
    auto reportView = editor("report.c");
    auto mainView = editor("main.c");
    auto computeView = editor("compute.c");
    QTextDocument *reportText = reportView->textWidget()->document();
    QVERIFY(reportText->findBlockByNumber(4).isVisible());
    for (OrqCodeEditor *view : {reportView.get(), mainView.get(), computeView.get()})
        view->profilerDataChanged(m_selection.get(), true);
    QVERIFY(!reportText->findBlockByNumber(4).isVisible());
    QVERIFY(reportText->findBlockByNumber(2).isVisible());
    for (OrqCodeEditor *view : {mainView.get(), computeView.get()}) {
        for (QTextBlock b = view->textWidget()->document()->begin(); b.isValid(); b = b.next())
            QVERIFY(b.isVisible());
    }

    // Later selections leave the user's folding alone.
    reportView->unfoldAll();
    reportView->profilerDataChanged(m_selection.get(), true);
    QVERIFY(reportText->findBlockByNumber(4).isVisible());
    QVERIFY(reportView->annotationsBound());
}

// Folded, the body of compute (lines 4 to 8) shows in one cell its lines'
// time with each sample once: line 7 calls line 8 on every path of its
// time, so the block holds what line 7 holds, not the two lines' sum, and
// its tool tip splits that into the time the lines call and execute.
void OrqCodeEditorTest::aFoldedBlockCountsEachSampleOnce()
{
    auto view = editor("compute.c");
    view->profilerDataChanged(m_selection.get(), true);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    CodeEditorBaseWidget *text = view->textWidget();
    const int width = text->lineAnnotationWidth(OrqCodeEditor::TimeGlyphColumn);
    const QImage line7 = cellImage(text, text->grab().toImage(), 7, width);
    view->foldAll();
    QVERIFY(text->isFolded(4));
    QVERIFY(!text->document()->findBlockByNumber(6).isVisible());
    QCOMPARE(text->annotationIndexes(OrqCodeEditor::TimeGlyphColumn, 4).size(), 5);
    QCOMPARE(cellImage(text, text->grab().toImage(), 4, width), line7);
    const QString tip = text->annotationToolTip(OrqCodeEditor::TimeGlyphColumn, 4);
    for (const char *share : {"<strong>25.00</strong>% of time in functions called from this block",
                              "<strong>50.00</strong>% of time executing instructions in this block"})
        QVERIFY2(tip.contains(QLatin1String(share)), qPrintable(tip));
}

void OrqCodeEditorTest::autoFoldOff()
{
    OrqConfig *orq = m_config->orqConfig();
    QVERIFY(orq->autoFoldUnsampledBlocks());
    QSignalSpy changed(orq, &OrqConfig::orqConfigChanged);
    orq->setAutoFoldUnsampledBlocks(false);
    orq->setAutoFoldUnsampledBlocks(false);
    QVERIFY(!orq->autoFoldUnsampledBlocks());
    // Announced every time.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toString(), QStringLiteral("orq editor"));
    auto view = editor("main.c");
    view->profilerDataChanged(m_selection.get(), true);
    for (QTextBlock b = view->textWidget()->document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.isVisible());
}

void OrqCodeEditorTest::torsampColumnOnlyForTheWholeRun()
{
    m_profile->addTorsampTable(
        ProfileDataTesting::tableOf(QStringLiteral("late_sender"), {QStringLiteral("compute:%1:8").arg(file("compute.c"))}));
    m_selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, nullptr);
    m_selection->setProfilerData(m_profile.get());
    m_selection->setTorsampTableSelection(QStringLiteral("late_sender"));
    auto view = editor("compute.c");
    CodeEditorBaseWidget *text = view->textWidget();
    view->profilerDataChanged(m_selection.get(), m_selection->allSamplesSelected());
    QVERIFY(text->lineAnnotationModel(OrqCodeEditor::TorsampColumn));
    QCOMPARE(text->lineAnnotationModel(OrqCodeEditor::TorsampColumn),
             m_selection->torsampFileProfileModel(file("compute.c")));
    // Painted by the Torsamp glyph painter, in a column wide enough for it.
    QVERIFY(qobject_cast<TorsampGlyphDelegate *>(text->lineAnnotationDelegate(OrqCodeEditor::TorsampColumn)));
    QVERIFY(text->lineAnnotationWidth(OrqCodeEditor::TorsampColumn) > 0);

    // The same flag again: the column is not bound again.
    text->setLineAnnotationModel(OrqCodeEditor::TorsampColumn, nullptr, -1);
    view->profilerDataChanged(m_selection.get(), true);
    QVERIFY(!text->lineAnnotationModel(OrqCodeEditor::TorsampColumn));

    // A part of the run: no Torsamp column; the whole run again: back.
    m_selection->select(1, 2);
    QVERIFY(!m_selection->allSamplesSelected());
    view->profilerDataChanged(m_selection.get(), false);
    QVERIFY(!text->lineAnnotationModel(OrqCodeEditor::TorsampColumn));
    QVERIFY(!text->lineAnnotationDelegate(OrqCodeEditor::TorsampColumn));
    QCOMPARE(text->lineAnnotationWidth(OrqCodeEditor::TorsampColumn), 0);
    m_selection->selectAll();
    view->profilerDataChanged(m_selection.get(), true);
    QVERIFY(text->lineAnnotationModel(OrqCodeEditor::TorsampColumn));
}

void OrqCodeEditorTest::identifierMenu_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("title");
    const QString eighty(80, QLatin1Char('x'));
    QTest::newRow("short") << QStringLiteral("compute") << QStringLiteral("compute");
    QTest::newRow("80 characters") << eighty << eighty;
    QTest::newRow("120 characters") << QString(120, QLatin1Char('y')) << QString(80, QLatin1Char('y')) + "...";
}

void OrqCodeEditorTest::identifierMenu()
{
    QFETCH(QString, identifier);
    QFETCH(QString, title);
    QCOMPARE(OrqCodeEditor::menuTitle(identifier), title);
    if (identifier != QLatin1String("compute"))
        return;
    auto view = editor("compute.c");
    const int at = view->textWidget()->toPlainText().indexOf(QStringLiteral("compute"));
    QMenu menu;
    QVERIFY(QMetaObject::invokeMethod(view.get(), "contextMenuRequested", Q_ARG(int, 3), Q_ARG(int, at + 2),
                                      Q_ARG(QMenu *, &menu)));
    const QList<QAction *> actions = menu.actions();
    QVERIFY(!actions.isEmpty());
    QMenu *submenu = actions.first()->menu();
    QVERIFY(submenu);
    QCOMPARE(submenu->title(), title);
    // No main window: "Find in Files..." alone.
    QCOMPARE(submenu->actions().size(), 1);
    QCOMPARE(submenu->actions().first()->text(), QStringLiteral("Find in Files..."));
    QVERIFY(actions.at(1)->isSeparator());
}

CORVETH_TEST_MAIN(OrqCodeEditorTest)
CORVETH_TEST_SERVICES(OrqCodeEditorTest, registerPortalServices(); registerGuiServices();)

#include "tst_orqcodeeditor.moc"
