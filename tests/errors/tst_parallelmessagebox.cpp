/*
 * Checks ParallelMessageBox on its own, without the handler that normally fills it. The displayed
 * text is built from the message, the process set and the repeat count: setMessage() starts all
 * three afresh, then addProcessSet() and ref() change the line in front of the message. Further
 * tests cover the markup filter, the help and extra buttons, and what happens when a box closes.
 * The run mode and the logs held by OfflineSupport are shared by the process, so cleanup() drops
 * the first and the tests take out their own logs.
 */
#include "common/errors/gui/parallelmessagebox.h"
#include "common/errors/messagemarkup.h"
#include "testmain.h"

#include "config/argparser.h"
#include "gui/offlinesupport.h"
#include "offlinetesting.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTest>

using namespace TestSupport;

namespace {

// Collects every match instead of stopping at the first, so a test can also prove that no
// duplicate button was added.
QList<QAbstractButton *> buttonsInRole(const QMessageBox &box, QMessageBox::ButtonRole role)
{
    QList<QAbstractButton *> found;
    for (QAbstractButton *button : box.buttons()) {
        if (box.buttonRole(button) == role)
            found.append(button);
    }
    return found;
}

} // namespace

// There is no init(): only the last two tests depend on a run mode and install a parser
// themselves.
class TestParallelMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void repeatCount();
    void processesBeforeRepeats();
    void richTextPrefix();
    void markupKept_data();
    void markupKept();
    void helpButton();
    void extraButton();
    void linksAskForHelp();
    void deletingReportsKey();
    void resizableOnlyWithDetails();
    void answersItselfWhenUnattended();
    void logsWhenClosedInteractively();
};

void TestParallelMessageBox::cleanup()
{
    ArgParser::setInstance(nullptr);
}

// ref() adds one occurrence and ref(n) adds n, so the calls below lead to 1, 2 and then 2 + 5 = 7.
// The line appears from 2 on.
void TestParallelMessageBox::repeatCount()
{
    ParallelMessageBox box;
    box.setMessage(QStringLiteral("Disk full"), QMessageBox::Warning);
    QCOMPARE(box.textFormat(), Qt::PlainText);
    box.ref();
    QCOMPARE(box.text(), QStringLiteral("Disk full"));
    box.ref();
    QCOMPARE(box.text(), QStringLiteral("(Message repeated 2 times.)\n\nDisk full"));
    box.ref(5);
    QCOMPARE(box.text(), QStringLiteral("(Message repeated 7 times.)\n\nDisk full"));
    QCOMPARE(box.icon(), QMessageBox::Warning);

    // A new message starts the count again.
    box.setMessage(QStringLiteral("Other"), QMessageBox::Information);
    // The count goes back to 0, not 1, so whoever sets a message also has to call ref() for its
    // first occurrence.
    QCOMPARE(box.repeatCount(), 0);
    QCOMPARE(box.text(), QStringLiteral("Other"));
}

// The line in front names either the processes or the repeats. Once a rank is known the repeat
// line is left out, even after ref(5).
void TestParallelMessageBox::processesBeforeRepeats()
{
    ParallelMessageBox box;
    box.setMessage(QStringLiteral("Stopped"), QMessageBox::Information);
    box.addProcessSet(ProcessSet(QStringLiteral("0-1")));
    box.ref(5);
    QCOMPARE(box.text(), QStringLiteral("Processes 0-1: \n\nStopped"));

    // Overlapping reports show their union once.
    box.addProcessSet(ProcessSet(QStringLiteral("1-3,7")));
    // 0-1 and 1-3,7 share rank 1; the union is written with its neighbours joined into a range.
    QCOMPARE(box.text(), QStringLiteral("Processes 0-3,7: \n\nStopped"));

    // The new message discards the ranks collected so far. With a single rank left the wording
    // changes to "Process".
    box.setMessage(QStringLiteral("One"), QMessageBox::Information);
    box.addProcessSet(ProcessSet(QStringLiteral("4")));
    QCOMPARE(box.text(), QStringLiteral("Process 4: \n\nOne"));
}

