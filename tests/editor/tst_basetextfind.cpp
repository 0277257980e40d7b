/*
 * Runs text searches over a small three-line sample, first by calling the find object of one
 * editor widget directly, then through the shared find system and its tool bar. The searches start
 * from the widget's text cursor and leave the match selected there, so the steps within a test
 * depend on one another and cannot be reordered. Hits are checked by the cursor's block number,
 * which counts from 0.
 */
#include "editor/find.h"
#include "testmain.h"

#include "editor/plainscrivelwidget.h"

#include <QTest>

class TestBaseTextFind : public QObject
{
    Q_OBJECT

private slots:
    void findsWrapsAndFails();
    void scopeLimitsTheSearch();
    void findSystemSearchesTheCurrentWidget();
};

namespace {

// The third line differs from the others only in case: "alpha" has two case-sensitive matches, at
// positions 0 and 17, and a third at 28 when case is ignored.
const char findText[] = "alpha beta\ngamma alpha\nbeta ALPHA\n";

} // namespace

void TestBaseTextFind::findsWrapsAndFails()
{
    Scrivel::MimeDatabase database;
    Scrivel::PlainScrivelWidget widget(&database, nullptr);
    widget.openBuffer(QStringList(QString::fromLatin1(findText)), QStringLiteral("f.txt"));
    Scrivel::BaseTextFind find(&widget);

    QVERIFY(find.findText(QStringLiteral("alpha"), QTextDocument::FindCaseSensitively));
    QCOMPARE(widget.textCursor().selectionStart(), 0);
    QVERIFY(find.findText(QStringLiteral("alpha"), QTextDocument::FindCaseSensitively));
    QCOMPARE(widget.textCursor().blockNumber(), 1);
    // Once round from the top.
    QVERIFY(find.findText(QStringLiteral("alpha"), QTextDocument::FindCaseSensitively));
    QCOMPARE(widget.textCursor().selectionStart(), 0);
    // Without the case flag a backward search from position 0 wraps to the end and meets "ALPHA"
    // in block 2 first.
    QVERIFY(find.findText(QStringLiteral("alpha"), QTextDocument::FindBackward));
    QCOMPARE(widget.textCursor().blockNumber(), 2);

    // A failed search must leave both position and selection as they were, so the whole cursor is
    // compared.
    const QTextCursor before = widget.textCursor();
    QVERIFY(!find.findText(QStringLiteral("delta"), {}));
    QCOMPARE(widget.textCursor(), before);

    widget.highlightSearchResults(QStringLiteral("alpha"), {});
    QCOMPARE(widget.extraSelections(Scrivel::BaseScrivelWidget::SearchResultSelection).size(), 3);
    widget.highlightSearchResults(QStringLiteral("alpha"), QTextDocument::FindCaseSensitively);
    QCOMPARE(widget.extraSelections(Scrivel::BaseScrivelWidget::SearchResultSelection).size(), 2);
}

void TestBaseTextFind::scopeLimitsTheSearch()
{
    Scrivel::MimeDatabase database;
    Scrivel::PlainScrivelWidget widget(&database, nullptr);
    widget.openBuffer(QStringList(QString::fromLatin1(findText)), QStringLiteral("f.txt"));
    Scrivel::BaseTextFind find(&widget);
    // The find object keeps the scope for searching, while the widget marks the hits; this
    // connection passes the scope on, and the single highlight checked at the end relies on it.
    QObject::connect(&find, &Scrivel::BaseTextFind::findScopeChanged, &widget,
                     &Scrivel::BaseScrivelWidget::setFindScope);

    QTextCursor scope(widget.document());
    scope.setPosition(widget.document()->findBlockByNumber(1).position());
    scope.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    find.setFindScope(scope);

    QVERIFY(find.findText(QStringLiteral("alpha"), {}));
    QCOMPARE(widget.textCursor().blockNumber(), 1);
    QVERIFY(find.findText(QStringLiteral("alpha"), {}));
    QCOMPARE(widget.textCursor().blockNumber(), 1);
    // "beta" stands in blocks 0 and 2 but not in the scope, so wrapping must not leave block 1.
    QVERIFY(!find.findText(QStringLiteral("beta"), {}));

    widget.highlightSearchResults(QStringLiteral("alpha"), {});
    QCOMPARE(widget.extraSelections(Scrivel::BaseScrivelWidget::SearchResultSelection).size(), 1);
}

void TestBaseTextFind::findSystemSearchesTheCurrentWidget()
{
    Scrivel::MimeDatabase database;
    QWidget holder;
    auto *widget = new Scrivel::PlainScrivelWidget(&database, &holder);
    widget->openBuffer(QStringList(QString::fromLatin1(findText)), QStringLiteral("f.txt"));
    auto *find = new Scrivel::BaseTextFind(widget);
    auto *placeHolder = new Scrivel::FindToolBarPlaceHolder(widget, &holder);

    Scrivel::FindSystem *system = Scrivel::FindSystem::instance();
    system->setCurrentFind(find);
    system->setCaseSensitive(true);
    system->setFindText(QStringLiteral("ALPHA"));
    system->openFindToolBar(false);
    // The system has one tool bar, which moves into the placeholder beside the current widget.
    QCOMPARE(system->findToolBarWidget()->parentWidget(), placeHolder);
    QVERIFY(system->isFindToolBarOpen());

    QVERIFY(system->find(false));
    QCOMPARE(widget->textCursor().blockNumber(), 2);
    system->setCaseSensitive(false);
    system->setFindText(QStringLiteral("gamma"));
    QVERIFY(system->find(true));
    QCOMPARE(widget->textCursor().blockNumber(), 1);

    system->closeFindToolBar();
    QVERIFY(!system->isFindToolBarOpen());
    // The holder is never shown, so isVisible() would be false anyway; isHidden() asks for the
    // placeholder's own state.
    QVERIFY(placeHolder->isHidden());
}

CORVETH_TEST_MAIN(TestBaseTextFind)
#include "tst_basetextfind.moc"
