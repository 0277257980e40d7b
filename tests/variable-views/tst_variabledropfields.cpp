// The expression fields that take dragged variables: the first dragged
// expression fills the field, the combo box refuses what is no variable
// and keeps each entry once.

#include "debugger/gui/variables/variablecombobox.h"
#include "debugger/gui/variables/variablelineedit.h"
#include "testmain.h"

#include <QApplication>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

// The caller owns the data. The drag events store just the pointer, so the data must live until
// the last enter() or drop() that uses it has returned.
std::unique_ptr<QMimeData> mime(const QString &format, const QByteArray &bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(format, bytes);
    return data;
}

bool enter(QWidget *widget, const QMimeData *data)
{
    QDragEnterEvent event(QPoint(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so that an accepted one afterwards is the widget's own doing.
    event.ignore();
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Returns nothing; a test judges the drop by the text in the field.
void drop(QWidget *widget, const QMimeData *data)
{
    QDropEvent event(QPointF(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestVariableDropFields : public QObject
{
    Q_OBJECT

private slots:
    void lineEditTakesTheFirstExpression_data();
    void lineEditTakesTheFirstExpression();
    void comboBoxTakesVariablesOnly();
    void comboBoxKeepsEntriesOnce();
};

void TestVariableDropFields::lineEditTakesTheFirstExpression_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Dragged variables come one to a line, and only the first line reaches the field.
    QTest::newRow("several variables") << "application/vnd.text.variable" << QByteArray("a[1]\nb.c\n") << "a[1]";
    QTest::newRow("plain text") << "text/plain" << QByteArray("x + 1") << "x + 1";
    // The last letter stands in a literal of its own, because an e right after \x9f would be read
    // as another hexadecimal digit of the escape. The row checks that the dropped bytes are
    // decoded as UTF-8.
    QTest::newRow("non-ASCII") << "text/plain" << QByteArray("gr\xc3\xb6\xc3\x9f" "e") << QString::fromUtf8("gr\xc3\xb6\xc3\x9f" "e");
}

void TestVariableDropFields::lineEditTakesTheFirstExpression()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    VariableLineEdit field(nullptr, QStringLiteral("expr"));
    QCOMPARE(field.objectName(), QStringLiteral("expr"));
    QVERIFY(field.acceptDrops());
    QVERIFY(field.completer());
    QCOMPARE(field.completer()->caseSensitivity(), Qt::CaseSensitive);
    // With old text in place the test tells replacing from inserting: a drop that inserted would
    // leave "old" in the result.
    field.setText(QStringLiteral("old"));
    const auto data = mime(format, bytes);
    QVERIFY(enter(&field, data.get()));
    drop(&field, data.get());
    QCOMPARE(field.text(), text);
}

void TestVariableDropFields::comboBoxTakesVariablesOnly()
{
    VariableComboBox box;
    QVERIFY(box.isEditable());
    QVERIFY(qobject_cast<VariableLineEdit *>(box.lineEdit()));
    QCOMPARE(box.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(box.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    const auto other = mime(QStringLiteral("application/x-other"), "x");
    QVERIFY(!enter(&box, other.get()));
    // The drop is sent although the enter was refused, so the drop handler has to refuse the
    // format by itself.
    drop(&box, other.get());
    QVERIFY(box.currentText().isEmpty());
    const auto variables = mime(QStringLiteral("application/vnd.text.variable"), "p->q\nr\n");
    QVERIFY(enter(&box, variables.get()));
    drop(&box, variables.get());
    QCOMPARE(box.currentText(), QStringLiteral("p->q"));
}

void TestVariableDropFields::comboBoxKeepsEntriesOnce()
{
    VariableComboBox box;
    box.show();
    // The second "a" moves its entry to the end instead of adding one: the list goes from a to a,
    // b and then to b, a.
    for (const char *entry : {"a", "b", "a"}) {
        box.lineEdit()->setText(QString::fromLatin1(entry));
        // Setting the text alone adds no entry; the Return key commits it, as it would for a user.
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    }
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.itemText(0), QStringLiteral("b"));
    QCOMPARE(box.itemText(1), QStringLiteral("a"));
}

CORVETH_TEST_MAIN(TestVariableDropFields)
#include "tst_variabledropfields.moc"
