// The font option: the font list and usage on standard output, and the
// application font chosen by family (any letter case) and size.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

#include "app/fontoption.h"
#include "testmain.h"

namespace {

// Redirects file descriptor 1 itself, so output is caught whichever way it is written. The first
// flush sends text already buffered to the old target; the second pushes the function's own text
// into the file before the descriptor is restored.
QString captureStandardOutput(const std::function<void()> &function)
{
    QTemporaryFile file;
    if (!file.open())
        return "<no temporary file>";
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(file.handle(), 1);
    function();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    // The duplicated descriptor shares its file position with the temporary file, which therefore
    // stands at the end of what was written.
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

// Returns what handleFontOption() returned: true after it has listed the fonts, false when there
// is no font option or the font was applied.
bool run(const QStringList &arguments, QString *output = nullptr)
{
    // Owns the bytes that argv points into, so it is filled completely before the pointers are
    // taken and outlives the call.
    QList<QByteArray> storage;
    for (const QString &a : QStringList{"corveth.bin"} + arguments)
        storage << a.toLocal8Bit();
    QVector<char *> argv;
    for (QByteArray &b : storage)
        argv << b.data();
    bool result = false;
    const QString text = captureStandardOutput([&] { result = handleFontOption(argv.size(), argv.data()); });
    if (output)
        *output = text;
    return result;
}

} // namespace

class TestFontOption : public QObject
{
    Q_OBJECT
private slots:
    void listWhenNoValueOrUnknown_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("font last") << QStringList{"--start", "-font"};
        QTest::newRow("fn last") << QStringList{"-fn"};
        QTest::newRow("unknown family") << QStringList{"-font", "No Such Family 42,9"};
    }
    void listWhenNoValueOrUnknown()
    {
        QFETCH(QStringList, arguments);
        QString output;
        QVERIFY(run(arguments, &output));
        QVERIFY(output.contains("\nAvailable fonts are listed above. Specify a font name in full\n"));
        QVERIFY(output.endsWith("-font \"Sans Serif,9\"\n"));
        for (const QString &family : QFontDatabase().families())
            QVERIFY(output.contains(family + "\n"));
    }

    void noOption()
    {
        QVERIFY(!run({}));
        // With two dashes it is a different argument and must be ignored.
        QVERIFY(!run({"--font", "x"}));
    }

    void familyAndSize_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("size");
        // The surrounding quotes must be dropped, and a size that is zero, unreadable or absent
        // becomes 12.
        QTest::newRow("quoted with size") << "\"%1,9\"" << 9;
        QTest::newRow("size zero") << "%1,0" << 12;
        QTest::newRow("size not a number") << "%1,big" << 12;
        QTest::newRow("no size") << "%1" << 12;
    }
    void familyAndSize()
    {
        QFETCH(QString, value);
        QFETCH(int, size);
        const QStringList families = QFontDatabase().families();
        if (families.isEmpty())
            QSKIP("the font database holds no families here");
        const QString family = families.first();
        QString output;
        // The name is given in capitals to show that letter case does not matter.
        QVERIFY(!run({"-font", value.arg(family.toUpper())}, &output));
        QCOMPARE(output, QString());
        // Compares with the family the font database itself resolves for this name and size.
        QCOMPARE(QGuiApplication::font().family(), QFontDatabase().font(family, "Normal", size).family());
        QCOMPARE(QGuiApplication::font().pointSize(), size);
    }
};

CORVETH_TEST_MAIN(TestFontOption)
#include "tst_fontoption.moc"