// Rich text ignores plain line breaks, so the line in front gets a paragraph of its own instead of
// the blank line used for plain text.
void TestParallelMessageBox::richTextPrefix()
{
    ParallelMessageBox box;
    box.setMessage(QStringLiteral("<b>Lost</b> the link"), QMessageBox::Critical);
    QCOMPARE(box.textFormat(), Qt::RichText);
    box.ref(2);
    QCOMPARE(box.text(), QStringLiteral("<p style='white-space:pre;'>(Message repeated 2 times.)</p><b>Lost</b> the link"));

    // Wrapped prefixes keep their line breaks in rich text.
    ProcessSet many;
    // Yields 0, 4, 6, 10, 12 and so on. The gaps are 4 and 2 in turn, so no two ranks are
    // neighbours and none can be joined into a range; 200 separate numbers make the list long
    // enough to wrap.
    for (int i = 0; i < 200; ++i)
        many.add(3 * i + (i % 2));
    box.setMessage(QStringLiteral("<b>Lost</b>"), QMessageBox::Critical);
    box.addProcessSet(many);
    QVERIFY(box.text().startsWith(QLatin1String("<p style='white-space:pre;'>Processes 0,4,6,10,")));
    QVERIFY(box.text().contains(QLatin1String("<br />")));
    QVERIFY(box.text().endsWith(QLatin1String(": </p><b>Lost</b>")));
}

// Only a small set of tags survives; everything else is escaped so that it is shown as typed. Each
// row pairs the raw message with the text the box displays.
void TestParallelMessageBox::markupKept_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // The kept tags come out in one spelling: <br> turns into <br />.
    QTest::newRow("message markup") << "<p>Run <tt>make</tt> and <b>retry</b>.<br>Then <strong>wait</strong> <code>x</code></p>"
                                    << "<p>Run <tt>make</tt> and <b>retry</b>.<br />Then <strong>wait</strong> <code>x</code></p>";
    // A relative address is a help page, so the link stays clickable and keeps its anchor. Quotes
    // in the link text are not escaped.
    QTest::newRow("help link") << "See <a href=\"guide/start.html#top\">\"Starting a program\"</a>."
                               << "See <a href=\"guide/start.html#top\">\"Starting a program\"</a>.";
    QTest::newRow("outside tags") << "<b>Error</b> in <img src='x.png'> <script>alert(1)</script>"
                                  << "<b>Error</b> in &lt;img src='x.png'&gt; &lt;script&gt;alert(1)&lt;/script&gt;";
    // A bare & is escaped, but one that already starts an entity is left alone; otherwise &amp;
    // would appear as "&amp;" on screen.
    QTest::newRow("program output") << "<b>Output:</b> value <optimized out> & x > 1 &amp; &#39;"
                                    << "<b>Output:</b> value &lt;optimized out&gt; &amp; x &gt; 1 &amp; &#39;";
    // Attributes are removed from kept tags, with one exception: the white-space style, which the
    // box itself uses for the line in front of the message.
    QTest::newRow("attributes dropped") << "<b onclick=\"run()\">x</b><p style=\"color:red\">y</p><p style='white-space:pre;'>z</p>"
                                        << "<b>x</b><p>y</p><p style='white-space:pre;'>z</p>";
    // An address outside the help is not offered as a link. It is written after the link text, so
    // the reader still sees where it leads.
    QTest::newRow("web link") << "<b>Get it</b> from <a href=\"https://example.org/w\">here</a> now"
                              << "<b>Get it</b> from here (https://example.org/w) now";
    // The same happens to a javascript address and to one that starts with two slashes, as neither
    // is a relative page. An anchor without an address leaves just its text.
    QTest::newRow("script link") << "<b>x</b> <a href='javascript:alert(1)'>y</a> <a href='//host/p'>z</a> <a>w</a>"
                                 << "<b>x</b> y (javascript:alert(1)) z (//host/p) w";
    // The missing end tag is added, so the link cannot run on into whatever follows.
    QTest::newRow("unclosed link") << "<b>x</b> <a href=\"page.html\">open" << "<b>x</b> <a href=\"page.html\">open</a>";
    // The quote inside the address stays encoded. Decoded, it would end the attribute early.
    QTest::newRow("quoted address") << "<b>x</b><a href=\"a&quot;b.html\">q</a>" << "<b>x</b><a href=\"a&quot;b.html\">q</a>";
}

