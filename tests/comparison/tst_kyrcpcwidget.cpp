// The comparison window on its own: what Compare adds to the expression
// list, the rounding and progress inputs, which toolbar actions a finished
// comparison enables by mode and rows, and that closing the window or
// losing interaction cancels the comparison.

#include "comparisontesting.h"
#include "debugger/gui/variables/variablecombobox.h"

#include "testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QProgressBar>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolBar>
#include <QtTest>

using namespace ComparisonTesting;

class TestKyrCPCWidget : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_session = std::make_unique<ComparisonSession>(2);
    }
    void cleanup()
    {
        m_session.reset();
    }

    void compareKeepsEachExpressionOnceTrimmed()
    {
        KyrCPCWidget *window = m_session->window();
        window->disconnect(m_session->actor.get());
        QSignalSpy compared(window, &KyrCPCWidget::doComparison);
        window->expressionField()->setEditText(QStringLiteral("   "));
        window->compareClicked();
        QCOMPARE(compared.count(), 0);
        QCOMPARE(window->expressionField()->count(), 0);

        window->expressionField()->setEditText(QStringLiteral("  a[i] "));
        window->compareClicked();
        QCOMPARE(compared.count(), 1);
        QCOMPARE(compared.last().first().toString(), QStringLiteral("a[i]"));
        QVERIFY(!window->compareButton()->isEnabled());
        QVERIFY(window->cancelButton()->isEnabled());
        window->comparisonDone();
        window->expressionField()->setEditText(QStringLiteral("b"));
        window->compareClicked();
        window->comparisonDone();
        window->expressionField()->setEditText(QStringLiteral("a[i]"));
        window->compareClicked();
        QCOMPARE(compared.count(), 3);
        QCOMPARE(window->expressionField()->count(), 2);
        QCOMPARE(window->expressionField()->itemText(0), QStringLiteral("b"));
        QCOMPARE(window->expressionField()->itemText(1), QStringLiteral("a[i]"));
    }

    void aDraggedVariableFillsTheExpression()
    {
        KyrCPCWidget *window = m_session->window();
        QComboBox *field = window->expressionField();
        QVERIFY(qobject_cast<VariableComboBox *>(field));
        QMimeData data;
        data.setData(QStringLiteral("application/vnd.text.variable"), QByteArray("s.count\nother\n"));
        // A drop goes to the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(field, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &drop);
        QCOMPARE(field->currentText(), QStringLiteral("s.count"));
    }

    void roundingAndProgress()
    {
        KyrCPCWidget *window = m_session->window();
        auto *figures = window->findChild<QSpinBox *>(QStringLiteral("numsf"));
        QVERIFY(figures);
        figures->setValue(4);
        QCOMPARE(window->significantFigures(), 0);
        window->findChild<QCheckBox *>(QStringLiteral("rounded"))->setChecked(true);
        QVERIFY(figures->isEnabled());
        QCOMPARE(window->significantFigures(), 4);

        window->setProgress(1.5);
        QCOMPARE(window->progressBar()->value(), 100);
        window->setProgress(-0.2);
        QCOMPARE(window->progressBar()->value(), 0);
        window->setProgress(0.25);
        QCOMPARE(window->progressBar()->value(), 25);
    }

    void finishedComparisonEnablesByModeAndRows()
    {
        ComparisonSession &s = *m_session;
        KyrCPCWidget *window = s.window();
        // No rows: neither export nor groups.
        window->comparisonDone();
        QVERIFY(!window->exportAction()->isEnabled());
        QVERIFY(!window->createGroupsAction()->isEnabled());
        QVERIFY(window->useAsRankAction()->isEnabled());

        s.model()->setPage(0, {CPCVariableData{QStringLiteral("1"), ProcessSet(QStringLiteral("0-1")), 15}});
        window->comparisonDone();
        QVERIFY(window->exportAction()->isEnabled());
        QVERIFY(window->createGroupsAction()->isEnabled());

        s.actor->compareAcrossThreads();
        QCOMPARE(window->windowTitle(), QStringLiteral("Cross-Thread Comparison View"));
        QCOMPARE(window->toolBar()->actions(), QList<QAction *>({window->exportAction(), window->fullWindowAction()}));
        s.model()->setPage(0, {CPCVariableData{QStringLiteral("1"), ProcessSet(QStringLiteral("0-1")), 15}});
        window->comparisonDone();
        QVERIFY(window->exportAction()->isEnabled());
        QVERIFY(!window->createGroupsAction()->isEnabled());
        QVERIFY(!window->useAsRankAction()->isEnabled());

        s.actor->compareAcrossProcs();
        QCOMPARE(window->windowTitle(), QStringLiteral("Cross-Process Comparison View"));
        QCOMPARE(window->toolBar()->actions().size(), 4);
        QCOMPARE(s.model()->rowCount(), 0);
    }

    void closingTheWindowCancelsTheComparison()
    {
        ComparisonSession &s = *m_session;
        s.actor->show();
        int mark = s.mark();
        s.compare(QStringLiteral("x"));
        QCOMPARE(s.sentSince(mark, QStringLiteral("evaluate expression")).size(), 1);
        QVERIFY(s.actor->hasRunningActions(false));
        QSignalSpy closed(s.window(), &KyrCPCWidget::closed);
        s.window()->close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!s.actor->hasRunningActions(true));
        QVERIFY(s.window()->compareButton()->isEnabled());

        // Losing interaction cancels too, and the table's menu stays shut.
        s.actor->show();
        mark = s.mark();
        s.compare(QStringLiteral("y"));
        QVERIFY(s.actor->hasRunningActions(false));
        QSignalSpy rightClicks(s.window(), &KyrCPCWidget::compareRightButton);
        s.window()->disableInteraction();
        QVERIFY(!s.actor->hasRunningActions(true));
        s.window()->tableContextMenuRequested(QPoint(1, 1));
        QCOMPARE(rightClicks.count(), 0);
        s.window()->enableInteraction();
        s.window()->tableContextMenuRequested(QPoint(1, 1));
        QCOMPARE(rightClicks.count(), 1);
    }

    void ranksCannotChangeWhileProcessesAreBusy()
    {
        ComparisonSession &s = *m_session;
        s.compare(QStringLiteral("x"));
        // The comparison's request is still unanswered.
        QSignalSpy assign(s.window(), &KyrCPCWidget::assignNewRanks);
        s.window()->useAsRankClicked();
        QCOMPARE(assign.count(), 0);
        QCOMPARE(s.boxes.size(), 1);
        QVERIFY2(s.boxes.first().endsWith(QLatin1String(
                     ": You cannot change the ranks of the processes while one or more processes is playing or busy.")),
                 qPrintable(s.boxes.first()));
        QVERIFY2(s.boxes.first().startsWith(QLatin1String("Use As ")), qPrintable(s.boxes.first()));
    }

    void helpOpensTheComparisonPage()
    {
        QSignalSpy help(m_session->actor.get(), &CPCActor::launchAssistant);
        m_session->window()->showHelp();
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.first().first().toString(),
                 QStringLiteral("kyr/variables_and_data/cross_process_and_cross_thread_comparison.html"
                                "#cross-process-and-cross-thread-comparison"));
    }

private:
    std::unique_ptr<ComparisonSession> m_session;
};

CORVETH_TEST_MAIN(TestKyrCPCWidget)
#include "tst_kyrcpcwidget.moc"
