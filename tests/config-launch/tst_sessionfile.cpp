// Session documents: registered objects written into one document, handed
// their elements back by category, name and partial flag (each told first
// that a load starts, whether or not it has an element); the older form;
// one object as a document of its own.

#include "config/kyrsettingsfile.h"
#include "config/saveable.h"
#include "testmain.h"

#include <QDomElement>
#include <QXmlStreamWriter>
#include <QTest>

#include <memory>

namespace {

// A saveable holding a few texts, written as one child element each.
class Notes : public Saveable
{
public:
    Notes(const QString &name, int category, bool partial) : Saveable(name, category, partial) {}
    Notes(const QString &name, const QString &alias, int category, bool partial)
        : Saveable(name, alias, category, partial)
    {
    }

    void loadStarting() override { ++starts; }
    bool load(const QDomElement &element, bool partial) override
    {
        if (starts == 0)
            loadedBeforeStart = true;
        ++loads;
        lastPartial = partial;
        lastTag = element.tagName();
        items.clear();
        for (QDomElement e = element.firstChildElement(QStringLiteral("note")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("note")))
            items << e.text();
        return loadResult;
    }
    void save(QXmlStreamWriter &writer, bool partial) override
    {
        ++saves;
        lastPartial = partial;
        for (const QString &item : qAsConst(items))
            writer.writeTextElement(QStringLiteral("note"), item);
    }

    QStringList items;
    int starts = 0;
    int loads = 0;
    int saves = 0;
    bool loadedBeforeStart = false;
    bool lastPartial = false;
    bool loadResult = true;
    QString lastTag;
};

QStringList childTags(const QString &document)
{
    QDomDocument dom;
    if (!dom.setContent(document))
        return {QStringLiteral("<unreadable>")};
    QStringList tags;
    for (QDomElement e = dom.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    return tags;
}

} // namespace

class TestSessionFile : public QObject
{
    Q_OBJECT

private slots:
    void saveWritesEveryObjectInNameOrder();
    void partialSaveLeavesOutNonPartialObjects();
    void roundTrip();
    void loadFilters_data();
    void loadFilters();
    void rejectedDocuments_data();
    void rejectedDocuments();
    void sameNameTwice();
    void olderForm();
    void oneObjectAsDocument();
};

void TestSessionFile::saveWritesEveryObjectInNameOrder()
{
    Notes zeta(QStringLiteral("Zeta"), 1, true);
    Notes config(QStringLiteral("configuration"), 0, false);
    Notes alpha(QStringLiteral("Alpha"), 1, false);
    const QString text = KyrSettingsFile::save(false);
    QVERIFY(text.startsWith(QStringLiteral("<?xml")));
    QDomDocument dom;
    QVERIFY(dom.setContent(text));
    QCOMPARE(dom.documentElement().tagName(), QStringLiteral("session"));
    // Lower-case save names, ascending, every category.
    QCOMPARE(childTags(text), (QStringList{QStringLiteral("alpha"), QStringLiteral("configuration"),
                                           QStringLiteral("zeta")}));
    QCOMPARE(zeta.lastPartial, false);
}

void TestSessionFile::partialSaveLeavesOutNonPartialObjects()
{
    Notes config(QStringLiteral("configuration"), 0, false);
    Notes groups(QStringLiteral("Groups"), 0, true);
    Notes breakpoints(QStringLiteral("Breakpoints"), 1, true);
    const QString text = KyrSettingsFile::save(true);
    QCOMPARE(childTags(text), (QStringList{QStringLiteral("breakpoints"), QStringLiteral("groups")}));
    QCOMPARE(config.saves, 0);
    QCOMPARE(groups.lastPartial, true);
}

void TestSessionFile::roundTrip()
{
    QString text;
    {
        Notes config(QStringLiteral("configuration"), 0, false);
        Notes breakpoints(QStringLiteral("Breakpoints"), 1, true);
        config.items = QStringList{QStringLiteral("a < b & c"), QStringLiteral("")};
        breakpoints.items = QStringList{QStringLiteral("main.c:12"), QStringLiteral("\u00e9t\u00e9 \"quoted\"")};
        text = KyrSettingsFile::save(false);
    }
    Notes config(QStringLiteral("configuration"), 0, false);
    Notes breakpoints(QStringLiteral("Breakpoints"), 1, true);
    // Configuration first, then the rest, as the callers do.
    QVERIFY(KyrSettingsFile::load(text, 0));
    QCOMPARE(config.loads, 1);
    QCOMPARE(breakpoints.loads, 0);
    QVERIFY(KyrSettingsFile::load(text, 1));
    QCOMPARE(config.loads, 1);
    QCOMPARE(breakpoints.loads, 1);
    QCOMPARE(config.items, (QStringList{QStringLiteral("a < b & c"), QStringLiteral("")}));
    QCOMPARE(breakpoints.items,
             (QStringList{QStringLiteral("main.c:12"), QStringLiteral("\u00e9t\u00e9 \"quoted\"")}));
}

void TestSessionFile::loadFilters_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QStringList>("loaded"); // objects that received their element
    // Objects told first that the load starts, with an element or without.
    QTest::addColumn<QStringList>("told");

