// Typed rank lists against the allowed ranks: what is acceptable, what can
// still become so, what never can, and the normalised form.

#include "gui/processsetvalidator.h"
#include "testmain.h"

#include <QtTest>

// Runs typed texts through validate and normalize of a validator that allows ranks 0 to 7. A fresh
// validator is built for each row, so no row depends on an earlier one. The validation rows also
// carry a cursor position, because the verdict depends on where the cursor stands.
class TestProcessSetValidator : public QObject
{
    Q_OBJECT

private slots:
    void validatesRankLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("state");
        // Stands for the end of the text and is replaced by the text's length in
        // validatesRankLists.
        const int end = -1;
        QTest::newRow("empty") << "" << end << int(QValidator::Intermediate);
        QTest::newRow("ranges and ranks") << "1-3,5" << end << int(QValidator::Acceptable);
        QTest::newRow("whole set") << "0-7" << end << int(QValidator::Acceptable);
        // Ranks 8 and 9 are not allowed, yet the text is well formed and so is Intermediate, not
        // Invalid.
        QTest::newRow("beyond the allowed ranks") << "1-9" << end << int(QValidator::Intermediate);
        QTest::newRow("letter") << "1,a" << end << int(QValidator::Invalid);
        QTest::newRow("open range") << "3-" << end << int(QValidator::Intermediate);
        QTest::newRow("trailing comma") << "3," << end << int(QValidator::Intermediate);
        QTest::newRow("blank") << "1, 2" << end << int(QValidator::Invalid);
        QTest::newRow("negative") << "-1" << end << int(QValidator::Invalid);
        // Cursor 3 stands between "1,2" and "x". The part before it reads well, so the result is
        // milder than for "1,a" with the cursor at its end.
        QTest::newRow("typed part complete, rest not") << "1,2x" << 3 << int(QValidator::Intermediate);
        QTest::newRow("too large to read") << "99999999999" << end << int(QValidator::Intermediate);
    }
    void validatesRankLists()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, state);
        ProcessSetValidator validator(ProcessSet(0, 8), nullptr);
        // validate takes the position by reference, so it needs a variable of its own.
        int pos = cursor < 0 ? text.size() : cursor;
        QCOMPARE(int(validator.validate(text, pos)), state);
    }

    void normalizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("ranks outside disappear") << "1,2,3,9" << "1-3";
        QTest::newRow("reordered") << "5,0-2,1" << "0-2,5";
        QTest::newRow("nothing left") << "9-12" << "";
        // Reading stops at the bad element: 4 is an allowed rank but comes after "x" and is lost.
        QTest::newRow("ranks before a bad element count") << "1,2,x,4" << "1-2";
        QTest::newRow("empty") << "" << "";
    }
    void normalizes()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        ProcessSetValidator validator(ProcessSet(0, 8), nullptr);
        // The text is rewritten in place, so the fetched copy is what gets compared.
        validator.normalize(text);
        QCOMPARE(text, normalized);
    }
};

CORVETH_TEST_MAIN(TestProcessSetValidator)
#include "tst_processsetvalidator.moc"
