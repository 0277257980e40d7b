/*
 * Checks a panel that shows either a message label or a content widget, and the proxy that
 * switches between the two as a session runs. The panel starts on the message, and setting content
 * does not change the page; showWidget() does that. The proxy's slots are called directly in the
 * order a session would cause them, with no session behind them. Each test builds its own panel,
 * so no state passes between them.
 */
#include "gui/disabledpanel.h"
#include "gui/playingproxywidget.h"

#include "testmain.h"

#include <QtTest>

#include <QLabel>

class TestDisabledPanel : public QObject
{
    Q_OBJECT

private slots:
    void startsOnTheMessagePage();
    void showWidgetWithoutContentKeepsThePage();
    void replacingContentKeepsThePageAndTheOldWidget();
    void playingProxyFollowsTheSession();
};

void TestDisabledPanel::startsOnTheMessagePage()
{
    DisabledPanel panel;
    QCOMPARE(panel.currentWidget(), static_cast<QWidget *>(panel.messageLabel()));
    QVERIFY(panel.messageLabel()->wordWrap());
    QCOMPARE(panel.messageLabel()->alignment(), Qt::AlignCenter);
    panel.showMessage(QStringLiteral("nothing here"));
    QCOMPARE(panel.messageLabel()->text(), QStringLiteral("nothing here"));
}

// Asking for content before any was set must leave the message up instead of switching to a page
// that does not exist.
void TestDisabledPanel::showWidgetWithoutContentKeepsThePage()
{
    DisabledPanel panel;
    panel.showWidget();
    QCOMPARE(panel.currentWidget(), static_cast<QWidget *>(panel.messageLabel()));
}

void TestDisabledPanel::replacingContentKeepsThePageAndTheOldWidget()
{
    DisabledPanel panel;
    auto *first = new QLabel(QStringLiteral("first"));
    panel.setWidget(first);
    // Setting the content is not showing it: the message stays until showWidget() is called.
    QCOMPARE(panel.currentWidget(), static_cast<QWidget *>(panel.messageLabel()));
    panel.showWidget();
    QCOMPARE(panel.currentWidget(), static_cast<QWidget *>(first));
    // The guarded pointer turns null if the label is destroyed, so it can tell a widget taken out
    // from one deleted.
    QPointer<QLabel> kept = first;
    auto *second = new QLabel(QStringLiteral("second"));
    panel.setWidget(second);
    QVERIFY(kept); // taken out, not deleted
    QCOMPARE(panel.indexOf(first), -1);
    panel.showWidget();
    QCOMPARE(panel.currentWidget(), static_cast<QWidget *>(second));
    // The replaced widget is left to the caller, so the test frees it.
    delete first;
}

void TestDisabledPanel::playingProxyFollowsTheSession()
{
    PlayingProxyWidget proxy;
    auto *view = new QLabel(QStringLiteral("locals"));
    proxy.setWidget(view);
    QCOMPARE(proxy.currentWidget(), static_cast<QWidget *>(proxy.messageLabel()));
    // Completing the start-up is enough to bring up the view; no stop has to be reported first.
    proxy.sessionStartupComplete();
    QCOMPARE(proxy.currentWidget(), static_cast<QWidget *>(view));
    // No session model: there is no current process.
    proxy.processChanged();
    QCOMPARE(proxy.messageLabel()->text(), QStringLiteral("No process selected."));
    // A stop brings the view back, and the play that follows covers it again. With no current
    // process, that message is the "No process selected." text, not the playing text.
    proxy.currentProcessStopped();
    QCOMPARE(proxy.currentWidget(), static_cast<QWidget *>(view));
    proxy.currentProcessJustPlayed();
    QCOMPARE(proxy.messageLabel()->text(), QStringLiteral("No process selected."));
    proxy.sessionTerminating();
    QCOMPARE(proxy.currentWidget(), static_cast<QWidget *>(proxy.messageLabel()));
    // The end of the session also clears the text, so nothing about a process is left on the page.
    QVERIFY(proxy.messageLabel()->text().isEmpty());

    QCOMPARE(PlayingProxyWidget::playingText(3),
             QStringLiteral("Process 3 is playing.\nIn order to view local variables or the current stack you "
                            "need to pause the process."));
    QCOMPARE(PlayingProxyWidget::finishedText(0), QStringLiteral("Process 0 has finished."));
}

CORVETH_TEST_MAIN(TestDisabledPanel)
#include "tst_disabledpanel.moc"
