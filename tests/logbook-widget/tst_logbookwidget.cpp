/*
 * Exercises the widget around a logbook's tree: its tool bar and menu, file dialogs, annotations,
 * scroll reports, layout and text helpers. Every test builds its own LogbookView and works on the
 * widget inside it; the view's first argument is the side, 0 for the main logbook and 1 or 2 for
 * the sides of a comparison, and much of the expected behaviour depends on it. Tests that open a
 * dialog register its answer before calling the widget, because the call returns only after the
 * dialog is closed.
 */
#include "debugger/gui/logbook/logbookwidget.h"
#include "testmain.h"

#include "debugger/gui/logbook/logbookview.h"
#include "gui/logbook.h"
#include "gui/logbookevent.h"
#include "modalanswers.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>

#include <memory>

namespace {

// Separators and embedded widgets are skipped, so the result lists just what a user can click, in
// order.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions) {
        if (!action->isSeparator() && !qobject_cast<const QWidgetAction *>(action))
            texts << action->text();
    }
    return texts;
}

// Unlike actionTexts(), this does not skip separators. One on the bar would add an entry of its
// own and make a comparison with the expected list fail.
QStringList toolTips(const QToolBar *bar)
{
    QStringList tips;
    for (const QAction *action : bar->actions()) {
        if (!qobject_cast<const QWidgetAction *>(action))
            tips << action->toolTip();
    }
    return tips;
}

} // namespace

class TestLogbookWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates an empty file, or empties an existing one, and returns its path. Dialogs for opening
    // accept only files that exist, so their targets are made this way first.
    QString touched(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

private slots:
    void mainToolsAndMenu()
    {
        LogbookView view(0, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        QCOMPARE(widget->tree()->columnCount(), 4);
        // The main logbook has no field for a file name; compareSideToolsAndMenu() covers the side
        // that has one.
        QVERIFY(!widget->fileNameEdit());
        QToolBar *bar = widget->toolBar();
        QCOMPARE(bar->orientation(), Qt::Vertical);
        QCOMPARE(bar->iconSize(), QSize(32, 32));
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(actionTexts(bar->actions()), QStringList({"&Export HTML", "&Compare", "&Annotate"}));
        QCOMPARE(toolTips(bar), QStringList({"Export logbook as an HTML file",
                                             "Compare logbook with another logbook file", "Add annotation"}));
        QCOMPARE(actionTexts(widget->contextMenu()->actions()),
                 QStringList({"Export Logbook", "Compare with saved logbook...", "Add annotation"}));
        // One loop covers buttons and menu entries alike: all must be usable from the start, and
        // none may claim a shortcut.
        for (QAction *action : bar->actions() + widget->contextMenu()->actions()) {
            QVERIFY(action->isEnabled());
            QVERIFY(action->shortcut().isEmpty());
        }
        // Every tool-bar button has its picture.
        for (QAction *action : bar->actions())
            QVERIFY2(!action->icon().pixmap(32).isNull(), qPrintable(action->text()));
    }

    void compareSideToolsAndMenu()
    {
        LogbookView view(2, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        QLineEdit *name = widget->fileNameEdit();
        QVERIFY(name);
        // The name is shown, not offered for typing: no field's frame or
        // background.
        QVERIFY(name->isReadOnly());
        QVERIFY(!name->hasFrame());
        // With the base colour equal to the window colour, the field blends into its surroundings.
        QCOMPARE(name->palette().color(QPalette::Base), name->palette().color(QPalette::Window));
        QCOMPARE(widget->toolBar()->orientation(), Qt::Horizontal);
        QCOMPARE(widget->toolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // The button that opens the logbook to compare says so.
        QCOMPARE(actionTexts(widget->toolBar()->actions()), QStringList({"Open Logbook..."}));
        QCOMPARE(toolTips(widget->toolBar()), QStringList({"Open logbook file"}));
        QCOMPARE(actionTexts(widget->contextMenu()->actions()), QStringList({"Open Logbook"}));
        QVERIFY(widget->toolBar()->actions().constLast()->isEnabled());

        // The name must arrive both in the getter and in the visible field.
        widget->setFileName(QStringLiteral("run.html"));
        QCOMPARE(widget->fileName(), QStringLiteral("run.html"));
        QCOMPARE(name->text(), QStringLiteral("run.html"));
    }

    void contextMenuPopsUp()
    {
        LogbookView view(0, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        widget->show();
        // A context menu event carries the position twice, in the widget's coordinates and in
        // global ones. Sending it straight to the widget avoids the need for a real mouse.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(widget, &event);
        QTRY_VERIFY(widget->contextMenu()->isVisible());
        // Closed by hand so that no popup is left open when the view is destroyed at the end of
        // the test.
        widget->contextMenu()->hide();
    }

    // Each file slot's dialog, and the path it hands on; a bare name typed
    // into a save dialog gets the filter's suffix, a cancelled dialog hands
    // on nothing.
    void fileDialogs_data()
    {
        // Slots and signals are given as text, so one test body can serve every dialog. An empty
        // typed name means that the dialog is cancelled, and an empty last column that no signal
        // may follow.
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("handedOn");
        const QString xml = QStringLiteral("Logbook XML file (*.xml)");
        const QString html = QStringLiteral("Logbook HTML file (*.html)");
        // For saving, "book" is typed without a suffix and must come back as "book.xml". The rows
        // for opening name a file that exists and expect it back unchanged.
        QTest::newRow("export xml") << "exportLogbook" << SIGNAL(saveXmlRequested(QString)) << "Export Logbook"
                                    << xml << "book" << "book.xml";
        QTest::newRow("open xml") << "openLogbook" << SIGNAL(loadXmlRequested(QString)) << "Open Logbook" << xml
                                  << "old.xml" << "old.xml";
        QTest::newRow("export html") << "exportLogbookHtml" << SIGNAL(exportHtmlRequested(QString))
                                     << "Export Logbook HTML" << html << "run" << "run.html";
        QTest::newRow("compare") << "openCompareWindow" << SIGNAL(compareRequested(QString))
                                 << "Open Logbook to Compare" << html << "other.html" << "other.html";
        QTest::newRow("export cancelled") << "exportLogbookHtml" << SIGNAL(exportHtmlRequested(QString))
                                          << "Export Logbook HTML" << html << QString() << QString();
        QTest::newRow("compare cancelled") << "openCompareWindow" << SIGNAL(compareRequested(QString))
                                           << "Open Logbook to Compare" << html << QString() << QString();
    }

    void fileDialogs()
    {
        QFETCH(QString, slot);
        QFETCH(QString, signal);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, handedOn);
        // Only the files to be opened are created. The names for saving stay unused, so no
        // question about overwriting gets in the way.
        touched(QStringLiteral("old.xml"));
        touched(QStringLiteral("other.html"));
        LogbookView view(0, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        // Only what the widget hands on is under test: the view's own files
        // (tests/logbook-files) are not asked.
        QObject::disconnect(widget, nullptr, &view, nullptr);
        QSignalSpy handed(widget, signal.toLatin1().constData());
        QString shownCaption;
        QStringList shownFilters;
        // The answer must be in place before the slot is invoked. It only records what the dialog
        // shows, and the comparisons follow after the slot has returned.
        TestSupport::whenChildShown<QFileDialog>(widget, [&](QFileDialog *dialog) {
            shownCaption = dialog->windowTitle();
            shownFilters = dialog->nameFilters();
            if (!typed.isEmpty())
                TestSupport::answerFileDialog(dialog, m_dir.filePath(typed));
            else
                dialog->reject();
        });
        // The slot is found by its name at run time, so a renamed or misspelt slot shows up here
        // as a failed call, not as a compile error.
        QVERIFY(QMetaObject::invokeMethod(widget, slot.toLatin1().constData()));
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownFilters, QStringList(filter));
        if (handedOn.isEmpty()) {
            QCOMPARE(handed.count(), 0);
            // A cancelled dialog ends the test here, since there is no recorded signal whose path
            // could be read.
            return;
        }
        QCOMPARE(handed.count(), 1);
        QCOMPARE(handed.at(0).at(0).toString(), m_dir.filePath(handedOn));
    }

    // Opening a page on a comparison side answers with what the loader
    // says; cancelled, false without asking it.
    void openLogbookHtmlAnswers()
    {
        const QString page = touched(QStringLiteral("side.html"));
        LogbookView view(1, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        // Removes the view's own connections, so that the lambda below answers the signal in place
        // of the view's loader.
        QObject::disconnect(widget, nullptr, &view, nullptr);
        QStringList asked;
        bool answer = true;
        // The signal returns a value, and emitting it yields what the connected lambda returns.
        // The lambda holds a reference to the answer, so each round of the loop can change the
        // result without connecting again.
        connect(widget, &LogbookWidget::loadHtmlRequested, widget, [&](const QString &path) {
            asked << path;
            return answer;
        });
        for (bool loaded : {true, false}) {
            answer = loaded;
            // Registered anew in each round, because every call of openLogbookHtml() opens another
            // dialog.
            TestSupport::whenChildShown<QFileDialog>(widget, [&](QFileDialog *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Open Logbook HTML"));
                TestSupport::answerFileDialog(dialog, page);
            });
            QCOMPARE(widget->openLogbookHtml(), loaded);
        }
        QCOMPARE(asked, QStringList({page, page}));
        TestSupport::whenChildShown<QFileDialog>(widget, [](QFileDialog *dialog) { dialog->reject(); });
        QVERIFY(!widget->openLogbookHtml());
        // Still two requests after the third dialog: the false came from the cancelling, not from
        // the loader.
        QCOMPARE(asked.size(), 2);
    }

    // A note typed by the user becomes an annotation row of this view and
    // an event of its logbook; an empty or cancelled note changes nothing.
    void annotation_data()
    {
        // Only a confirmed note with text gives a row. The empty note is confirmed and the
        // cancelled one has text, so each of the two conditions is tested alone.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("rows");
        QTest::newRow("note") << "check rank 3 here" << true << 1;
        QTest::newRow("empty") << QString() << true << 0;
        QTest::newRow("cancelled") << "not this" << false << 0;
    }

    void annotation()
    {
        QFETCH(QString, text);
        QFETCH(bool, confirm);
        QFETCH(int, rows);
        LogbookView view(0, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        QString title;
        QString label;
        TestSupport::whenChildShown<QInputDialog>(widget, [&](QInputDialog *dialog) {
            title = dialog->windowTitle();
            label = dialog->labelText();
            // The field has to start empty, without text from an earlier note.
            QCOMPARE(dialog->textValue(), QString());
            dialog->setTextValue(text);
            confirm ? dialog->accept() : dialog->reject();
        });
        widget->addAnnotation();
        QCOMPARE(title, QStringLiteral("Logbook Annotation"));
        QCOMPARE(label, QStringLiteral("Comment:"));
        // The same number is expected in the tree and in the logbook, so a note can't be shown
        // without being recorded, or the other way round.
        QCOMPARE(widget->tree()->topLevelItemCount(), rows);
        QCOMPARE(view.logbook()->count(), rows);
        if (rows) {
            // Column 3 holds the message. It is only searched for the text, so the row may show
            // more than the note itself.
            QVERIFY(widget->tree()->topLevelItem(0)->text(3).contains(text));
            // The cast gives null if the event is of another class, which the next check catches
            // before the kind is read.
            const auto *note = dynamic_cast<const LogMessage *>(view.logbook()->at(0));
            QVERIFY(note);
            QCOMPARE(note->kind(), int(LogMessage::UserAnnotation));
        }
    }

    // The sides of a comparison report their scroll bars, left for side 1
    // and right for side 2; the main view reports nothing.
    void scrollReports_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("main") << 0;
        QTest::newRow("left") << 1;
        QTest::newRow("right") << 2;
    }

    void scrollReports()
    {
        QFETCH(int, side);
        LogbookView view(side, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        QSignalSpy leftV(widget, &LogbookWidget::leftVerticalMoved);
        QSignalSpy rightV(widget, &LogbookWidget::rightVerticalMoved);
        QSignalSpy leftH(widget, &LogbookWidget::leftHorizontalMoved);
        QSignalSpy rightH(widget, &LogbookWidget::rightHorizontalMoved);
        // The ranges are set by hand, so the bars can move without any rows or a visible window.
        widget->tree()->verticalScrollBar()->setRange(0, 100);
        widget->tree()->verticalScrollBar()->setValue(40);
        widget->tree()->horizontalScrollBar()->setRange(0, 100);
        widget->tree()->horizontalScrollBar()->setValue(7);
        // Gives the last reported position, or -1 if the signal never came. The range starts at 0,
        // so -1 can't be mistaken for a position.
        const auto reported = [](const QSignalSpy &spy) { return spy.isEmpty() ? -1 : spy.constLast().at(0).toInt(); };
        // For side 1 the left signals carry 40 and 7 while both right ones stay at -1; side 2 is
        // the mirror image, and side 0 gives -1 four times.
        QCOMPARE(reported(leftV), side == 1 ? 40 : -1);
        QCOMPARE(reported(leftH), side == 1 ? 7 : -1);
        QCOMPARE(reported(rightV), side == 2 ? 40 : -1);
        QCOMPARE(reported(rightH), side == 2 ? 7 : -1);
    }

    // Rows added to the main view scroll it to its end once laid out; the
    // sides of a comparison stay where the user is.
    void newRowsScroll_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("main") << 0;
        QTest::newRow("comparison side") << 1;
    }

    void newRowsScroll()
    {
        QFETCH(int, side);
        LogbookView view(side, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        widget->resize(400, 200);
        widget->show();
        // Sixty rows are far more than a widget 200 pixels high can show, so there is something to
        // scroll.
        for (int row = 0; row < 60; ++row)
            widget->addTopLevelRow(new QTreeWidgetItem({"0:00", "0", QString(), QString("row %1").arg(row)}));
        QScrollBar *bar = widget->tree()->verticalScrollBar();
        // Without this wait both outcomes would look alike: before the layout the range is empty,
        // and 0 is its start as well as its end.
        QTRY_VERIFY(bar->maximum() > 0);
        if (side == 0)
            QTRY_COMPARE(bar->value(), bar->maximum());
        else {
            // Lets pending work run first, so that scrolling put off until later would be noticed
            // by the check.
            QCoreApplication::processEvents();
            QCOMPARE(bar->value(), 0);
        }
    }

    // The Message column reaches the tree's right edge, on both kinds of
    // side, however short the messages.
    void messageColumnFillsTheTree_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("main") << 0;
        QTest::newRow("comparison side") << 1;
    }

    void messageColumnFillsTheTree()
    {
        QFETCH(int, side);
        LogbookView view(side, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        widget->resize(900, 300);
        widget->addTopLevelRow(new QTreeWidgetItem({"0:00", "0-7", QString(), "Play"}));
        widget->show();
        QTreeWidget *tree = widget->tree();
        QHeaderView *header = tree->header();
        // The column's left edge plus its width must equal the width of the visible area, which
        // leaves neither a gap nor an overhang. It is retried because the final widths are known
        // only after the layout.
        QTRY_COMPARE(header->sectionViewportPosition(3) + header->sectionSize(3), tree->viewport()->width());
        // The last column must also take up more than half of the tree, however short its text
        // "Play" is.
        QVERIFY(header->sectionSize(3) > tree->viewport()->width() / 2);
    }

    void treeTextOfOneRow()
    {
        LogbookView view(0, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        auto *row = new QTreeWidgetItem({"0:05", "0-3", QString(), "Play"});
        // Replaces "Play" with a list of the kind that variable rows hold: texts with a picture
        // between them.
        row->setData(3, Qt::DisplayRole, QVariantList{QStringLiteral("x:"), QPixmap(), QStringLiteral(" 3 ")});
        widget->addTopLevelRow(row);
        // The picture leaves no text behind, the empty third column shows as a double space, and
        // an empty line ends the text.
        QCOMPARE(widget->treeText(), QStringLiteral("0:05 0-3  x: 3 \n\n"));
    }

    void itemHelpers()
    {
        LogbookView view(1, nullptr, nullptr);
        LogbookWidget *widget = view.widget();
        auto *first = new QTreeWidgetItem({"0:01", "0-3", QString(), "Stopped at breakpoint"});
        first->addChild(new QTreeWidgetItem({"Stacks"}));
        first->addChild(new QTreeWidgetItem({"Stacks again"}));
        widget->addTopLevelRow(first);
        widget->addTopLevelRow(new QTreeWidgetItem({"0:02", "1", QString(), "Play"}));
        // The search ignores case and accepts a part of the text: "BREAKPOINT" finds "Stopped at
        // breakpoint".
        QVERIFY(widget->expandItemContaining(QStringLiteral("BREAKPOINT")));
        QVERIFY(first->isExpanded());
        // The name of a child is matched more strictly than that of its parent: "Stack" is a part
        // of both children's texts and still expands neither.
        QVERIFY(!widget->expandChildOf(QStringLiteral("breakpoint"), QStringLiteral("Stack")));
        QVERIFY(widget->expandChildOf(QStringLiteral("breakpoint"), QStringLiteral("Stacks again")));
        // Both children begin with "Stacks", so checking the first one as well proves that the
        // longer name picked the right child.
        QVERIFY(first->child(1)->isExpanded());
        QVERIFY(!first->child(0)->isExpanded());
        QVERIFY(!widget->expandItemContaining(QStringLiteral("nowhere")));
        // Removal ignores case too: "play" takes away the "Play" row and leaves the first row with
        // its children.
        QVERIFY(widget->removeItemContaining(QStringLiteral("play")));
        QCOMPARE(widget->tree()->topLevelItemCount(), 1);
        // With the second row gone, the text ends with the last child of the first, so children
        // are part of it.
        QVERIFY(widget->treeText().endsWith(QStringLiteral("Stacks again \n\n")));
    }
};

CORVETH_TEST_MAIN(TestLogbookWidget)
#include "tst_logbookwidget.moc"
