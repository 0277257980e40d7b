/*
 * Exercises five small widgets, one in each test, by giving them real sizes, clicks, keys or
 * events and reading their state back. The widgets are built afresh in each test, so they share
 * nothing. The exception is the link label, whose URL opener and message box factory are static
 * settings that its test installs and takes out again.
 */
#include "gui/elidedlabel.h"
#include "gui/fixedheightproxywidget.h"
#include "gui/linklabel.h"
#include "gui/readonlyselectionmodel.h"
#include "gui/windowscrollarea.h"

#include "modalanswers.h"
#include "testmain.h"

#include <QtTest>

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Returning false for every URL sends LinkLabel to its message box without starting a browser.
bool refuseToOpen(const QUrl &)
{
    return false;
}

// Puts the URL into the box's text, so that the test can tell which address reached the factory.
QDialog *plainTestBox(const QUrl &url, QWidget *parent)
{
    return new QMessageBox(QMessageBox::Information, QStringLiteral("Open URL"), url.toString(), QMessageBox::Ok,
                           parent);
}

} // namespace

class TestShellWidgets : public QObject
{
    Q_OBJECT

private slots:
    void elidedLabelCutsAtTheRight();
    void linkLabelFallsBackToTheNoBrowserBox();
    void readOnlyTreeKeepsItsSelection();
    void windowScrollAreaGrowsWithItsContent();
    void fixedHeightProxyTakesItsChildsHints();
};

void TestShellWidgets::elidedLabelCutsAtTheRight()
{
    ElidedLabel label(QStringLiteral("a rather long text that does not fit"));
    QCOMPARE(label.minimumWidth(), 10);
    label.resize(60, 20);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // repaint() paints at once instead of waiting for the event loop, so the text read next
    // belongs to the current width.
    label.repaint();
    // The cut ends in the single ellipsis character, and the beginning of the text survives.
    QVERIFY(label.elidedText().endsWith(QChar(0x2026)));
    QVERIFY(label.elidedText().startsWith(QLatin1Char('a')));
    const QString narrow = label.elidedText();
    label.resize(2000, 20);
    label.repaint();
    QCOMPARE(label.elidedText(), label.text());
    QVERIFY(narrow != label.elidedText());
}

void TestShellWidgets::linkLabelFallsBackToTheNoBrowserBox()
{
    LinkLabel::setUrlOpener(&refuseToOpen);
    LinkLabel::setNoBrowserBoxFactory(&plainTestBox);
    LinkLabel label(QStringLiteral("<a href=\"https://example.org/\">x</a>"));
    QString boxText;
    // The handler must be in place before the slot is called: the modal box blocks there until the
    // handler accepts it.
    TestSupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        boxText = box->text();
        box->accept();
    });
    label.linkActivatedSlot(QStringLiteral("https://example.org/"));
    QVERIFY(boxText.contains(QStringLiteral("https://example.org/"))); // shown modally
    QVERIFY(label.findChildren<QDialog *>().isEmpty()); // and nothing is left behind
    // Both settings are static and would otherwise stay in force for later labels.
    LinkLabel::setUrlOpener(nullptr);
    LinkLabel::setNoBrowserBoxFactory(nullptr);

    QSignalSpy hovered(&label, &QLabel::linkHovered);
    // Leaving the label must emit linkHovered with an empty string, even though no link was
    // hovered before.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(hovered.count(), 1);
    QVERIFY(hovered.first().first().toString().isEmpty());
}

void TestShellWidgets::readOnlyTreeKeepsItsSelection()
{
    ReadOnlySelectionTreeWidget tree;
    QVERIFY(tree.isSelectionReadOnly());
    for (int i = 0; i < 3; ++i)
        new QTreeWidgetItem(&tree, QStringList{QStringLiteral("row %1").arg(i)});
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QRect second = tree.visualItemRect(tree.topLevelItem(1));
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the tree itself.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QVERIFY(tree.selectionModel()->selectedIndexes().isEmpty());
    // Current item and selection are separate: the click makes row 1 current and the Down key row
    // 2, while nothing becomes selected.
    QCOMPARE(tree.currentItem(), tree.topLevelItem(1));
    QTest::keyClick(&tree, Qt::Key_Down);
    QCOMPARE(tree.currentItem(), tree.topLevelItem(2));
    QVERIFY(tree.selectionModel()->selectedIndexes().isEmpty());

    // Its one writer lifts the flag for a moment.
    tree.readOnlySelectionModel()->setReadOnly(false);
    // With the flag lifted, making row 0 current also selects it.
    tree.setCurrentItem(tree.topLevelItem(0));
    tree.readOnlySelectionModel()->setReadOnly(true);
    QCOMPARE(tree.selectedItems(), QList<QTreeWidgetItem *>{tree.topLevelItem(0)});
    tree.clearSelection();
    // Read-only again, the model must ignore clearSelection() too, so row 0 stays selected.
    QCOMPARE(tree.selectedItems().size(), 1);
}

void TestShellWidgets::windowScrollAreaGrowsWithItsContent()
{
    WindowScrollArea area;
    QCOMPARE(area.frameStyle(), int(QFrame::NoFrame));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(new QPushButton(QStringLiteral("one")));
    area.setWidget(content);
    const QSize before = area.sizeHint();
    QCOMPARE(before, content->sizeHint());
    for (int i = 0; i < 5; ++i)
        layout->addWidget(new QPushButton(QStringLiteral("more")));
    // The hint follows the content after setWidget(): five more buttons must make the area ask for
    // more height without being told.
    QCOMPARE(area.sizeHint(), content->sizeHint());
    QVERIFY(area.sizeHint().height() > before.height());
}

void TestShellWidgets::fixedHeightProxyTakesItsChildsHints()
{
    FixedHeightProxyWidget proxy;
    // Without a child the hint is an empty size, not the invalid -1 by -1 that a plain QWidget
    // returns.
    QCOMPARE(proxy.sizeHint(), QSize(0, 0));
    QCOMPARE(proxy.minimumSizeHint(), QSize(0, 0));
    auto *button = new QPushButton(QStringLiteral("Show Previous Session Output"), &proxy);
    proxy.setWidget(button);
    QCOMPARE(proxy.sizeHint(), button->sizeHint());
    proxy.resize(300, 40);
    QEvent request(QEvent::LayoutRequest);
    // The request is sent directly, so the child is laid out without showing the proxy or running
    // the event loop. The button must then fill all of the proxy's 300 by 40.
    QVERIFY(QApplication::sendEvent(&proxy, &request));
    QCOMPARE(button->geometry(), QRect(0, 0, 300, 40));
}

CORVETH_TEST_MAIN(TestShellWidgets)
#include "tst_shellwidgets.moc"
