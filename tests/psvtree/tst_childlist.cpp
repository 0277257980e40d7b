// The one-word list of a stack-tree node's children: its growth, which
// keeps the order and the items across new blocks, erasing and dropping
// empty entries, and clearing and moving, which free the block; the items
// a list drops are deleted, once; a list's one child, held in its word.

#include "protocol/replies/childlist.h"
#include "testmain.h"

#include <QStringList>
#include <QTest>

#include <memory>

namespace {

// An item that counts its deletion.
struct Tag
{
    Tag(QChar name, int *deleted) : name(name), deleted(deleted) {}
    ~Tag() { ++*deleted; }
    QChar name;
    int *deleted;
};

using Tags = ChildList<Tag>;

// The names of the entries, "-" for an empty one.
QString names(const Tags &list)
{
    QString text;
    for (const auto &entry : list)
        text += entry ? entry->name : QLatin1Char('-');
    return text;
}

// A list of `text`'s names, "-" making an empty entry.
Tags listOf(const QString &text, int *deleted)
{
    Tags list;
    for (const QChar name : text)
        list.push_back(name == QLatin1Char('-') ? nullptr : std::make_unique<Tag>(name, deleted));
    return list;
}

} // namespace

class TestChildList : public QObject
{
    Q_OBJECT

private slots:
    void growth();
    void erase_data();
    void erase();
    void removeNulls_data();
    void removeNulls();
    void clearAndMove();
};

void TestChildList::growth()
{
    // The capacity doubles from 1, each new block holding what the last
    // one held, in order.
    int deleted = 0;
    Tags list;
    QVERIFY(list.empty() && list.begin() == list.end());
    QCOMPARE(list.capacity(), size_t(0));
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJK");
    size_t capacity = 0;
    for (int i = 0; i < alphabet.size(); ++i) {
        list.push_back(std::make_unique<Tag>(alphabet.at(i), &deleted));
        if (size_t(i) == capacity)
            capacity = capacity ? 2 * capacity : 1;
        QCOMPARE(list.size(), size_t(i + 1));
        QCOMPARE(list.capacity(), capacity);
        QCOMPARE(names(list), alphabet.left(i + 1));
    }
    QCOMPARE(deleted, 0);

    // An entry of the list itself, appended when the block is full.
    Tags own = listOf(QStringLiteral("ab"), &deleted);
    own.push_back(std::move(own[0]));
    QCOMPARE(names(own), QStringLiteral("-ba"));
    QCOMPARE(own.capacity(), size_t(4));
    QCOMPARE(deleted, 0);
}

void TestChildList::erase_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("front") << 0 << "bcde";
    QTest::newRow("middle") << 2 << "abde";
    QTest::newRow("back") << 4 << "abcd";
}

void TestChildList::erase()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    int deleted = 0;
    Tags list = listOf(QStringLiteral("abcde"), &deleted);
    list.erase(size_t(index));
    QCOMPARE(names(list), expected);
    QCOMPARE(deleted, 1);
    // The block stays for the entries to come.
    QCOMPARE(list.capacity(), size_t(8));
    list.push_back(std::make_unique<Tag>(QLatin1Char('z'), &deleted));
    QCOMPARE(names(list), expected + QLatin1Char('z'));
}

void TestChildList::removeNulls_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none empty") << "abc" << "abc";
    QTest::newRow("ends and runs") << "-a--b-c--" << "abc";
    QTest::newRow("all empty") << "---" << "";
    QTest::newRow("no entries") << "" << "";
}

void TestChildList::removeNulls()
{
    QFETCH(QString, entries);
    QFETCH(QString, expected);
    int deleted = 0;
    Tags list = listOf(entries, &deleted);
    list.removeNulls();
    QCOMPARE(names(list), expected);
    QCOMPARE(list.size(), size_t(expected.size()));
    QCOMPARE(deleted, 0);
}

void TestChildList::clearAndMove()
{
    int deleted = 0;
    Tags list = listOf(QStringLiteral("abc"), &deleted);
    list.clear();
    QCOMPARE(deleted, 3);
    QVERIFY(list.empty() && list.begin() == list.end());
    QCOMPARE(list.capacity(), size_t(0));
    // A cleared list starts again from a block of one.
    list.push_back(std::make_unique<Tag>(QLatin1Char('d'), &deleted));
    QCOMPARE(names(list), QStringLiteral("d"));
    QCOMPARE(list.capacity(), size_t(1));

    // Moving hands the block over; the list moved from is left without one.
    Tags moved(std::move(list));
    QCOMPARE(names(moved), QStringLiteral("d"));
    QCOMPARE(list.capacity(), size_t(0));
    Tags target = listOf(QStringLiteral("xy"), &deleted);
    target = std::move(moved);
    QCOMPARE(deleted, 5);
    QCOMPARE(names(target), QStringLiteral("d"));
    QCOMPARE(moved.capacity(), size_t(0));
    list.push_back(std::make_unique<Tag>(QLatin1Char('e'), &deleted));
    QCOMPARE(names(list), QStringLiteral("e"));
    {
        Tags doomed = std::move(target);
    }
    QCOMPARE(deleted, 6);

    // The one child is held in the list's word: moved out, it leaves the
    // list empty, and the ways a node drops such an entry delete nothing.
    Tags one = listOf(QStringLiteral("f"), &deleted);
    Tags::Entry taken = std::move(one[0]);
    QVERIFY(one.empty() && one.begin() == one.end());
    one.erase(0);
    one.push_back(std::move(taken));
    taken = std::move(one.back());
    one.pop_back();
    QVERIFY(one.empty());
    QCOMPARE(deleted, 6);
    QCOMPARE(taken->name, QLatin1Char('f'));
}

CORVETH_TEST_GUILESS_MAIN(TestChildList)
#include "tst_childlist.moc"
