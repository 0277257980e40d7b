// The installation's example profiles explored in the profiler's whole
// window, as `orq FILE` opens them, over the program's own local portal: a
// stack row the user chooses shows its line in the code viewer and leaves
// the keyboard with the row, and that line is the one highlighted; the
// views' texts say what the views show (the ROCm kernels' program row, a
// function without self time, code that counts as external); the banner of
// a source file that is not found opens the profiler's page of the guide;
// and the Run dialog's metrics say why there is nothing to choose.

#include "orqguitesting.h"
#include "modalanswers.h"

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
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/orqrundialog.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/orqgpuparallelstackview.h"
#include "profiler/gui/stacks/orqgpuparallelstackviewmodel.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "remote/frontendlocalportal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QHeaderView>
#include <QMessageBox>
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
// of the whole-line highlights drawn on it, for every line of the file (the
// text edit is handed those of the lines in view).
QMap<int, QColor> lineBackgrounds(const Scrivel::BaseScrivelWidget *text)
{
    QMap<int, QColor> lines;
    for (const QTextEdit::ExtraSelection &selection : text->extraSelectionsInDrawingOrder()) {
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
    void theRocmProgramRowSaysTheKernelsShowTheirLines();
    void aFunctionWithoutSelfTimeShowsNoShare();
    void collapsedExternalCodeIsNotCalledCodeWithoutDebugInformation();
    void theMissingFileBannersHelpOpensTheProfilersPage();
    void theRunDialogsMetricsSayWhyNothingIsOffered();
    void aRowsMenuOpensAndClosesOnlyWhatTheRowHas_data();
    void aRowsMenuOpensAndClosesOnlyWhatTheRowHas();
    void anExpandedRowLeavesItsSharesToItsChildren_data();
    void anExpandedRowLeavesItsSharesToItsChildren();
    void theStacksColumnsShowTheirTexts_data();
    void theStacksColumnsShowTheirTexts();
    void programDetailsOfferNoDetailsThatRepeatTheText_data();
    void programDetailsOfferNoDetailsThatRepeatTheText();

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

    // Every line shows its share's colour, the chosen row's too: the
    // current line's fill lies under the line colours, and no line's colour
    // looks like the selection's.
    CodeEditor *editor = gui->editorManager()->getActiveEditor();
    CodeEditorBaseWidget *text = editor->textWidget();
    const QList<QTextEdit::ExtraSelection> current = text->extraSelections(Scrivel::BaseScrivelWidget::CurrentLineSelection);
    QCOMPARE(current.size(), 1);
    const QColor currentColour = current.first().format.background().color();
    const QMap<int, QColor> shown = lineBackgrounds(text);
    QVERIFY2(shown.contains(first), "the busy line shows no colour of its share");
    QVERIFY2(shown.contains(second), "the chosen line shows no colour of its share");
    const QColor selection = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    for (auto line = shown.cbegin(); line != shown.cend(); ++line) {
        QCOMPARE(line.value(), editor->getLineHighlight(line.key()));
        QVERIFY2(line.value() != currentColour && !looksAlike(line.value(), selection),
                 qPrintable(QStringLiteral("line %1 shows %2").arg(line.key()).arg(line.value().name())));
    }

    // On the screen the chosen line is framed in the selection's colour and
    // keeps its share's colour inside the frame; the lines around it keep
    // theirs and no frame.
    const QRect frame = text->currentLineFrameRect();
    const QRect chosen = text->cursorRect(QTextCursor(text->document()->findBlockByNumber(second - 1)));
    QVERIFY(frame.isValid());
    QVERIFY(frame.contains(QPoint(frame.left(), chosen.center().y())));
    const QImage image = text->viewport()->grab().toImage();
    const QRgb frameColour = text->currentLineFrameColour().rgb();
    QVERIFY(!looksAlike(text->currentLineFrameColour(), shown.value(second)));
    const auto pixel = [&image](int x, int y) { return QColor(image.pixel(x, y)).name(); };
    // A line's background: the colour most pixels of its middle row have
    // inside the frame's sides, the text's strokes being fewer.
    const auto background = [&](int y) {
        QMap<QRgb, int> counts;
        for (int x = frame.left() + Scrivel::BaseScrivelWidget::currentLineFrameWidth;
             x <= frame.right() - Scrivel::BaseScrivelWidget::currentLineFrameWidth; ++x)
            ++counts[image.pixel(x, y)];
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(most))
                most = it.key();
        }
        return QColor(most).name();
    };
    QCOMPARE(background(chosen.center().y()), shown.value(second).name());
    QCOMPARE(pixel(frame.left(), chosen.center().y()), QColor(frameColour).name());
    QCOMPARE(pixel(frame.right(), chosen.center().y()), QColor(frameColour).name());
    QCOMPARE(pixel(image.width() / 2, frame.top()), QColor(frameColour).name());
    QCOMPARE(pixel(image.width() / 2, frame.bottom()), QColor(frameColour).name());
    QVERIFY(pixel(image.width() / 2, frame.top() - 1) != QColor(frameColour).name());
    QVERIFY(pixel(image.width() / 2, frame.bottom() + 1) != QColor(frameColour).name());
    const QRect busy = text->cursorRect(QTextCursor(text->document()->findBlockByNumber(first - 1)));
    QVERIFY(image.rect().contains(busy.center()));
    QCOMPARE(background(busy.center().y()), shown.value(first).name());
    QVERIFY(pixel(frame.left(), busy.center().y()) != QColor(frameColour).name());
}

