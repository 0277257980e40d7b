// The code editor's text widget: Ctrl-click and Ctrl-hover requests, the
// override cursor it pops and pushes, the focus notice, drops that never
// change the text, and a context menu that is shown only with entries.

#include "editor/editorsettings.h"
#include "gui/codeeditorbasewidget.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <memory>

// Every test runs against a fresh widget built by init(). Override cursors belong to the
// application and not to the widget, so a cursor left by one test would change the depth counted
// by the next; both init() and cleanup() empty that stack.
class TestCodeEditorBaseWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ctrlClickAsksForTheIdentifier_data();
    void ctrlClickAsksForTheIdentifier();
    void ctrlHoverAsksForTheCursorAndOtherMovesPopIt();
    void ctrlPressAndReleaseToggleTheCursor();
    void otherKeysPopOrPushTheOverrideCursor();
    void dropsLeaveTheTextAsItWas();
    void contextMenuShownOnlyWithEntries();
    void focusInIsReported();

private:
    QPoint pointOf(int line, int column) const;
    int overrideDepth() const;
    void clearOverrides();

    // Declared ahead of the widget because members are destroyed in reverse order: the widget,
    // which was built with a raw pointer to the database, goes first.
    std::unique_ptr<Scrivel::MimeDatabase> m_database;
    std::unique_ptr<CodeEditorBaseWidget> m_widget;
};

// The text gives the tests their coordinates. Block 2 is "    return work(1);" and starts at
// position 13, so column 12 lies inside "work" and columns 5 to 7 lie inside "return".
void TestCodeEditorBaseWidget::init()
{
    clearOverrides();
    m_database = std::make_unique<Scrivel::MimeDatabase>();
    m_widget = std::make_unique<CodeEditorBaseWidget>(m_database.get(), nullptr);
    m_widget->setPlainText(QStringLiteral("int main()\n{\n    return work(1);\n}\n"));
    m_widget->resize(400, 300);
    m_widget->show();
    // The tests turn text positions into pixels and send mouse events to the viewport, which needs
    // a window that has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
}

void TestCodeEditorBaseWidget::cleanup()
{
    // Same order as the implicit destruction: the widget must not outlive the database it points
    // to.
    m_widget.reset();
    m_database.reset();
    clearOverrides();
}

// The application's override cursors, counted by popping them.
int TestCodeEditorBaseWidget::overrideDepth() const
{
    // Qt gives no access to the depth of the cursor stack, only to its top, so the stack is taken
    // apart and rebuilt. With A below B, B is popped first and A is then prepended, giving A, B;
    // pushing in that order restores the stack as it was.
    QList<QCursor> popped;
    while (QApplication::overrideCursor()) {
        popped.prepend(*QApplication::overrideCursor());
        QApplication::restoreOverrideCursor();
    }
    for (const QCursor &cursor : popped)
        QApplication::setOverrideCursor(cursor);
    return popped.size();
}

// Ends on an empty stack, where overrideCursor() returns null.
void TestCodeEditorBaseWidget::clearOverrides()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// Takes a zero-based line and column and gives a point in viewport coordinates, which is what the
// mouse, drop and menu events below expect. The caret's rectangle sits on the border between two
// characters, so one pixel is added to lean towards the character that follows the column. The
// column is not checked against the line's length; a larger one would run on into the next block.
QPoint TestCodeEditorBaseWidget::pointOf(int line, int column) const
{
    QTextCursor cursor(m_widget->document()->findBlockByNumber(line));
    cursor.setPosition(cursor.position() + column);
    return m_widget->cursorRect(cursor).center() + QPoint(1, 0);
}

// Buttons and modifiers travel as plain ints, so the enums need no registration as column types;
// the test casts them back. The last row pins that Ctrl has to be the only modifier: Ctrl with
// Shift asks for nothing.
void TestCodeEditorBaseWidget::ctrlClickAsksForTheIdentifier_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("asks");
    QTest::newRow("ctrl left") << int(Qt::LeftButton) << int(Qt::ControlModifier) << true;
    QTest::newRow("plain left") << int(Qt::LeftButton) << int(Qt::NoModifier) << false;
    QTest::newRow("ctrl right") << int(Qt::RightButton) << int(Qt::ControlModifier) << false;
    QTest::newRow("ctrl shift left") << int(Qt::LeftButton) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
}