void TestParallelMessageBox::markupKept()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // Tests the filter by itself first, so a failure here is told apart from one in the way the
    // box applies it.
    QCOMPARE(keepMessageMarkup(message), shown);

    ParallelMessageBox box;
    box.setMessage(message, QMessageBox::Warning);
    QCOMPARE(box.textFormat(), Qt::RichText);
    QCOMPARE(box.text(), shown);
    // message() returns the raw input; the filter affects only what text() shows.
    QCOMPARE(box.message(), message);
}

void TestParallelMessageBox::helpButton()
{
    ParallelMessageBox box;
    box.setMessage(QStringLiteral("m"), QMessageBox::Information);
    box.setHelpLink(QStringLiteral("guide/a.html"));
    // The second call replaces the page but keeps the button, as the count below and the page sent
    // after the click show.
    box.setHelpLink(QStringLiteral("guide/b.html"));
    QCOMPARE(buttonsInRole(box, QMessageBox::HelpRole).size(), 1);
    // The QPointer turns null only if the button is destroyed. A button merely taken out of the
    // box would leave it set.
    QPointer<QAbstractButton> help = box.helpButton();
    QCOMPARE(help->text(), QStringLiteral("Help"));

    QSignalSpy assistant(&box, &ParallelMessageBox::launchAssistant);
    help->click();
    QCOMPARE(assistant.size(), 1);
    QCOMPARE(assistant.at(0).at(0).toString(), QStringLiteral("guide/b.html"));

    // An empty link removes the button at once, without waiting for the event loop.
    box.setHelpLink(QString());
    QVERIFY(help.isNull());
    QVERIFY(buttonsInRole(box, QMessageBox::HelpRole).isEmpty());

    box.setHelpLink(QStringLiteral("guide/c.html"));
    box.clear();
    QVERIFY(!box.helpButton());
    QVERIFY(buttonsInRole(box, QMessageBox::HelpRole).isEmpty());
    // clear() must also forget the deleted button; otherwise this call would reuse a dangling
    // pointer instead of creating a new one.
    box.setHelpLink(QStringLiteral("guide/d.html"));
    QCOMPARE(buttonsInRole(box, QMessageBox::HelpRole).size(), 1);
}

// The box need not be shown for its buttons to work, so all clicks here go to a hidden box.
void TestParallelMessageBox::extraButton()
{
    ParallelMessageBox box;
    box.setMessage(QStringLiteral("m"), QMessageBox::Warning);
    box.setDetails(QStringLiteral("details"));
    box.addExtraButton(QStringLiteral("Retry"));
    QCOMPARE(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Cancel));
    const QList<QAbstractButton *> apply = buttonsInRole(box, QMessageBox::ApplyRole);
    QCOMPARE(apply.size(), 1);
    QCOMPARE(apply.first()->text(), QStringLiteral("Retry"));

    int received = 0;
    QString text;
    // The signal has several overloads, so the one that carries the button text has to be named.
    connect(&box, qOverload<QString>(&ParallelMessageBox::extraButtonClicked), this, [&](const QString &t) {
        ++received;
        text = t;
    });
    apply.first()->click();
    QCOMPARE(received, 1);
    QCOMPARE(text, QStringLiteral("Retry"));

    box.clear();
    QVERIFY(buttonsInRole(box, QMessageBox::ApplyRole).isEmpty());
    QCOMPARE(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box.detailedText().isEmpty());
    QVERIFY(box.text().isEmpty());
    // The lambda was connected before clear() and is not called for this new button. Otherwise a
    // reused box would trigger the action of an earlier message.
    box.addExtraButton(QStringLiteral("Again"));
    buttonsInRole(box, QMessageBox::ApplyRole).first()->click();
    QCOMPARE(received, 1);

    // Adds Cancel next to Ok, whereas addExtraButton() leaves Cancel as the only standard button.
    box.showCancelButton();
    QCOMPARE(box.standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
}