// The example's kernels show the lines their time went to: the program row
// says why they show no calls, not that they could show no lines.
void TestOrqExamples::theRocmProgramRowSaysTheKernelsShowTheirLines()
{
    OrqMainGUI *gui = explore(QStringLiteral("orq/frontend/screenshots/rocm.orq"));
    QVERIFY(gui);
    OrqGpuParallelStackView *view = gui->gpuPSV();
    QVERIFY(view);
    const QAbstractItemModel *model = view->model();
    const QModelIndex line = findRow(model, [](PSVModelItem *item) {
        auto *node = dynamic_cast<MultiSampleGpuPSVModelItem *>(item->parent());
        return node && node->isCuda() && item->position().line > 0;
    });
    QVERIFY(line.isValid());
    QVERIFY(!line.siblingAtColumn(OrqGpuParallelStackViewModel::PositionColumn).data().toString().isEmpty());
    const QModelIndex program = model->index(0, OrqGpuParallelStackViewModel::SourceColumn);
    QCOMPARE(program.data().toString(), QStringLiteral("GPU: all functions in kernels are inlined"));
}

// A function that only calls others holds no self time: its Self time
// cell is blank, as a share column leaves such a row; every function with
// self time shows its share.
void TestOrqExamples::aFunctionWithoutSelfTimeShowsNoShare()
{
    OrqMainGUI *gui = explore(QStringLiteral("examples/slow.orq"));
    QVERIFY(gui);
    OrqParallelStackView *view = gui->functionsPSV();
    QVERIFY(view);
    auto *model = qobject_cast<OrqParallelStackViewModel *>(view->model());
    QVERIFY(model);
    int withoutSelfTime = 0;
    for (const QModelIndex &row : allRows(model)) {
        auto *item = dynamic_cast<MultiSamplePSVModelItem *>(ParallelStackViewModel::itemOf(row));
        QVERIFY(item);
        const bool self = item->selfTime(model->dataScope()) > 0;
        withoutSelfTime += self ? 0 : 1;
        const QString share = model->cellText(row.siblingAtColumn(OrqParallelStackViewModel::GlyphColumn));
        QVERIFY2(share.isEmpty() != self, qPrintable(item->position().function + QStringLiteral(": ") + share));
    }
    QVERIFY(withoutSelfTime > 0);
}