    QTest::newRow("category 0") << 0 << QString() << false
                                << QStringList{QStringLiteral("configuration"), QStringLiteral("groups")}
                                << QStringList{QStringLiteral("configuration"), QStringLiteral("groups")};
    // Category 1 ignores the configuration element.
    QTest::newRow("category 1") << 1 << QString() << false
                                << QStringList{QStringLiteral("breakpoints"), QStringLiteral("evaluations")}
                                << QStringList{QStringLiteral("breakpoints"), QStringLiteral("evaluations"),
                                               QStringLiteral("sources")};
    QTest::newRow("configuration alone") << 0 << QStringLiteral("configuration") << false
                                         << QStringList{QStringLiteral("configuration")}
                                         << QStringList{QStringLiteral("configuration")};
    QTest::newRow("name of another category") << 1 << QStringLiteral("configuration") << false << QStringList()
                                              << QStringList();
    QTest::newRow("partial category 0") << 0 << QString() << true << QStringList{QStringLiteral("groups")}
                                        << QStringList{QStringLiteral("groups")};
    QTest::newRow("partial category 1") << 1 << QString() << true << QStringList{QStringLiteral("breakpoints")}
                                        << QStringList{QStringLiteral("breakpoints"), QStringLiteral("sources")};
}

void TestSessionFile::loadFilters()
{
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(bool, partial);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, told);

    Notes config(QStringLiteral("configuration"), 0, false);
    Notes groups(QStringLiteral("Groups"), 0, true);
    Notes breakpoints(QStringLiteral("Breakpoints"), 1, true);
    Notes evaluations(QStringLiteral("Evaluations"), 1, false);
    // Registered, but the document has no element of it.
    Notes sources(QStringLiteral("Sources"), 1, true);
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\"?><session>"
        "<breakpoints><note>b</note></breakpoints>"
        "<configuration><note>c</note></configuration>"
        "text between elements"
        "<unknown><note>u</note></unknown>"
        "<evaluations><note>e</note></evaluations>"
        "<groups><note>g</note></groups>"
        "</session>");
    QVERIFY(KyrSettingsFile::load(text, category, name, partial));
    QStringList received;
    QStringList heard;
    for (Notes *n : {&breakpoints, &config, &evaluations, &groups, &sources}) {
        QVERIFY(!n->loadedBeforeStart);
        QVERIFY(n->starts <= 1);
        if (n->starts)
            heard << n->saveName();
        if (n->loads) {
            received << n->saveName();
            QCOMPARE(n->loads, 1);
            QCOMPARE(n->lastPartial, partial);
            QCOMPARE(n->items, QStringList{n->saveName().left(1)});
        }
    }
    std::sort(loaded.begin(), loaded.end());
    QCOMPARE(received, loaded);
    QCOMPARE(heard, told);
}

void TestSessionFile::rejectedDocuments_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("capital root") << QStringLiteral("<Session><configuration/></Session>");
    QTest::newRow("other root") << QStringLiteral("<settings><configuration/></settings>");
    QTest::newRow("not well formed") << QStringLiteral("<session><configuration></session>");
    QTest::newRow("truncated") << QStringLiteral("<?xml version=\"1.0\"?>\n<session>\n <configuration>");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain text") << QStringLiteral("session");
}

void TestSessionFile::rejectedDocuments()
{
    QFETCH(QString, text);
    Notes config(QStringLiteral("configuration"), 0, false);
    QVERIFY(!KyrSettingsFile::load(text, 0));
    QCOMPARE(config.starts, 0);
    QCOMPARE(config.loads, 0);
}