void TestParallelMessageBox::linksAskForHelp()
{
    ParallelMessageBox box;
    box.setMessage(QStringLiteral("See <a href=\"guide/x.html\">x</a>"), QMessageBox::Information);
    // The label is created by QMessageBox and can be reached only by the object name Qt gives it,
    // hence the null check.
    QLabel *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    // With external links on, the label would open the address itself instead of passing it on
    // through linkActivated.
    QVERIFY(!label->openExternalLinks());
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    QSignalSpy assistant(&box, &ParallelMessageBox::launchAssistant);
    // Emitting the label's signal stands in for a click on the link, whose position depends on
    // fonts and layout.
    emit label->linkActivated(QStringLiteral("guide/x.html"));
    QCOMPARE(assistant.size(), 1);
    QCOMPARE(assistant.at(0).at(0).toString(), QStringLiteral("guide/x.html"));
}

// The signal is sent while the box is being destroyed and carries its key, so an owner can drop
// its entry for that box.
void TestParallelMessageBox::deletingReportsKey()
{
    QStringList keys;
    auto *keyed = new ParallelMessageBox(nullptr, QStringLiteral("named"));
    QCOMPARE(keyed->objectName(), QStringLiteral("named"));
    keyed->setKey(QStringLiteral("Disk full on "));
    connect(keyed, &ParallelMessageBox::deleting, this, [&](const QString &key) { keys.append(key); });
    delete keyed;
    QCOMPARE(keys, QStringList{QStringLiteral("Disk full on ")});

    auto *unkeyed = new ParallelMessageBox;
    connect(unkeyed, &ParallelMessageBox::deleting, this, [&](const QString &key) { keys.append(key); });
    delete unkeyed;
    // A box without a key sends nothing, so the list still holds the one entry from before.
    QCOMPARE(keys.size(), 1);
}