void TestCodeEditorBaseWidget::ctrlClickAsksForTheIdentifier()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(bool, asks);
    QSignalSpy jump(m_widget.get(), &CodeEditorBaseWidget::clickRequestJumpToIdentifier);
    // Position 0, since setPlainText() leaves the cursor at the start. The click lands on block 2,
    // so a cursor that follows it is bound to differ.
    const int before = m_widget->textCursor().position();
    QTest::mousePress(m_widget->viewport(), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers),
                      pointOf(2, 12));
    QTest::mouseRelease(m_widget->viewport(), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers),
                        pointOf(2, 12));
    // Counted after both press and release, so a full click must ask exactly once.
    QCOMPARE(jump.count(), asks ? 1 : 0);
    if (asks) {
        QCOMPARE(jump.first().at(0).toInt(), 3);
        const int pos = jump.first().at(1).toInt();
        QVERIFY(pos >= m_widget->document()->findBlockByNumber(2).position());
        // The text cursor stays where it was.
        QCOMPARE(m_widget->textCursor().position(), before);
    } else if (button == Qt::LeftButton && modifiers == Qt::NoModifier) {
        QVERIFY(m_widget->textCursor().position() != before);
    }
}

// Covers the moves with Ctrl, with Meta and with no modifier on one spy, so the counts are running
// totals.
void TestCodeEditorBaseWidget::ctrlHoverAsksForTheCursorAndOtherMovesPopIt()
{
    QSignalSpy hover(m_widget.get(), &CodeEditorBaseWidget::updateCursorOnIdentifier);
    // The three columns are all inside "return", yet each move has to emit: the widget does not
    // hold back repeats within one word.
    for (int column : {5, 6, 7}) {
        QMouseEvent move(QEvent::MouseMove, pointOf(2, column), Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(m_widget->viewport(), &move);
        QVERIFY(move.isAccepted());
    }
    QCOMPARE(hover.count(), 3);
    // The argument is a document position that follows the mouse, so column 5 must give a smaller
    // one than column 7.
    QVERIFY(hover.at(0).at(0).toInt() < hover.at(2).at(0).toInt());
    // Meta counts like Ctrl here, and the position sent is also the one kept in
    // lastMousePosition().
    QMouseEvent meta(QEvent::MouseMove, pointOf(0, 2), Qt::NoButton, Qt::NoButton, Qt::MetaModifier);
    QApplication::sendEvent(m_widget->viewport(), &meta);
    QCOMPARE(hover.count(), 4);
    QCOMPARE(m_widget->lastMousePosition(), hover.last().at(0).toInt());

    // The code editor's hand cursor goes with a move without Ctrl.
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    QMouseEvent plain(QEvent::MouseMove, pointOf(1, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget->viewport(), &plain);
    QCOMPARE(hover.count(), 4);
    QCOMPARE(overrideDepth(), 0);
}

void TestCodeEditorBaseWidget::ctrlPressAndReleaseToggleTheCursor()
{
    QSignalSpy hover(m_widget.get(), &CodeEditorBaseWidget::updateCursorOnIdentifier);
    QSignalSpy restore(m_widget.get(), &CodeEditorBaseWidget::restoreCachedIdentifier);
    // A key event carries no mouse position. This move without a modifier stores one first, and
    // the Ctrl press has to report that stored position.
    QMouseEvent move(QEvent::MouseMove, pointOf(2, 12), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget->viewport(), &move);
    const int underMouse = m_widget->lastMousePosition();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(m_widget.get(), &press);
    QVERIFY(press.isAccepted());
    QCOMPARE(hover.count(), 1);
    QCOMPARE(hover.first().first().toInt(), underMouse);
    // The press only emits the request. Pushing a cursor is left to whoever receives the signal,
    // so the depth is still 0.
    QCOMPARE(overrideDepth(), 0);

    // The editor set the hand cursor; the release pops it.
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &release);
    QCOMPARE(restore.count(), 1);
    QCOMPARE(overrideDepth(), 0);
    // Without one set, the release pushes the I-beam.
    QKeyEvent metaRelease(QEvent::KeyRelease, Qt::Key_Meta, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &metaRelease);
    QCOMPARE(restore.count(), 2);
    QCOMPARE(overrideDepth(), 1);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::IBeamCursor);
}

