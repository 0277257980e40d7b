// The array viewer's window on its own: which controls the three facts
// (busy, data complete, auto-update) enable, the window type with
// auto-update, the Statistics tab, Full Window, Go To and the progress bar.

#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "debugger/gui/arrays/preview/mdapreviewwidget.h"
#include "modelsession.h"
#include "testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QDropEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

// Drives one MDArrayViewer directly, with no actor behind it, and checks the state of its controls
// and the signals it emits. init() builds a new ModelSession and a shown viewer before each test
// and cleanup() destroys both, so busy, data-complete and auto-update state does not carry over
// from one test to the next. The tests push state in through setters, the editor and check boxes,
// then read it back from child widgets found by object name, from the actions and from QSignalSpy
// records.
class TestMDArrayViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aNewWindowWaitsForAnExpressionAndData();
    void autoUpdateLocksTheInputsAndMakesADialog();
    void theStatisticsTabIsChosenOnlyWhenIdle();
    void fullWindowHidesTheEditorArea();
    void goToEmitsTheTextUnlessCancelled();
    void aDroppedVariableBecomesTheExpression();
    void progressAndHelp();

private:
    // Searches the viewer's whole widget tree by objectName and yields null for a name that no
    // widget has. Callers use the result unchecked, so the names passed must match the viewer's
    // own exactly.
    QWidget *child(const QString &name) const { return m_viewer->findChild<QWidget *>(name); }

    // Declared before the viewer because members are destroyed in reverse order: the viewer then
    // goes first even without cleanup().
    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<MDArrayViewer> m_viewer;
};

void TestMDArrayViewer::init()
{
    // The 1 is the process count that the first test expects the layout preview to report. The
    // session is made first so that it exists while the viewer is constructed.
    m_session = std::make_unique<ModelSession>(1, true);
    m_viewer = std::make_unique<MDArrayViewer>(nullptr, "MDArrayViewer");
    m_viewer->show();
}

void TestMDArrayViewer::cleanup()
{
    // The viewer goes before the session it was made under. progressAndHelp() has already emptied
    // this pointer, and a second reset() then does nothing.
    m_viewer.reset();
    m_session.reset();
}