// The box has a fixed size until the details are open, since there is nothing else in it that
// could use more room.
void TestParallelMessageBox::resizableOnlyWithDetails()
{
    ParallelMessageBox box;
    box.setMessage(QStringLiteral("m"), QMessageBox::Information);
    box.setDetails(QStringLiteral("line 1\nline 2"));
    // The details editor is the last text edit in the box. Its height limits are lifted so that it
    // grows with the window.
    QTextEdit *editor = box.findChildren<QTextEdit *>().last();
    QCOMPARE(editor->maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(editor->minimumHeight(), 0);

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QAbstractButton *toggle = nullptr;
    // The button that opens and closes the details has the action role; searching by role avoids
    // depending on its label.
    for (QAbstractButton *button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            toggle = button;
    }
    QVERIFY(toggle);
    QVERIFY(!box.isSizeGripEnabled());

    toggle->click();
    // The change may come after the click has returned, so the test polls for it instead of
    // checking at once.
    QVERIFY(waitUntil([&] { return box.isSizeGripEnabled(); }, 5000));
    QCOMPARE(box.layout()->sizeConstraint(), QLayout::SetMinAndMaxSize);

    toggle->click();
    QVERIFY(waitUntil([&] { return !box.isSizeGripEnabled(); }, 5000));
    // Fixed again, to the size its text takes.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QCOMPARE(box.size(), box.minimumSize());
    box.hide();
}

// In unattended mode showing the box is enough: it waits about half a second, accepts itself with
// Ok and writes one log entry.
void TestParallelMessageBox::answersItselfWhenUnattended()
{
    ArgParser::setInstance(new RunModeParser(false));
    auto *log = new RecordingLog;
    OfflineSupport::instance()->addLog(log);

    ParallelMessageBox box;
    box.setMessage(QStringLiteral("Job ended"), QMessageBox::Warning);
    box.addProcessSet(ProcessSet(QStringLiteral("2-3")));
    QSignalSpy finished(&box, &QDialog::finished);
    QElapsedTimer clock;
    clock.start();
    box.show();
    QVERIFY(waitForSignals(finished, 1, 5000));
    // The lower limit proves that the box really stays up for a while and is not closed as soon as
    // it is shown.
    QVERIFY(clock.elapsed() >= 450);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QMessageBox::Ok));
    QVERIFY(!box.isVisible());

    QCOMPARE(log->messages.size(), 1);
    // The kind of the entry follows the icon: Warning here, Critical in the next test.
    QCOMPARE(log->messages.at(0).kind(), int(LogMessage::MsgBoxWarning));
    QCOMPARE(log->messages.at(0).text(), QStringLiteral("Processes 2-3: \n\nJob ended"));
    QCOMPARE(log->messages.at(0).ranks(), ProcessSet(QStringLiteral("2-3")));

    // Shown again, it is answered again.
    box.show();
    // The delay is started by each show, not just the first. The spy keeps counting, so 2 means
    // one more finish.
    QVERIFY(waitForSignals(finished, 2, 5000));
    QCOMPARE(log->messages.size(), 2);

    // The log is taken out before it is deleted, so that OfflineSupport holds no pointer to a dead
    // object.
    OfflineSupport::instance()->removeLog(log);
    delete log;
}

// In interactive mode the box waits for the user, and the entry is written when it closes,
// whichever way that happens.
void TestParallelMessageBox::logsWhenClosedInteractively()
{
    ArgParser::setInstance(new RunModeParser(true));
    RecordingLog log;
    OfflineSupport::instance()->registerLog(&log);

    ParallelMessageBox box;
    box.setMessage(QStringLiteral("<b>Stopped</b>"), QMessageBox::Critical);
    box.addProcessSet(ProcessSet(QStringLiteral("5")));
    QSignalSpy closed(&box, &ParallelMessageBox::closed);
    box.show();
    QVERIFY(box.isVisible());
    box.hide();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(log.messages.size(), 1);
    QCOMPARE(log.messages.at(0).kind(), int(LogMessage::MsgBoxCritical));
    // The log receives plain text even for a rich message: the tags are gone, and the paragraph in
    // front ends in one line break instead of the two used for plain text.
    QCOMPARE(log.messages.at(0).text(), QStringLiteral("Process 5: \nStopped"));
    // Hiding a hidden box logs nothing more.
    box.hide();
    QCOMPARE(log.messages.size(), 1);

    // Deleting a box that is up closes it too.
    auto *shown = new ParallelMessageBox;
    shown->setMessage(QStringLiteral("Going"), QMessageBox::Warning);
    shown->show();
    // Destroying a visible box counts as closing it, so its message still reaches the log. The box
    // below was never shown, so it leaves no entry.
    delete shown;
    QCOMPARE(log.messages.size(), 2);
    QCOMPARE(log.messages.at(1).text(), QStringLiteral("Going"));
    auto *hidden = new ParallelMessageBox;
    hidden->setMessage(QStringLiteral("Never shown"), QMessageBox::Warning);
    delete hidden;
    QCOMPARE(log.messages.size(), 2);

    OfflineSupport::instance()->removeLog(&log);
}

CORVETH_TEST_MAIN(TestParallelMessageBox)
#include "tst_parallelmessagebox.moc"
