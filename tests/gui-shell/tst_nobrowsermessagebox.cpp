/*
 * Checks that the box shown when no browser is found names the URL as escaped text, copies it
 * without closing, and closes on OK.
 */
#include "common/errors/gui/nobrowsermessagebox.h"

#include "testmain.h"

#include <QtTest>

#include <QClipboard>

class TestNoBrowserMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void namesTheUrlAndCopiesWithoutClosing();
};

void TestNoBrowserMessageBox::namesTheUrlAndCopiesWithoutClosing()
{
    // The query holds characters with a meaning in HTML, so unescaped text would show up.
    const QUrl url(QStringLiteral("https://example.org/a?b=<c>&d"));
    NoBrowserMessageBox box(url);
    QCOMPARE(box.windowTitle(), QStringLiteral("Open URL"));
    QVERIFY(box.text().startsWith(QStringLiteral("No web browser found. Visit the following URL in a web browser:")));
    QVERIFY(box.text().contains(url.toString().toHtmlEscaped()));
    QVERIFY(!box.text().contains(QStringLiteral("<c>"))); // outside text is escaped
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.copyButton(), Qt::LeftButton);
    // The clipboard gets the URL itself, not the escaped form shown in the box.
    QCOMPARE(QApplication::clipboard()->text(), url.toString());
    QVERIFY(box.isVisible());
    QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    QVERIFY(!box.isVisible());
}

CORVETH_TEST_MAIN(TestNoBrowserMessageBox)
#include "tst_nobrowsermessagebox.moc"