void TestMDArrayViewer::aNewWindowWaitsForAnExpressionAndData()
{
    QCOMPARE(m_viewer->windowTitle(), QStringLiteral("Multi-Dimensional Array Viewer"));
    QVERIFY(m_viewer->windowFlags().testFlag(Qt::Window));
    // Compared under the type mask because Qt::Dialog includes the Qt::Window bit: the flag test
    // above would pass for a dialog too.
    QCOMPARE(m_viewer->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QCOMPARE(m_viewer->tabWidget()->count(), 2);
    // The layout preview is built, told the job's size, and not shown.
    QVERIFY(m_viewer->previewWidget());
    QCOMPARE(m_viewer->previewWidget()->processCount(), 1);
    QVERIFY(!m_viewer->previewWidget()->isVisible());
    QCOMPARE(m_viewer->tabWidget()->currentIndex(), 0);
    // Joins the names of the enabled controls in a fixed order: widgets by object name, actions by
    // their text, then "Statistics" for tab 1. Comparing the one string also catches a control
    // that is enabled when it should not be.
    const auto enabled = [this] {
        QStringList names;
        for (const char *name : {"evaluateButton", "cancelButton", "mArrayExpression", "autoUpdateCheckBox",
                                 "filterCheckBox", "filterLineEdit", "alignStackFrames", "helpPushButton",
                                 "closeButton"}) {
            if (child(QLatin1String(name))->isEnabled())
                names << QLatin1String(name);
        }
        for (QAction *action : {m_viewer->gotoAction(), m_viewer->visualizeAction(), m_viewer->exportAction(),
                                m_viewer->fullWindowAction()}) {
            if (action->isEnabled())
                names << action->text();
        }
        if (m_viewer->tabWidget()->isTabEnabled(1))
            names << QStringLiteral("Statistics");
        return names.join(QLatin1Char(' '));
    };
    // Before the first setBusy() call Cancel is disabled as well, unlike after setBusy(true) at
    // the end of this test.
    QCOMPARE(enabled(), QStringLiteral("alignStackFrames helpPushButton closeButton &Full Window"));
    QSignalSpy ready(m_viewer.get(), &MDArrayViewer::ready);
    m_viewer->setBusy(false);
    // Not busy: the editor and the filter check box, but no Evaluate without
    // an expression.
    QCOMPARE(enabled(), QStringLiteral("mArrayExpression filterCheckBox alignStackFrames helpPushButton closeButton "
                                       "&Full Window"));
    // The signal's argument follows the Evaluate button: false while idle without an expression,
    // true once there is one. last() needs at least one recorded emission, so setBusy(false) has
    // to emit even when the answer is no.
    QCOMPARE(ready.last().first().toBool(), false);
    m_viewer->editor()->setExpression(QStringLiteral("b[$i]"));
    QVERIFY(child(QStringLiteral("evaluateButton"))->isEnabled());
    QCOMPARE(ready.last().first().toBool(), true);
    m_viewer->setDataComplete(true);
    // The filter's line edit is still missing from the list because its check box has not been
    // checked.
    QCOMPARE(enabled(), QStringLiteral("evaluateButton mArrayExpression autoUpdateCheckBox filterCheckBox "
                                       "alignStackFrames helpPushButton closeButton &Goto &Visualize &Export "
                                       "&Full Window Statistics"));
    // While busy only Goto and the Statistics tab stay, and Cancel is offered.
    m_viewer->setBusy(true);
    QCOMPARE(enabled(), QStringLiteral("cancelButton alignStackFrames helpPushButton closeButton &Goto &Full Window "
                                       "Statistics"));
    QVERIFY(m_viewer->progressBar()->isVisibleTo(m_viewer.get()));
}

void TestMDArrayViewer::autoUpdateLocksTheInputsAndMakesADialog()
{
    // Idle, an expression and complete data together enable both Evaluate and the auto-update box.
    // Starting from there, the controls found disabled below are auto-update's doing.
    m_viewer->setBusy(false);
    m_viewer->editor()->setExpression(QStringLiteral("b[$i]"));
    m_viewer->setDataComplete(true);
    auto *filter = qobject_cast<QCheckBox *>(child(QStringLiteral("filterCheckBox")));
    // Without this the line edit would be disabled anyway, and the check under auto-update would
    // prove nothing about it.
    filter->setChecked(true);
    QVERIFY(child(QStringLiteral("filterLineEdit"))->isEnabled());
    QSignalSpy toggled(m_viewer.get(), &MDArrayViewer::autoUpdateToggled);
    qobject_cast<QCheckBox *>(child(QStringLiteral("autoUpdateCheckBox")))->setChecked(true);
    QCOMPARE(toggled.size(), 1);
    for (const char *name : {"evaluateButton", "mArrayExpression", "filterCheckBox", "filterLineEdit"})
        QVERIFY2(!child(QLatin1String(name))->isEnabled(), name);
    QCOMPARE(m_viewer->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    // Qt hides a widget when its window flags change, so the viewer has to be shown again after
    // turning into a dialog.
    QVERIFY(m_viewer->isVisible());
    qobject_cast<QCheckBox *>(child(QStringLiteral("autoUpdateCheckBox")))->setChecked(false);
    for (const char *name : {"evaluateButton", "mArrayExpression", "filterCheckBox", "filterLineEdit"})
        QVERIFY2(child(QLatin1String(name))->isEnabled(), name);
    QCOMPARE(m_viewer->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    // The filter counts only when checked and not empty.
    QVERIFY(!m_viewer->isFilterActive());
    qobject_cast<QLineEdit *>(child(QStringLiteral("filterLineEdit")))->setText(QStringLiteral("$value > 0"));
    QVERIFY(m_viewer->isFilterActive());
    filter->setChecked(false);
    QVERIFY(!m_viewer->isFilterActive());
}

void TestMDArrayViewer::theStatisticsTabIsChosenOnlyWhenIdle()
{
    m_viewer->setBusy(false);
    m_viewer->setDataComplete(true);
    QSignalSpy selected(m_viewer.get(), &MDArrayViewer::statisticsSelected);
    // The tab stays enabled while busy, so it can be switched to, but the switch must not announce
    // a selection.
    m_viewer->setBusy(true);
    m_viewer->tabWidget()->setCurrentIndex(1);
    QCOMPARE(selected.size(), 0);
    // Back to the first tab, since choosing the tab that is already current changes nothing and
    // the idle half would see no signal.
    m_viewer->tabWidget()->setCurrentIndex(0);
    m_viewer->setBusy(false);
    m_viewer->tabWidget()->setCurrentIndex(1);
    QCOMPARE(selected.size(), 1);
}

void TestMDArrayViewer::fullWindowHidesTheEditorArea()
{
    QSignalSpy resized(m_viewer.get(), &MDArrayViewer::windowResized);
    auto *top = m_viewer->findChild<QFrame *>(QStringLiteral("top"));
    m_viewer->fullWindowAction()->setChecked(true);
    QVERIFY(top->isHidden());
    QVERIFY(!resized.isEmpty());
    // The last report is the one compared, as several resizes may be recorded; its first argument
    // is the width.
    QCOMPARE(resized.last().at(0).toInt(), m_viewer->width());
    m_viewer->fullWindowAction()->setChecked(false);
    QVERIFY(!top->isHidden());
}

void TestMDArrayViewer::goToEmitsTheTextUnlessCancelled()
{
    m_viewer->setDimensionsExample(QStringLiteral("i, j"), QStringLiteral("3, 4"));
    QString asked;
    QString answer = QLatin1String("");
    // Replaces the prompt, so no dialog waits for a user. The lambda holds the locals by
    // reference, which lets the test change the answer between two calls.
    m_viewer->setTextInputFunction([&](const QString &title, const QString &label) {
        asked = title + QLatin1Char('|') + label;
        return answer;
    });
    QSignalSpy wanted(m_viewer.get(), &MDArrayViewer::gotoElement);
    m_viewer->showGotoElementDialog();
    QCOMPARE(asked, QStringLiteral("Go To Subscript|Enter the subscript of the element you want to go to in i, j "
                                   "format:\ne.g.: 3, 4"));
    QCOMPARE(wanted.size(), 1);
    QCOMPARE(wanted.first().first().toString(), QString());
    // A null QString stands for a cancelled prompt, so the count stays at the 1 left by the first
    // call.
    answer = QString();
    m_viewer->showGotoElementDialog();
    QCOMPARE(wanted.size(), 1);
}

void TestMDArrayViewer::aDroppedVariableBecomesTheExpression()
{
    // Both events keep only a pointer to this data, so it has to outlive them. sendEvent()
    // delivers at once, which is why the results can be checked without running an event loop.
    QMimeData data;
    data.setText(QStringLiteral("grid[$i]"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_viewer.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_viewer.get(), &drop);
    QCOMPARE(m_viewer->editor()->expression(), QStringLiteral("grid[$i]"));
}

void TestMDArrayViewer::progressAndHelp()
{
    m_viewer->setBusy(true);
    // The fraction is cut to whole percent, not rounded: 0.999 is 99.9 percent and shows as 99, so
    // the bar does not claim 100 early.
    m_viewer->setProgress(0.999);
    QCOMPARE(m_viewer->progressBar()->value(), 99);
    m_viewer->setBusy(false);
    QVERIFY(!m_viewer->progressBar()->isVisibleTo(m_viewer.get()));
    QSignalSpy help(m_viewer.get(), &MDArrayViewer::launchAssistant);
    qobject_cast<QPushButton *>(child(QStringLiteral("helpPushButton")))->click();
    QCOMPARE(help.last().first().toString(),
             QStringLiteral("kyr/variables_and_data/multi_dimensional_array_viewer.html#multi-dimensional-array-viewer-mda"));
    auto *daHelpLabel = m_viewer->editor()->findChild<QLabel *>(QStringLiteral("daHelpLabel"));
    QVERIFY(daHelpLabel);
    // The link's own target is ignored: whatever it says, the help opens at the section on
    // distributed arrays.
    emit daHelpLabel->linkActivated(QStringLiteral("#anything"));
    QCOMPARE(help.last().first().toString(),
             QStringLiteral("kyr/variables_and_data/multi_dimensional_array_viewer.html#distributed-arrays"));
    QSignalSpy closed(m_viewer.get(), &MDArrayViewer::windowClosed);
    // Destruction itself has to emit windowClosed. The spy is connected beforehand and keeps its
    // own records, so it can be read after the viewer is gone.
    m_viewer.reset();
    QCOMPARE(closed.size(), 1);
}

CORVETH_TEST_MAIN(TestMDArrayViewer)
#include "tst_mdarrayviewer.moc"