// One click is a press and a release, yet it changes the depth by one step: 1 to 0, then 0 to 1.
// If both events toggled the cursor, the first click would end at 1 again.
void TestCodeEditorBaseWidget::otherKeysPopOrPushTheOverrideCursor()
{
    QSignalSpy hover(m_widget.get(), &CodeEditorBaseWidget::updateCursorOnIdentifier);
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    QTest::keyClick(m_widget.get(), Qt::Key_Down);
    QCOMPARE(overrideDepth(), 0);
    QTest::keyClick(m_widget.get(), Qt::Key_Down);
    QCOMPARE(overrideDepth(), 1);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    // The key still reaches the editor.
    QCOMPARE(m_widget->textCursor().blockNumber(), 2);
    QCOMPARE(hover.count(), 0);
}

void TestCodeEditorBaseWidget::dropsLeaveTheTextAsItWas()
{
    const QString before = m_widget->toPlainText();
    // Both passes use the same widget and compare with the text taken before the first, so a
    // change made in either pass would show.
    for (bool readOnly : {false, true}) {
        m_widget->setReadOnly(readOnly);
        QMimeData data;
        data.setText(QStringLiteral("dropped"));
        // A drag enter goes ahead of the drop, as in a real drag. Both events only point to the
        // mime data, which therefore has to live until the drop has been handled.
        QDragEnterEvent enter(pointOf(1, 0), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_widget->viewport(), &enter);
        QDropEvent drop(pointOf(1, 0), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_widget->viewport(), &drop);
        // A writable text takes the drop and does nothing with it; a
        // read-only one is not offered drops at all.
        if (!readOnly)
            QVERIFY(drop.isAccepted());
        QCOMPARE(m_widget->toPlainText(), before);
    }
}

void TestCodeEditorBaseWidget::contextMenuShownOnlyWithEntries()
{
    // QPointer turns null when its menu is deleted, so the test can tell that a menu is gone
    // without touching it.
    QList<QPointer<QMenu>> menus;
    QList<int> lines;
    bool fill = false;
    bool shown = false;
    // The handler holds references to locals and stays connected until cleanup() destroys the
    // widget, so no menu may be requested after the test body returns.
    connect(m_widget.get(), &CodeEditorBaseWidget::contextMenuRequested, this,
            [&](int line, int, QMenu *menu) {
                menus << menu;
                lines << line;
                if (fill) {
                    menu->addAction(QStringLiteral("Entry"));
                    // Closed as soon as it shows, through the menu itself.
                    connect(menu, &QMenu::aboutToShow, menu, [menu, &shown] {
                        shown = true;
                        // aboutToShow comes before the menu is visible, so the close is put off to
                        // the event loop. With the menu as context, the timer dies with it.
                        QTimer::singleShot(0, menu, &QMenu::close);
                    });
                }
            });
    QContextMenuEvent empty(QContextMenuEvent::Mouse, pointOf(2, 4), m_widget->viewport()->mapToGlobal(pointOf(2, 4)));
    QApplication::sendEvent(m_widget->viewport(), &empty);
    QCOMPARE(lines, QList<int>{3});
    QVERIFY(menus.first().isNull()); // an empty menu is dropped unshown

    fill = true;
    QContextMenuEvent full(QContextMenuEvent::Mouse, pointOf(0, 1), m_widget->viewport()->mapToGlobal(pointOf(0, 1)));
    QApplication::sendEvent(m_widget->viewport(), &full);
    QVERIFY(shown);
    QCOMPARE(lines.last(), 1);
    // Polled, because the deletion may need further turns of the event loop after the menu has
    // closed.
    QTRY_VERIFY_WITH_TIMEOUT(menus.last().isNull(), 5000); // it deletes itself once closed
}

void TestCodeEditorBaseWidget::focusInIsReported()
{
    QSignalSpy focus(m_widget.get(), &CodeEditorBaseWidget::editorGainedFocus);
    // The event is made by hand, so the result does not depend on the window system giving the
    // window focus. The spy starts after init(), which leaves out any focus gained while showing.
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(m_widget.get(), &in);
    QCOMPARE(focus.count(), 1);
    QCOMPARE(focus.first().first().value<QWidget *>(), static_cast<QWidget *>(m_widget.get()));
}

CORVETH_TEST_MAIN(TestCodeEditorBaseWidget)
#include "tst_codeeditorbasewidget.moc"