// The program's folder no longer counts as the application's, and
// external code is folded: each folded row names what it folded as its
// label does, in the Source column and its tooltip, not as code without
// debugging information, which the example's frames all have.
void TestOrqExamples::collapsedExternalCodeIsNotCalledCodeWithoutDebugInformation()
{
    KyrConfig::instance()->orqConfig()->setIncludeExternalInPSV(false);
    OrqMainGUI *gui = explore(QStringLiteral("examples/slow.orq"));
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    gui->projectFilesIndex()->setInternalDirs({elsewhere.path()});
    OrqParallelStackView *view = gui->mainThreadOnlyPSV();
    QVERIFY(view);
    const auto folded = [](PSVModelItem *item) {
        auto *row = dynamic_cast<MultiSamplePSVModelItem *>(item);
        return row && row->isCollapsedExternal();
    };
    QVERIFY(waitUntil([&] { return selection->hasBackgroundTasksFinished() && findRow(view->model(), folded).isValid(); }));
    QCoreApplication::processEvents();
    int rows = 0;
    for (const QModelIndex &index : allRows(view->model())) {
        auto *row = dynamic_cast<MultiSamplePSVModelItem *>(ParallelStackViewModel::itemOf(index));
        if (!row || !row->isCollapsedExternal())
            continue;
        ++rows;
        QVERIFY2(row->label().endsWith(QLatin1String(" (external code)")), qPrintable(row->label()));
        QCOMPARE(index.siblingAtColumn(OrqParallelStackViewModel::SourceColumn).data().toString(), row->label());
        const QString tip = index.data(Qt::ToolTipRole).toString();
        QVERIFY2(!tip.contains(QLatin1String("(no debug info)")), qPrintable(tip));
    }
    QVERIFY(rows > 0);
    KyrConfig::instance()->orqConfig()->setIncludeExternalInPSV(true);
}

// The example names sources that are not on this machine: choosing one of
// its rows shows the banner of a file that is not found, whose Help opens
// the profiler's page on finding such files in the help viewer (a stand-in
// first on the search path).
void TestOrqExamples::theMissingFileBannersHelpOpensTheProfilersPage()
{
    QTemporaryDir viewerDir;
    QVERIFY(viewerDir.isValid());
    const QString viewer = viewerDir.filePath(QStringLiteral("assistant"));
    QVERIFY(writeFile(viewer, "#!/bin/sh\nexec cat > /dev/null\n"));
    QVERIFY(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(viewerDir.path()) + ':' + path);

    OrqMainGUI *gui = explore(QStringLiteral("orq/frontend/screenshots/rocm.orq"));
    QVERIFY(gui);
    OrqParallelStackView *view = gui->mainThreadOnlyPSV();
    QVERIFY(view);
    const QModelIndex row = findRow(view->model(), [](PSVModelItem *item) {
        return item->position().file.filePath().endsWith(QLatin1String("/device_hip.cpp")) && item->position().line > 0;
    });
    QVERIFY(row.isValid());
    clickRow(view, row);
    MissingFileWidget *banner = nullptr;
    QVERIFY(waitUntil([&] {
        for (MissingFileWidget *shown : MainWindow::instance()->findChildren<MissingFileWidget *>()) {
            if (shown->isVisible())
                banner = shown;
        }
        return banner != nullptr;
    }));
    auto *help = banner->findChild<QPushButton *>(QStringLiteral("helpPushButton"));
    QVERIFY(help);
    help->click();
    qputenv("PATH", path);
    QProcess *process = MainGUI::assistantProcess();
    QVERIFY(process);
    const QStringList arguments = process->arguments();
    endProcess(*process);
    QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("-showUrl")) + 1),
             MainGUI::helpPageAddress(
                 QStringLiteral("orq/source_code/finding_lost_source_files.html#finding-lost-source-files")));
}

