#include "modalanswers.h"
#include "testmain.h"

#include <QMessageBox>
#include <QStringList>
#include <QTest>

using namespace TestSupport;

// An answer to a modal dialog that no dialog took ends with the test row
// that asked for it: it must not answer a later test's dialog, with
// references into a stack frame that has returned.
class TestModalAnswers : public QObject
{
    Q_OBJECT

private slots:
    void anUntakenAnswerEndsWithItsRow_data();
    void anUntakenAnswerEndsWithItsRow();

private:
    QStringList m_answeredBy;
};

void TestModalAnswers::anUntakenAnswerEndsWithItsRow_data()
{
    QTest::addColumn<bool>("opensABox");
    QTest::newRow("asks, nothing opens") << false;
    QTest::newRow("a box opens") << true;
}

void TestModalAnswers::anUntakenAnswerEndsWithItsRow()
{
    QFETCH(bool, opensABox);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    whenModal<QMessageBox>([this, row](QMessageBox *box) {
        m_answeredBy << row;
        pressButton(box, QMessageBox::Ok);
    });
    if (!opensABox)
        return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Text"), QMessageBox::Ok);
    QCOMPARE(box.exec(), int(QMessageBox::Ok));
    QCOMPARE(m_answeredBy, QStringList{row});
}

CORVETH_TEST_MAIN(TestModalAnswers)
#include "tst_modalanswers.moc"
