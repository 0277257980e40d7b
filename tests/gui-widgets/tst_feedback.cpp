// Standing input warnings: their order, the signal on every change, the
// bound widget, and the summary widget that shows the latest warning and
// only ever grows taller.

#include "gui/feedback.h"
#include "gui/feedbacksummarywidget.h"
#include "testmain.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Warnings are kept under an id, and the message shown is that of the warning placed last. The
// tests change them through setWarning and removeWarning, then read the effect from the changed
// signal, a bound button or the summary's size and pixels.
class TestFeedback : public QObject
{
    Q_OBJECT

private slots:
    void warningsKeepOrMoveTheirPlace()
    {
        Feedback feedback;
        QSignalSpy changed(&feedback, &Feedback::changed);
        QVERIFY(feedback.setWarning(QStringLiteral("empty"), true, QStringLiteral("No file")));
        QVERIFY(feedback.setWarning(QStringLiteral("cond"), true, QStringLiteral("Bad condition")));
        // Setting the same text again neither moves the warning nor goes unreported: the signal
        // count below includes this call.
        QVERIFY(feedback.setWarning(QStringLiteral("empty"), true, QStringLiteral("No file")));
        QCOMPARE(feedback.lastMessage(), QStringLiteral("Bad condition"));  // same text keeps its place
        QCOMPARE(changed.count(), 3);
        // The signal's argument tells whether the feedback is now empty: false while a warning
        // stands, true after the last one goes.
        QCOMPARE(changed.last().first().toBool(), false);
        // A new text under a known id moves the warning to the end, so it becomes the last
        // message.
        feedback.setWarning(QStringLiteral("empty"), true, QStringLiteral("No file name"));
        QCOMPARE(feedback.lastMessage(), QStringLiteral("No file name"));

        changed.clear();
        // Clearing an id that was never set returns false yet still emits, whereas removeWarning
        // on the same id below stays quiet.
        QVERIFY(!feedback.setWarning(QStringLiteral("other"), false, QString()));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().first().toBool(), false);
        feedback.removeWarning(QStringLiteral("other"));
        QCOMPARE(changed.count(), 1);

        feedback.removeWarning(QStringLiteral("empty"));
        QCOMPARE(feedback.lastMessage(), QStringLiteral("Bad condition"));
        // With false as its condition, setWarning takes the warning away, here the last one.
        feedback.setWarning(QStringLiteral("cond"), false, QString());
        QVERIFY(feedback.isEmpty());
        QCOMPARE(changed.last().first().toBool(), true);
    }

    void boundWidgetFollowsTheWarnings()
    {
        Feedback feedback;
        // Set before the binding, to show that bindEnabled applies the present state at once and
        // doesn't wait for the next change.
        feedback.setWarning(QStringLiteral("empty"), true, QStringLiteral("No file"));
        QPushButton ok;
        feedback.bindEnabled(&ok);
        QVERIFY(!ok.isEnabled());
        feedback.removeWarning(QStringLiteral("empty"));
        QVERIFY(ok.isEnabled());
        feedback.setWarning(QStringLiteral("cond"), true, QStringLiteral("Bad condition"));
        QVERIFY(!ok.isEnabled());
    }

    void summaryGrowsAndNeverShrinks()
    {
        Feedback feedback;
        FeedbackSummaryWidget summary(&feedback);
        summary.resize(300, 40);
        // Measured with no warning set, this is the height the summary starts from.
        const int twoLines = summary.minimumSizeHint().height();
        QVERIFY(twoLines > 0);
        QCOMPARE(summary.minimumSizeHint().width(), 0);
        // The text is rich text: three breaks make four lines, more than the starting height
        // holds.
        feedback.setWarning(QStringLiteral("long"), true, QStringLiteral("one<br>two<br>three<br><b>four</b>"));
        const int fourLines = summary.minimumSizeHint().height();
        QVERIFY(fourLines > twoLines);
        feedback.setWarning(QStringLiteral("long"), true, QStringLiteral("short"));
        QCOMPARE(summary.minimumSizeHint().height(), fourLines);
        const QRect bounds = summary.getTextBounds();
        // QRect::right() is left + width - 1, so the text reaches the widget's last pixel column.
        QCOMPARE(bounds.right(), summary.width() - 1);
        QVERIFY(bounds.left() > 0);  // room for the warning icon
        feedback.removeWarning(QStringLiteral("long"));
        summary.show();
        // Waits until the empty summary is on screen, so that showing it is also proved not to
        // reduce the height.
        QVERIFY(QTest::qWaitForWindowExposed(&summary));
        QCOMPARE(summary.minimumSizeHint().height(), fourLines);
    }

    void summaryShowsTheLatestWarningBold()
    {
        Feedback feedback;
        FeedbackSummaryWidget summary(&feedback);
        summary.resize(300, 60);
        feedback.setWarning(QStringLiteral("a"), true, QStringLiteral("plain warning"));
        const QImage plain = summary.grab().toImage();
        // Same id and same words, so only the markup can make the two images differ; markup shown
        // literally would differ too, but not as bold.
        feedback.setWarning(QStringLiteral("a"), true, QStringLiteral("<b>plain warning</b>"));
        const QImage bold = summary.grab().toImage();
        QVERIFY(plain != bold);
        feedback.removeWarning(QStringLiteral("a"));
        QVERIFY(summary.grab().toImage() != plain);
    }
};

CORVETH_TEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
