/*
 * Drives the progress dialog, the progress row and the task progress object that opens the dialog,
 * and reads the results back from their labels, bars and pages. The tests feed progress objects by
 * hand in place of a running task, and the views follow through signals. Calls that open a modal
 * window return only once it closes, so a watcher set up beforehand does its checks from inside
 * the nested event loop and ends it. Other tests compare layout requests and rendered pixels, or
 * the order in which queued calls run.
 */
#include "common/errors/gui/parallelmessagebox.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "common/tasks/gui/backgroundtaskprogressdialog.h"
#include "common/tasks/gui/progresswidget.h"
#include "common/tasks/progressobject.h"
#include "testmain.h"
#include "modalanswers.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// The end mark is one page of a stack, so the name of the current page tells which mark shows. The
// widget must contain that stack, as the pointer is used unchecked.
QString pageOf(ProgressWidget &widget)
{
    return widget.findChild<QStackedWidget *>(QStringLiteral("finishedTickStack"))->currentWidget()->objectName();
}

// Gives the label's text as it was set, with its markup; that is why expected values further down
// contain tags and escaped brackets.
QString labelText(QWidget &parent, const char *name)
{
    return parent.findChild<QLabel *>(QLatin1String(name))->text();
}

// Runs `check` on the first visible modal widget once one shows up, from
// inside whatever nested event loop opened it. A safety timer closes any
// modal widget left open so that a failing test cannot hang.
class ModalWatcher : public QObject
{
public:
    // Has to exist before the call that opens the window, because that call does not return until
    // the window closes. Its timers then fire in the nested loop.
    explicit ModalWatcher(std::function<void(QWidget *)> check) : m_check(std::move(check))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && !m_seen) {
                // Set before the check runs: the check may process events itself, and the next
                // tick of the poll would otherwise start it a second time.
                m_seen = modal;
                m_check(modal);
            }
        });
        m_poll.start(10);
        m_safety.setSingleShot(true);
        // Looks the modal widget up again instead of using the remembered one, which may have been
        // deleted long before, or may never have been seen.
        connect(&m_safety, &QTimer::timeout, this, [] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                modal->close();
                TestSupport::closeIfStillOpen(modal);
            }
        });
        // Counted from construction and fired once, so whatever the watcher guards should be over
        // within ten seconds.
        m_safety.start(10000);
    }
    bool sawModal() const { return m_seen != nullptr; }

private:
    std::function<void(QWidget *)> m_check;
    QTimer m_poll;
    QTimer m_safety;
    // Compared with null only once the check has returned, since the widget may no longer exist by
    // then.
    QWidget *m_seen = nullptr;
};

// A page of two rows over a label, as the loading page stacks its rows,
// counting the layout requests that reach the page.
class RowsPage : public QWidget
{
public:
    // The first row follows the given object, the second has a fixed text and no object. The label
    // underneath shows by its position whether a row above it grew.
    explicit RowsPage(ProgressObject *first)
    {
        auto *layout = new QVBoxLayout(this);
        rows[0] = new ProgressWidget(first, this);
        rows[1] = new ProgressWidget(QStringLiteral("Calculating"), this);
        below = new QLabel(QStringLiteral("below"), this);
        for (QWidget *widget : {static_cast<QWidget *>(rows[0]), static_cast<QWidget *>(rows[1]), static_cast<QWidget *>(below)})
            layout->addWidget(widget);
        // Takes up the spare height, so that a taller row pushes the label down and the rows do
        // not share out the leftover space.
        layout->addStretch(1);
        // The same size for each page, without which two pages could not be compared pixel for
        // pixel.
        resize(420, 260);
    }
    // Counts the request and still hands it on; swallowing it would stop the page from being laid
    // out at all.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++layoutRequests;
        return QWidget::event(event);
    }
    // The rows and the label are children of the page and are deleted with it.
    ProgressWidget *rows[2] = {};
    QLabel *below = nullptr;
    int layoutRequests = 0;
};

} // namespace