void TestSessionFile::sameNameTwice()
{
    const QString text = QStringLiteral("<session><groups><note>x</note></groups></session>");
    auto first = std::make_unique<Notes>(QStringLiteral("Groups"), 0, true);
    {
        Notes second(QStringLiteral("groups"), 0, true);
        QCOMPARE(Saveable::findBySaveName(QStringLiteral("groups")), &second);
        QVERIFY(KyrSettingsFile::load(text, 0));
        QCOMPARE(second.loads, 1);
        QCOMPARE(first->loads, 0);
    }
    // Destroying the later one removed the name: nobody receives it now.
    QCOMPARE(Saveable::findBySaveName(QStringLiteral("groups")), nullptr);
    QVERIFY(KyrSettingsFile::load(text, 0));
    QCOMPARE(first->loads, 0);
    QCOMPARE(childTags(KyrSettingsFile::save(false)), QStringList());

    // Destroying the earlier one removes the entry of the later one too,
    // and never leaves the registry pointing at a destroyed object.
    Notes third(QStringLiteral("Groups"), 0, true);
    first.reset();
    QCOMPARE(Saveable::findBySaveName(QStringLiteral("groups")), nullptr);
    QCOMPARE(Saveable::findByAliasName(QStringLiteral("Groups")), nullptr);
    QVERIFY(KyrSettingsFile::load(text, 0));
    QCOMPARE(third.loads, 0);
}

void TestSessionFile::olderForm()
{
    Notes config(QStringLiteral("configuration"), 0, false);
    Notes threads(QStringLiteral("threads"), QStringLiteral("ThreadGroups"), 1, true);
    Notes groups(QStringLiteral("Groups"), 0, true);
    QCOMPARE(threads.saveName(), QStringLiteral("threads"));
    QCOMPARE(groups.aliasName(), QStringLiteral("Groups"));

    // Element names are alias names; each text is a document of its own.
    // The first pass (category 0) and the second (category 1) run in one
    // call; a pass stops at the first child that is not an element.
    const auto inner = [](const QString &note) {
        return QStringLiteral("&lt;x&gt;&lt;note&gt;%1&lt;/note&gt;&lt;/x&gt;").arg(note);
    };
    const QString text = QStringLiteral("<KyrSettingsFile>"
                                        "<ThreadGroups>%1</ThreadGroups>"
                                        "<configuration>%2</configuration>"
                                        "<threads>%3</threads>"
                                        "<Groups>not a document</Groups>"
                                        "<!-- the passes stop here -->"
                                        "<Groups>%4</Groups>"
                                        "</KyrSettingsFile>")
                             .arg(inner(QStringLiteral("t")), inner(QStringLiteral("c")), inner(QStringLiteral("x")),
                                  inner(QStringLiteral("late")));
    // Whatever category is asked for.
    QVERIFY(KyrSettingsFile::load(text, 1));
    QCOMPARE(config.loads, 1);
    QCOMPARE(config.items, QStringList{QStringLiteral("c")});
    QCOMPARE(config.lastPartial, false);
    QCOMPARE(threads.loads, 1);
    QCOMPARE(threads.items, QStringList{QStringLiteral("t")});
    QCOMPARE(threads.lastTag, QStringLiteral("x"));
    QCOMPARE(groups.loads, 0);
    // Each object of a pass is told the load starts, read element or not.
    for (Notes *n : {&config, &threads, &groups})
        QCOMPARE(n->starts, 1);

    // Malformed older content is passed over, and still counts as read.
    QVERIFY(KyrSettingsFile::load(QStringLiteral("<KyrSettingsFile><configuration>"), 0));
    QCOMPARE(config.loads, 1);
    QCOMPARE(config.starts, 1);
}

void TestSessionFile::oneObjectAsDocument()
{
    Notes breakpoints(QStringLiteral("Breakpoints"), 1, true);
    breakpoints.items = QStringList{QStringLiteral("one"), QStringLiteral("two")};
    const QString text = breakpoints.saveToString();
    QVERIFY(text.startsWith(QStringLiteral("<?xml")));
    QVERIFY(text.contains(QStringLiteral("<breakpoints>")));
    QCOMPARE(breakpoints.lastPartial, false);

    Notes other(QStringLiteral("Other"), 1, true);
    QVERIFY(other.loadFromText(text));
    QCOMPARE(other.items, breakpoints.items);
    other.items.clear();
    // The root must carry this object's save name.
    QVERIFY(!other.loadFromString(text));
    QCOMPARE(other.loads, 1);
    // Text that does not parse reaches no load, so nothing is lost.
    QVERIFY(!other.loadFromText(QStringLiteral("<other><note>kept")));
    QCOMPARE(other.loads, 1);

    breakpoints.items.clear();
    QVERIFY(breakpoints.loadFromString(text));
    QCOMPARE(breakpoints.items, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    breakpoints.loadResult = false;
    QVERIFY(!breakpoints.loadFromString(text));
    QVERIFY(!breakpoints.loadFromString(QStringLiteral("<breakpoints><note>")));
    QVERIFY(!breakpoints.loadFromString(QStringLiteral("<Breakpoints/>")));
}

CORVETH_TEST_GUILESS_MAIN(TestSessionFile)
#include "tst_sessionfile.moc"