// The installation holds no metric definition that offers a metric to
// choose: the Run dialog's Metrics section, opened, says so instead of
// showing an empty list.
void TestOrqExamples::theRunDialogsMetricsSayWhyNothingIsOffered()
{
    OrqMainGUI *gui =
        OrqGuiTesting::startWithWelcomePage({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    QVERIFY(waitUntil([gui] { return gui->isWelcomePageShowing(); }));
    auto *dialog = qobject_cast<OrqRunDialog *>(gui->runDialog());
    QVERIFY(dialog);
    dialog->show();
    auto *details = dialog->metricsSection()->findChild<DetailsButton *>();
    QVERIFY(details);
    details->click();
    QCOMPARE(dialog->metricsSection()->state(), DetailsWidget::Expanded);
    auto *list = dialog->metricsSection()->findChild<QTreeWidget *>();
    auto *note = dialog->metricsSection()->findChild<QPlainTextEdit *>();
    QVERIFY(list && note);
    QVERIFY(waitUntil([&] { return list->topLevelItemCount() > 0 || note->isVisible(); }));
    if (list->topLevelItemCount() == 0) {
        QVERIFY(!list->isVisible());
        QCOMPARE(note->toPlainText(),
                 QStringLiteral("Tavik Corveth found no metrics to choose from in its metric definition XML files."));
    }
    dialog->hide();
}

CORVETH_TEST_SERVICES(TestOrqExamples, registerProgramServices();)

// The stack views' row menu: "Show Children" opens what is still closed
// below the row and "Hide Children" closes an open row, so a leaf, even
// one the view once opened, offers neither.
void TestOrqExamples::aRowsMenuOpensAndClosesOnlyWhatTheRowHas_data()
{
    QTest::addColumn<QString>("row"); // "leaf", "opened leaf", "closed parent" or "open parent"
    QTest::addColumn<bool>("showEnabled");
    QTest::addColumn<bool>("hideEnabled");
    QTest::newRow("leaf") << "leaf" << false << false;
    QTest::newRow("opened leaf") << "opened leaf" << false << false;
    QTest::newRow("closed parent") << "closed parent" << true << false;
    // Its children are leaves: nothing below it is left to open.
    QTest::newRow("open parent") << "open parent" << false << true;
}

void TestOrqExamples::aRowsMenuOpensAndClosesOnlyWhatTheRowHas()
{
    QFETCH(QString, row);
    QFETCH(bool, showEnabled);
    QFETCH(bool, hideEnabled);
    OrqMainGUI *gui = explore(QStringLiteral("examples/slow.orq"));
    QVERIFY(gui);
    auto *view = shownView<OrqParallelStackView>("mMainThreadOnlyPSVDockWidget");
    QVERIFY(view);
    const QAbstractItemModel *model = view->model();
    const bool leaf = row.endsWith(QLatin1String("leaf"));
    QModelIndex index;
    for (const QModelIndex &candidate : allRows(model)) {
        // A parent whose children are leaves: opening it leaves nothing
        // closed below it.
        bool childrenAreLeaves = model->hasChildren(candidate);
        for (int child = 0; child < model->rowCount(candidate); ++child)
            childrenAreLeaves = childrenAreLeaves && !model->hasChildren(model->index(child, 0, candidate));
        if (leaf ? !model->hasChildren(candidate) : childrenAreLeaves) {
            index = candidate;
            break;
        }
    }
    QVERIFY(index.isValid());
    if (row == QLatin1String("opened leaf") || row == QLatin1String("open parent"))
        view->expand(index);
    if (row == QLatin1String("closed parent"))
        view->collapse(index);
    view->scrollTo(index);
    QCoreApplication::processEvents();

    const QPoint at = view->visualRect(index).center();
    QCOMPARE(view->indexAt(at), index);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    QMap<QString, bool> enabled;
    for (QAction *action : view->contextMenu().actions())
        enabled.insert(action->text(), action->isEnabled());
    const_cast<QMenu &>(view->contextMenu()).close();
    QVERIFY2(enabled.contains(QStringLiteral("Show Children")), qPrintable(QStringList(enabled.keys()).join(", ")));
    QCOMPARE(enabled.value(QStringLiteral("Show Children")), showEnabled);
    QCOMPARE(enabled.value(QStringLiteral("Hide Children")), hideEnabled);
}

// An expanded row of the stack views leaves its time and share cells
// blank, its children showing where the time went; its name, source and
// position stay, and a collapsed row shows its shares. A selected expanded
// row's blank cells take the row's selection colour.
void TestOrqExamples::anExpandedRowLeavesItsSharesToItsChildren_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("dock");
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("firstShare");
    QTest::addColumn<int>("lastShare");
    QTest::newRow("slow, Main Thread Stacks")
        << "examples/slow.orq" << "mMainThreadOnlyPSVDockWidget" << "run_experiment"
        << int(OrqParallelStackViewModel::GlyphColumn) << int(OrqParallelStackViewModel::RegionsColumn);
    QTest::newRow("wave_openmp, OpenMP Stacks")
        << "orq/frontend/screenshots/wave_openmp.orq" << "mMainThreadStretchedPSVDockWidget" << ""
        << int(OrqParallelStackViewModel::GlyphColumn) << int(OrqParallelStackViewModel::RegionsColumn);
    QTest::newRow("device, GPU Kernels")
        << "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq" << "mGpuPSVDockWidget" << ""
        << int(OrqGpuParallelStackViewModel::BreakdownColumn) << int(OrqGpuParallelStackViewModel::BlockedColumn);
}

void TestOrqExamples::anExpandedRowLeavesItsSharesToItsChildren()
{
    QFETCH(QString, profile);
    QFETCH(QString, dock);
    QFETCH(QString, function);
    QFETCH(int, firstShare);
    QFETCH(int, lastShare);
    OrqMainGUI *gui = explore(profile);
    QVERIFY(gui);
    auto *view = shownView<ParallelStackView>(qPrintable(dock));
    QVERIFY(view);
    const QAbstractItemModel *model = view->model();
    // A row with children and a share the row would show.
    const auto shares = [&](const QModelIndex &row) {
        QList<int> columns;
        for (int column = firstShare + 1; column <= lastShare; ++column) {
            if (!view->isColumnHidden(column) && !row.siblingAtColumn(column).data().toString().isEmpty())
                columns << column;
        }
        return columns;
    };
    QModelIndex row;
    for (const QModelIndex &candidate : allRows(model)) {
        PSVModelItem *item = ParallelStackViewModel::itemOf(candidate);
        if (item && model->hasChildren(candidate) && !shares(candidate).isEmpty()
            && (function.isEmpty() || item->position().function == function)) {
            row = candidate;
            break;
        }
    }
    QVERIFY(row.isValid());
    const QList<int> columns = shares(row);
    // Whether the cell shows anything but its background.
    const auto painted = [&](int column) {
        view->selectionModel()->clearSelection();
        view->setCurrentIndex(QModelIndex());
        QCoreApplication::processEvents();
        view->scrollTo(row.siblingAtColumn(column), QAbstractItemView::PositionAtTop);
        const QRect cell = view->visualRect(row.siblingAtColumn(column)).adjusted(1, 1, -1, -1);
        const QImage image = view->viewport()->grab(cell).toImage();
        if (image.isNull() || image.size() != cell.size())
            return true; // out of sight: the check below fails either way
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
        return false;
    };
    view->collapse(row);
    for (const int column : columns)
        QVERIFY2(painted(column), qPrintable(QStringLiteral("collapsed, column %1 is blank").arg(column)));
    view->expand(row);
    for (const int column : columns)
        QVERIFY2(!painted(column), qPrintable(QStringLiteral("expanded, column %1 shows \"%2\"")
                                                  .arg(column)
                                                  .arg(row.siblingAtColumn(column).data().toString())));
    QVERIFY(painted(0));

    // Selected, the row's colour runs on through its blank cells (the
    // glyph's among them), as it fills the cell of its name.
    view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
    const auto cellImage = [&](int column) {
        view->scrollTo(row.siblingAtColumn(column), QAbstractItemView::PositionAtTop);
        const QRect cell = view->visualRect(row.siblingAtColumn(column)).adjusted(1, 1, -1, -1);
        return view->viewport()->grab(cell).toImage();
    };
    QMap<QRgb, int> nameColours;
    const QImage name = cellImage(0);
    for (int y = 0; y < name.height(); ++y)
        for (int x = 0; x < name.width(); ++x)
            ++nameColours[name.pixel(x, y)];
    QVERIFY(!nameColours.isEmpty());
    QRgb selection = nameColours.firstKey();
    for (auto it = nameColours.cbegin(); it != nameColours.cend(); ++it)
        if (it.value() > nameColours.value(selection))
            selection = it.key();
    QVERIFY(selection != view->viewport()->palette().color(QPalette::Base).rgb());
    for (int column = firstShare; column <= lastShare; ++column) {
        if (view->isColumnHidden(column))
            continue;
        const QImage image = cellImage(column);
        QVERIFY(!image.isNull());
        int others = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                others += image.pixel(x, y) != selection;
        QVERIFY2(others == 0, qPrintable(QStringLiteral("selected and expanded, column %1 has %2 of %3 pixels not in "
                                                        "the row's colour %4")
                                             .arg(column)
                                             .arg(others)
                                             .arg(image.width() * image.height())
                                             .arg(QColor(selection).name())));
    }
}

// Program Details shows the run's summary in a window titled for it; its
// "Show Details..." gives the summary with values uncut, and is left out
// where nothing was cut, so it never repeats the text above it.
void TestOrqExamples::programDetailsOfferNoDetailsThatRepeatTheText_data()
{
    QTest::addColumn<QString>("profile");
    QTest::newRow("slow") << "examples/slow.orq";
    QTest::newRow("wave_openmp") << "orq/frontend/screenshots/wave_openmp.orq";
    QTest::newRow("gpu-memory-transfers") << "orq/frontend/screenshots/gpu-memory-transfers.orq";
}

void TestOrqExamples::programDetailsOfferNoDetailsThatRepeatTheText()
{
    QFETCH(QString, profile);
    OrqMainGUI *gui = explore(profile);
    QVERIFY(gui);
    QAction *details = nullptr;
    for (QAction *action : gui->findChildren<QAction *>()) {
        if (action->text() == QLatin1String("Pro&gram Details"))
            details = action;
    }
    QVERIFY(details);
    bool shown = false;
    QString title;
    QString text;
    QString detailed;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        shown = true;
        title = box->windowTitle();
        text = box->text();
        detailed = box->detailedText();
        box->accept();
    });
    details->trigger();
    QVERIFY(waitUntil([&shown] { return shown; }));
    // The window's title names what it shows, then the tool.
    QCOMPARE(title, QStringLiteral("Program Details - %1").arg(MorvaneTool::currentProductName()));
    QVERIFY(!text.isEmpty());
    // The text shows the summary as the box's text gives it.
    const QString summary = gui->selection()->profilerData()->metadataSummary(100, false);
    QVERIFY(text.contains(summary.left(20).toHtmlEscaped()));
    QVERIFY2(detailed.isEmpty() || detailed != summary, qPrintable(detailed));
}