class TestProgressViews : public QObject
{
    Q_OBJECT

private slots:
    void dialogForm()
    {
        BackgroundTaskProgressDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Please Wait"));
        QCOMPARE(labelText(dialog, "label"), QStringLiteral("Please Wait..."));
        auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
        QCOMPARE(bar->maximum(), 0);  // busy until a percentage arrives
        // In a dialog, Enter presses an auto-default button, so with that set a stray key press
        // would cancel the task.
        QVERIFY(!dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->autoDefault());

        dialog.setName(QStringLiteral("Static check"));
        dialog.setPleaseWaitText(QStringLiteral("Checking..."));
        dialog.setDetailText(QStringLiteral("main.c"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Static check"));
        QCOMPARE(labelText(dialog, "label"), QStringLiteral("Checking..."));
        QCOMPARE(labelText(dialog, "label_2"), QStringLiteral("main.c"));
    }

    // Goes from a percentage to busy and back. Busy is a bar whose minimum and maximum are both 0,
    // so the way back has to restore the range as well as the value.
    void dialogProgressModes()
    {
        BackgroundTaskProgressDialog dialog(nullptr);
        auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
        dialog.setProgress(30);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 30);
        dialog.setProgress(-1);
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(bar->value(), 0);
        // Were the maximum still 0, the bar would ignore 50 as out of range.
        dialog.setProgress(50);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 50);
    }

    // Both ways out ask for a cancel, but they differ in what happens to the window: the button
    // leaves it open, Escape hides it.
    void dialogCancelAndEscape()
    {
        BackgroundTaskProgressDialog dialog(nullptr);
        QSignalSpy cancel(&dialog, &BackgroundTaskProgressDialog::cancel);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(cancel.count(), 1);
        QVERIFY(dialog.isVisible());

        QTest::keyClick(&dialog, Qt::Key_Escape);
        // The count is the total of both actions, so Escape added exactly one signal.
        QCOMPARE(cancel.count(), 2);
        QVERIFY(!dialog.isVisible());
    }

