// The installation's example profiles explored in the profiler's whole
// window, as `orq FILE` opens them, over the program's own local portal: a
// stack row the user chooses shows its line in the code viewer and leaves
// the keyboard with the row, and that line is the one highlighted.

#include "orqguitesting.h"

#include "app/services.h"
#include "config/orqconfig.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "editor/plainscrivelwidget.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/missingfilewidget.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/detailswidget.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/gui/orqrundialog.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/orqgpuparallelstackview.h"
#include "profiler/gui/stacks/orqgpuparallelstackviewmodel.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "remote/frontendlocalportal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace TestSupport;

namespace {

QString example(const QString &relative)
{
    return QDir(stageDirectory()).filePath(relative);
}

// The first row below `parent`, depth first, that the test accepts.
QModelIndex findRow(const QAbstractItemModel *model, const std::function<bool(PSVModelItem *)> &accepts,
                    const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        PSVModelItem *item = ParallelStackViewModel::itemOf(index);
        if (item && accepts(item))
            return index;
        const QModelIndex below = findRow(model, accepts, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Every row below `parent`, depth first.
QModelIndexList allRows(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    QModelIndexList rows;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows << index << allRows(model, index);
    }
    return rows;
}

QModelIndex rowAtLine(const QAbstractItemModel *model, int line)
{
    return findRow(model, [line](PSVModelItem *item) { return item->position().line == line; });
}

// A left click on the row, as the user chooses it. The click gives the
// tree the keyboard first, as its click focus does when the window is the
// user's.
void clickRow(QTreeView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    view->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

// The background each line shows across the code viewer's width: the last
// of the whole-line highlights drawn on it.
QMap<int, QColor> lineBackgrounds(QPlainTextEdit *text)
{
    QMap<int, QColor> lines;
    for (const QTextEdit::ExtraSelection &selection : text->extraSelections()) {
        if (selection.format.boolProperty(QTextFormat::FullWidthSelection) && selection.format.hasProperty(QTextFormat::BackgroundBrush))
            lines.insert(selection.cursor.block().blockNumber() + 1, selection.format.background().color());
    }
    return lines;
}

// Whether two colours look alike: a line's share colour close to the
// selection's reads as a selected line.
bool looksAlike(const QColor &a, const QColor &b)
{
    const int red = a.red() - b.red();
    const int green = a.green() - b.green();
    const int blue = a.blue() - b.blue();
    return red * red + green * green + blue * blue < 48 * 48;
}

} // namespace

class TestOrqExamples : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void aChosenRowShowsItsLineAndKeepsTheKeyboard_data();
    void aChosenRowShowsItsLineAndKeepsTheKeyboard();

private:
    OrqMainGUI *explore(const QString &relative);
    template<typename View>
    View *shownView(const char *dock);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
};

void TestOrqExamples::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    // The installation the examples were staged into, and the program's own
    // local portal, which serves the metric definitions from it.
    ProductPaths::instance()->setInstallationDirectory(stageDirectory());
    QVERIFY(FrontendLocalPortal::install());
    m_config = OrqGuiTesting::prepareHome(m_home->path());
}

void TestOrqExamples::cleanup()
{
    OrqGuiTesting::stop();
}

OrqMainGUI *TestOrqExamples::explore(const QString &relative)
{
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(
        {QStringLiteral("corveth"), QStringLiteral("--tool=orq"), example(relative)});
    return gui && OrqGuiTesting::waitForExploring(gui) ? gui : nullptr;
}

// The view in the dock, which is brought to the front.
template<typename View>
View *TestOrqExamples::shownView(const char *dock)
{
    auto *widget = MainWindow::instance()->findChild<QDockWidget *>(QLatin1String(dock));
    if (!widget)
        return nullptr;
    widget->show();
    widget->raise();
    QCoreApplication::processEvents();
    return widget->findChild<View *>();
}

void TestOrqExamples::aChosenRowShowsItsLineAndKeepsTheKeyboard_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("dock");
    // A busy line chosen first, then a quieter one.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("slow") << "examples/slow.orq"
                          << "mMainThreadOnlyPSVDockWidget" << 12 << 9;
    QTest::newRow("wave") << "orq/frontend/screenshots/wave_openmp.orq"
                          << "mMainThreadStretchedPSVDockWidget" << 216 << 213;
}

void TestOrqExamples::aChosenRowShowsItsLineAndKeepsTheKeyboard()
{
    QFETCH(QString, profile);
    QFETCH(QString, dock);
    QFETCH(int, first);
    QFETCH(int, second);
    OrqMainGUI *gui = explore(profile);
    QVERIFY(gui);
    auto *view = shownView<OrqParallelStackView>(qPrintable(dock));
    QVERIFY(view);

    for (const int line : {first, second}) {
        const QModelIndex row = rowAtLine(view->model(), line);
        QVERIFY2(row.isValid(), qPrintable(QString::number(line)));
        clickRow(view, row);
        CodeEditor *editor = gui->editorManager()->getActiveEditor();
        QVERIFY(editor);
        QCOMPARE(editor->getLine(), line);
        // The keyboard stays with the row: a key the tree answers (the
        // asterisk expands the row) leaves the source as it was.
        QCOMPARE(MainWindow::instance()->focusWidget(), static_cast<QWidget *>(view));
        QTest::keyClick(MainWindow::instance()->focusWidget(), Qt::Key_Asterisk);
        QVERIFY(!editor->isModified());
    }

    // One line is highlighted, the chosen row's: the busy line chosen before
    // shows its share's colour, not the current line's, and no line's
    // colour looks like the selection's.
    CodeEditorBaseWidget *text = gui->editorManager()->getActiveEditor()->textWidget();
    const QList<QTextEdit::ExtraSelection> current = text->extraSelections(Scrivel::BaseScrivelWidget::CurrentLineSelection);
    QCOMPARE(current.size(), 1);
    const QColor currentColour = current.first().format.background().color();
    const QMap<int, QColor> shown = lineBackgrounds(text);
    QCOMPARE(shown.value(second), currentColour);
    const QColor selection = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    for (auto line = shown.cbegin(); line != shown.cend(); ++line) {
        if (line.key() == second)
            continue;
        QVERIFY2(line.value() != currentColour && !looksAlike(line.value(), selection),
                 qPrintable(QStringLiteral("line %1 shows %2").arg(line.key()).arg(line.value().name())));
    }
    QVERIFY2(shown.contains(first), "the busy line shows no colour of its share");
}

CORVETH_TEST_SERVICES(TestOrqExamples, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqExamples)
#include "tst_orqexamples.moc"