// The stacks' Position and Library columns show their rows' texts whole,
// also those of rows the user opens, where they are no longer than the
// columns' sample texts; the Source column keeps at least its title.
void TestOrqExamples::theStacksColumnsShowTheirTexts_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QSize>("window");
    QTest::newRow("slow, desktop") << "examples/slow.orq" << QSize(1600, 1000);
    QTest::newRow("singlegpu, laptop") << "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq" << QSize(960, 800);
    QTest::newRow("wave_openmp, laptop") << "orq/frontend/screenshots/wave_openmp.orq" << QSize(960, 800);
}

void TestOrqExamples::theStacksColumnsShowTheirTexts()
{
    QFETCH(QString, profile);
    QFETCH(QSize, window);
    OrqMainGUI *gui = explore(profile);
    QVERIFY(gui);
    MainWindow::instance()->resize(window);
    QCoreApplication::processEvents();
    auto *view = shownView<OrqParallelStackView>("mMainThreadOnlyPSVDockWidget");
    QVERIFY(view);
    // Every row the user may open.
    for (const QModelIndex &row : allRows(view->model()))
        view->expand(row);
    QCoreApplication::processEvents();
    const QFontMetrics metrics(view->font());
    QStringList faults;
    for (const int column : {int(OrqParallelStackViewModel::PositionColumn), int(OrqParallelStackViewModel::LibraryColumn)}) {
        const int sample = qobject_cast<OrqParallelStackViewModel *>(view->model())->columnWidthHint(column, metrics);
        const int need = static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column);
        if (need <= sample && view->columnWidth(column) < need)
            faults << QStringLiteral("column %1 is %2 pixels where its rows need %3")
                          .arg(column).arg(view->columnWidth(column)).arg(need);
    }
    const int source = OrqParallelStackViewModel::SourceColumn;
    if (view->columnWidth(source) < view->header()->sectionSizeHint(source))
        faults << QStringLiteral("the Source column is %1 pixels, its title needs %2")
                      .arg(view->columnWidth(source)).arg(view->header()->sectionSizeHint(source));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

CORVETH_TEST_MAIN(TestOrqExamples)
#include "tst_orqexamples.moc"