    // A state is a list of steps parted by spaces, played in order on a fresh object. The other
    // columns give the mark page and whether bar and status are enabled.
    void widgetMarks_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("idle") << "idle" << "finishedTickEmptyPage" << false;
        QTest::newRow("running") << "running" << "finishedTickEmptyPage" << true;
        QTest::newRow("finished") << "finished" << "finishedTickDonePage" << true;
        QTest::newRow("cancelled") << "cancelled" << "finishedTickAbortPage" << true;
        // The cancel mark wins over a later finish: a task that was cancelled and then ended must
        // not show the tick of a completed one.
        QTest::newRow("cancelled then finished") << "cancelled finished" << "finishedTickAbortPage" << true;
    }

    void widgetMarks()
    {
        QFETCH(QString, state);
        ProgressObject object(QStringLiteral("n"), QStringLiteral("Loading"), nullptr);
        ProgressWidget widget(&object, nullptr);
        // "idle" matches none of the branches, so the object is left as constructed and the row
        // stays greyed out.
        for (const QString &step : state.split(' ')) {
            if (step == QLatin1String("running"))
                object.receiveRunning();
            else if (step == QLatin1String("finished"))
                object.receiveFinished();
            else if (step == QLatin1String("cancelled"))
                object.receiveCancelled();
        }
        QTEST(pageOf(widget), "page");
        QTEST(widget.findChild<QProgressBar *>()->isEnabled(), "enabled");
        QTEST(widget.findChild<QLabel *>(QStringLiteral("labelStatus"))->isEnabled(), "enabled");
    }

    void widgetFollowsObject()
    {
        ProgressObject object(QStringLiteral("n"), QStringLiteral("Reading <file>"), nullptr);
        // Sent before the widget exists, so no signal can carry it there; the widget has to read
        // the stored values when it is attached.
        object.receiveProgressUpdated(20, QStringLiteral("block 1"));
        ProgressWidget widget(&object, nullptr);
        // Attaching shows the object's current state.
        QCOMPARE(labelText(widget, "labelPleaseWait"), QStringLiteral("<strong>Reading &lt;file&gt;</strong>"));
        QCOMPARE(labelText(widget, "labelStatus"), QStringLiteral("block 1"));
        QCOMPARE(widget.findChild<QProgressBar *>()->value(), 20);

        object.receiveProgressUpdated(70, QStringLiteral("block 2"), QStringLiteral("Indexing"));
        QCOMPARE(labelText(widget, "labelPleaseWait"), QStringLiteral("<strong>Indexing</strong>"));
        QCOMPARE(labelText(widget, "labelStatus"), QStringLiteral("block 2"));
        QCOMPARE(widget.findChild<QProgressBar *>()->value(), 70);

        // Switching objects stops the old one's updates.
        ProgressObject other(QStringLiteral("o"), QStringLiteral("Other"), nullptr);
        widget.setProgressObject(&other);
        // The first object is still alive and still sends, so only a cut connection keeps "stale"
        // off the row.
        object.receiveProgressUpdated(90, QStringLiteral("stale"));
        QCOMPARE(labelText(widget, "labelPleaseWait"), QStringLiteral("<strong>Other</strong>"));
        // The new object has no status, and the switch must clear "block 2" and not leave it
        // beside the new title.
        QVERIFY(labelText(widget, "labelStatus").isEmpty());
    }

    // A text given to the widget takes precedence over the object's, both on attaching and on
    // later changes.
    void widgetFixedPleaseWaitText()
    {
        ProgressObject object(QStringLiteral("n"), QStringLiteral("From object"), nullptr);
        ProgressWidget widget(QStringLiteral("Aggregating"), nullptr);
        widget.setProgressObject(&object);
        QCOMPARE(labelText(widget, "labelPleaseWait"), QStringLiteral("<strong>Aggregating</strong>"));
        object.receiveProgressUpdated(10, QString(), QStringLiteral("Changed"));
        QCOMPARE(labelText(widget, "labelPleaseWait"), QStringLiteral("<strong>Aggregating</strong>"));

        // A null text lifts the fixed one. The row then shows "Changed", which the object had
        // stored while the widget was ignoring it, and follows the object from there on.
        widget.setFixedPleaseWaitText(QString());
        QCOMPARE(labelText(widget, "labelPleaseWait"), QStringLiteral("<strong>Changed</strong>"));
        object.receiveProgressUpdated(20, QString(), QStringLiteral("Again"));
        QCOMPARE(labelText(widget, "labelPleaseWait"), QStringLiteral("<strong>Again</strong>"));
    }

    // Without a reason there is nothing to tell, so no box opens, but the signal that the abort
    // was dealt with still comes, for those waiting on it.
    void widgetAbortWithoutReasonShowsNoBox()
    {
        ProgressObject object(QStringLiteral("n"), QString(), nullptr);
        ProgressWidget widget(&object, nullptr);
        QSignalSpy displayed(&widget, &ProgressWidget::abortedAndErrorDisplayed);
        // The check is empty: the watcher is here to notice a box and, through its safety timer,
        // to close it so that the test ends.
        ModalWatcher watcher([](QWidget *) {});
        object.receiveAborted(QString());
        QCOMPARE(displayed.count(), 1);
        QVERIFY(!watcher.sawModal());
        QCOMPARE(pageOf(widget), QStringLiteral("finishedTickAbortPage"));
    }

    // The abort box shows a reason as the error box of the same failure
    // does (the parallel message box): a reason in markup keeps its bold
    // words and line breaks, a plain one shows as written, and markup a
    // message does not use is shown as text in both.
    void widgetAbortWithReasonWarns_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "The file is truncated." << "The file is truncated.";
        QTest::newRow("plain with breaks and a bracket")
            << "Unable to locate the script in 'a<b'\n\nThis script is needed."
            << "Unable to locate the script in 'a<b'\n\nThis script is needed.";
        QTest::newRow("the wrapper's markup")
            << "Unable to generate a <b>MPI wrapper</b> for your system.<br><br>Please check."
            << "Unable to generate a MPI wrapper for your system.\n\nPlease check.";
        // One message, two treatments: the bold tag is applied and vanishes from the shown text,
        // while the image tag stays readable as characters.
        QTest::newRow("markup a message does not use")
            << "A <b>bold</b> word and <img src=\"x.png\"> no image."
            << "A bold word and <img src=\"x.png\"> no image.";
    }

    void widgetAbortWithReasonWarns()
    {
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        ProgressObject object(QStringLiteral("n"), QString(), nullptr);
        ProgressWidget widget(&object, nullptr);
        QSignalSpy displayed(&widget, &ProgressWidget::abortedAndErrorDisplayed);
        // Filled by the watcher through references while the box is open; the box itself may be
        // gone when they are compared.
        QString shownText, shownDetails;
        Qt::TextFormat shownFormat = Qt::AutoText;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            // A failed check returns from this lambda alone. The box then stays open until the
            // safety timer closes it.
            QVERIFY(box);
            shownText = box->text();
            shownFormat = box->textFormat();
            shownDetails = box->detailedText();
            // Ends the box's event loop, which lets the abort call below return.
            box->close();
        });
        object.receiveAborted(reason, QStringLiteral("at byte 4096"));
        QVERIFY(watcher.sawModal());
        // The raw text may hold markup, so it is first turned into what the user reads, according
        // to the format the box used.
        QCOMPARE(TestSupport::shownText(shownText, shownFormat), shown);
        QCOMPARE(shownDetails, QStringLiteral("at byte 4096"));
        QCOMPARE(displayed.count(), 1);

        // Never shown: setting the message is enough to give it the text and format to compare
        // with.
        ParallelMessageBox errorBox;
        errorBox.setMessage(reason, QMessageBox::Warning);
        QCOMPARE(shownFormat, errorBox.textFormat());
        QCOMPARE(shownText, errorBox.text());
    }

    void widgetObjectGone()
    {
        auto *object = new ProgressObject(QStringLiteral("n"), QString(), nullptr);
        ProgressWidget widget(object, nullptr);
        object->receiveFinished();
        QCOMPARE(pageOf(widget), QStringLiteral("finishedTickDonePage"));
        // The widget outlives its object here and must fall back to the idle look: empty mark,
        // greyed bar, although the last state it showed was finished.
        delete object;
        widget.updateRunningStatus();
        QCOMPARE(pageOf(widget), QStringLiteral("finishedTickEmptyPage"));
        QVERIFY(!widget.findChild<QProgressBar *>()->isEnabled());
        widget.updateProgress();  // nothing to show, nothing to crash on
    }

    // An update from inside the widget's own event processing must not start
    // a nested round: a later queued call then runs only after it returns.
    void widgetDoesNotNestEventProcessing()
    {
        ProgressObject object(QStringLiteral("n"), QString(), nullptr);
        ProgressWidget widget(&object, nullptr);
        QStringList order;
        // Both calls are queued before any event is processed, so "second" is already waiting when
        // the first one sends its update.
        QMetaObject::invokeMethod(
            &object,
            [&] {
                order << QStringLiteral("first begins");
                // The row reacts to this while its own round of event processing is running. A
                // nested round would run "second" here, between "first begins" and "first ends".
                object.receiveProgressUpdated(60);
                order << QStringLiteral("first ends");
            },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(&object, [&] { order << QStringLiteral("second"); }, Qt::QueuedConnection);

        widget.processPendingEvents();
        QCOMPARE(order, (QStringList{"first begins", "first ends", "second"}));
        // Skipping the nested round must not lose the update itself.
        QCOMPARE(widget.findChild<QProgressBar *>()->value(), 60);
    }

    // A new status text lays out its row alone; the page is laid out again
    // only when the row's hints change, and then ends as a page built with
    // the final texts would be, pixel for pixel.
    void widgetTextLaysOutItsRowAlone()
    {
        ProgressObject object(QStringLiteral("n"), QStringLiteral("Loading"), nullptr);
        RowsPage page(&object);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        object.receiveRunning();
        // Works off the layout requests left over from showing and starting, so that the counts
        // below begin from a settled page.
        QCoreApplication::processEvents();

        // Some of these may change the row's size hints and some may not, depending on the font,
        // so the test measures each one and assumes nothing. The last has two lines.
        const QStringList texts = {QStringLiteral("1 / 9"), QStringLiteral("2 / 9"), QStringLiteral("10 / 90"),
                                   QStringLiteral("a much longer status text than the others"),
                                   QStringLiteral("3 / 9"), QStringLiteral("two\nlines")};
        int value = 0;
        for (const QString &text : texts) {
            const QSize hint = page.rows[0]->sizeHint();
            const QSize minimum = page.rows[0]->minimumSizeHint();
            // Nothing processes events between here and the comparison, so a needed request has to
            // reach the page within the update call itself.
            page.layoutRequests = 0;
            object.receiveProgressUpdated(value += 10, text);
            const bool changed = page.rows[0]->sizeHint() != hint || page.rows[0]->minimumSizeHint() != minimum;
            // Holds in both directions: a changed hint must cause a layout of the page, and an
            // unchanged one must cause none.
            QCOMPARE(page.layoutRequests > 0, changed);
        }
        QVERIFY2(page.rows[0]->height() > page.rows[1]->height(), "the two-line text made its row taller");

        // Receives the final state, 60 per cent and the two-line text, before its page is built,
        // so that page never goes through the earlier texts.
        ProgressObject same(QStringLiteral("n"), QStringLiteral("Loading"), nullptr);
        same.receiveRunning();
        same.receiveProgressUpdated(value, texts.constLast());
        RowsPage fresh(&same);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QCoreApplication::processEvents();
        // Geometry first, since a row in the wrong place is easier to understand from its
        // rectangle than from two unequal images.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(page.rows[i]->geometry(), fresh.rows[i]->geometry());
        QCOMPARE(page.below->geometry(), fresh.below->geometry());
        QCOMPARE(page.grab().toImage(), fresh.grab().toImage());
    }

    // A cancel is only a request: it replaces the texts and leaves the percentage at 35, as the
    // task may still be working.
    void taskProgressCancel()
    {
        BackgroundTaskProgress progress(4, QStringLiteral("Archive"), QStringLiteral("Packing..."), nullptr);
        progress.receiveProgressUpdated(35, QStringLiteral("file 3"));
        progress.cancel();
        QCOMPARE(progress.statusText, QStringLiteral(""));
        // Empty and not null, because a null text would mean "no change" and leave "file 3"
        // standing.
        QVERIFY(!progress.statusText.isNull());
        QCOMPARE(progress.pleaseWaitText, QStringLiteral("Cancelling..."));
        QCOMPARE(progress.progress, 35);

        BackgroundTaskProgress done(5, QStringLiteral("Archive"), QStringLiteral("Packing..."), nullptr);
        done.receiveProgressUpdated(35, QStringLiteral("file 3"));
        done.receiveFinished();
        // Attached after the finish, so it counts only what the late cancel sends, which must be
        // nothing.
        QSignalSpy waitText(&done, &ProgressObject::pleaseWaitTextChanged);
        done.cancel();
        QCOMPARE(waitText.count(), 0);
        QCOMPARE(done.statusText, QStringLiteral("file 3"));
        QCOMPARE(done.pleaseWaitText, QStringLiteral("Packing..."));
    }

    void taskProgressDelayedDialogStopsOnFinish()
    {
        BackgroundTaskProgress progress(1, QStringLiteral("Build"), QString(), nullptr);
        QVERIFY(progress.pleaseWaitTimer.isSingleShot());
        progress.showPleaseWaitAfter(5000);
        QVERIFY(progress.pleaseWaitTimer.isActive());
        QCOMPARE(progress.pleaseWaitTimer.interval(), 5000);
        // The finish has to stop the timer, or the dialog would open after five seconds for a task
        // that is already over.
        progress.receiveFinished();
        QVERIFY(!progress.pleaseWaitTimer.isActive());

        // Once finished, showing does nothing (no modal loop to hang in).
        ModalWatcher watcher([](QWidget *) {});
        progress.showPleaseWait();
        QVERIFY(!watcher.sawModal());
    }

    // All the steps in the watcher run while the call to show the dialog is still on the stack;
    // the values are copied out and compared after it returns.
    void taskProgressDialogLifecycle()
    {
        BackgroundTaskProgress progress(2, QStringLiteral("Node scan"), QStringLiteral("Scanning nodes"), nullptr);
        progress.receiveRunning();
        QString title, wait, detail, afterUpdate, afterCancel;
        int barValue = -1;
        bool openAfterCancel = false;
        // Tells whether the dialog still exists, which a plain pointer could not.
        QPointer<QWidget> dialogSeen;
        ModalWatcher watcher([&](QWidget *modal) {
            dialogSeen = modal;
            // If this fails, the lambda ends here and the finish below is never sent; the safety
            // timer then closes the window.
            QCOMPARE(modal->objectName(), QStringLiteral("BackgroundTaskProgressDialog"));
            title = modal->windowTitle();
            wait = labelText(*modal, "label");
            detail = labelText(*modal, "label_2");
            // Reaches the open dialog directly, so its label and bar can be read on the next lines
            // without processing events.
            progress.receiveProgressUpdated(40, QStringLiteral("node 12"));
            afterUpdate = labelText(*modal, "label_2");
            barValue = modal->findChild<QProgressBar *>()->value();
            QTest::mouseClick(modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
            afterCancel = labelText(*modal, "label");
            openAfterCancel = modal->isVisible();
            // The button did not close the window; this does, and so ends the modal loop.
            progress.receiveFinished();
        });
        progress.showPleaseWait();  // returns when the finish closes the dialog

        // Checked first, because without a dialog the strings compared below would just be empty.
        QVERIFY(watcher.sawModal());
        QCOMPARE(title, QStringLiteral("Node scan"));
        QCOMPARE(wait, QStringLiteral("Scanning nodes"));
        // No status text had been received when the dialog opened, so this stands in its place
        // until "node 12" arrives.
        QCOMPARE(detail, QStringLiteral("Waiting to start"));
        QCOMPARE(afterUpdate, QStringLiteral("node 12"));
        QCOMPARE(barValue, 40);
        QCOMPARE(afterCancel, QStringLiteral("Cancelling..."));
        QVERIFY(openAfterCancel);
        QVERIFY(dialogSeen.isNull());  // deleted when its modal run returned
        QVERIFY(progress.isFinished);
    }

    void taskProgressDialogShowsStatusText()
    {
        BackgroundTaskProgress progress(3, QStringLiteral("Search"), QString(), nullptr);
        // -1 sends a status without a percentage; being stored before the dialog exists, it takes
        // the place of the waiting text.
        progress.receiveProgressUpdated(-1, QStringLiteral("src/"));
        QString wait, detail;
        ModalWatcher watcher([&](QWidget *modal) {
            wait = labelText(*modal, "label");
            detail = labelText(*modal, "label_2");
            // Without this the modal loop would run on until the safety timer stepped in.
            progress.receiveFinished();
        });
        progress.showPleaseWait();
        QCOMPARE(wait, QStringLiteral("Please Wait..."));  // no text of its own: the form's stays
        QCOMPARE(detail, QStringLiteral("src/"));
    }
};

CORVETH_TEST_MAIN(TestProgressViews)
#include "tst_progressviews.moc"
