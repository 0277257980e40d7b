// The breakpoint model over a scripted session: the road of a new
// breakpoint (refused, merged with an equal one, stored), its change
// signals, what each change sends, the breakpoint files and the session
// element written and read back, and files that are no breakpoint files.

#include "breakpointsession.h"

#include "libs/util/pathstring.h"
#include "testmain.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Scope texts as the debugger window resolves them: a group name, else
// "process R"; the focus is the current group.
bool testScopeFromText(Breakpoint *breakpoint, const QString &text)
{
    // A group name wins over a process rank: a group that is itself called "process 2" would be
    // taken here before the pattern below is tried.
    if (VProcessGroup *group = VProcessGroup::find(text)) {
        breakpoint->setGroup(group);
        return true;
    }
    // The pattern is not anchored, so it matches anywhere in the text, and only the first letter
    // may differ in case. It is static so that it is compiled once.
    static const QRegularExpression process(QStringLiteral("[Pp]rocess (\\d+)"));
    const QRegularExpressionMatch match = process.match(text);
    // A text without a match and a rank that the session does not have both end as null, and so as
    // a false result. In a session of four, "process 2" gives rank 2 while "process 9" gives null,
    // which the first test relies on.
    VProcess *found = match.hasMatch() ? VProcess::fromRank(match.captured(1).toInt()) : nullptr;
    if (found)
        breakpoint->setProcess(found);
    return found != nullptr;
}

// With no current group the breakpoint is left untouched and the caller is told so by the false
// result.
bool testScopeFromFocus(Breakpoint *breakpoint)
{
    if (!VProcessGroup::current())
        return false;
    breakpoint->setGroup(VProcessGroup::current());
    return true;
}

// Kind, scope, place, function, condition, enabled, pending and variables.
QString describe(const Breakpoint *b)
{
    return QStringLiteral("%1 %2 %3:%4 f=%5 c=%6 %7 %8 [%9]")
        .arg(b->type())
        .arg(b->scopeText(false), b->fileName())
        .arg(b->line())
        .arg(b->SimpleBreakpoint::function(), b->condition(), b->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"),
             b->isPending() ? QStringLiteral("pending") : QStringLiteral("-"), b->variables().join(QLatin1Char('|')));
}

// The list keeps the model's order, so comparing two of these checks the order as well as the
// content.
QStringList describeAll(const BreakpointModel &model)
{
    QStringList all;
    for (const Breakpoint *b : model.breakpoints())
        all << describe(b);
    return all;
}

// The children are pasted in as they are and must be well-formed XML. The document is static so
// that it outlives the returned element, and each call replaces its content, so an element has to
// be used before the next one is made.
QDomElement sessionElement(const QString &children)
{
    static QDomDocument document;
    document.setContent(QStringLiteral("<breakpoints>%1</breakpoints>").arg(children));
    return document.documentElement();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row and reads it with QFETCH.
class TestBreakpointModel : public QObject
{
    Q_OBJECT

private slots:
    // The resolver belongs to the Breakpoint class, not to one object, so setting it once serves
    // every test here, and cleanupTestCase() takes it back at the end.
    void initTestCase()
    {
        installScriptedLaunchSide();
        Breakpoint::setScopeResolver({&testScopeFromFocus, &testScopeFromText});
    }
    void cleanupTestCase() { Breakpoint::setScopeResolver({nullptr, nullptr}); }

    void aNewBreakpointIsRefusedMergedOrStored()
    {
        BreakpointSession s(4);
        QSignalSpy added(&s.model, &BreakpointModel::breakpointAdded);
        // The session has ranks 0 to 3, so the scope text "process 9" resolves to nothing. The
        // refusal shows as a null return, and the count of one below proves that it emitted no
        // breakpointAdded either.
        QVERIFY(!s.model.addBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("a.c"), 3, QString(),
                                                                    QString(), QStringLiteral("process 9"), 0,
                                                                    false, true)));
        // The last argument is the enabled state. Created disabled, the breakpoint is stored and
        // announced, but it goes to no process.
        Breakpoint *held = s.model.addBreakpoint(
            Breakpoint::createBreakpoint(QStringLiteral("a.c"), 3, QString(), 0, false, false));
        QVERIFY(held && !held->isAdded());
        QCOMPARE(added.count(), 1);
        QCOMPARE(s.session.sentNames(), QStringList());

        // An equal one enables the held one, which is sent, and goes.
        QPointer<Breakpoint> repeat = Breakpoint::createBreakpoint(QStringLiteral("a.c"), 3, QString(), 0, false, true);
        // An id is taken when a breakpoint is created, not when it is stored. The repeat therefore
        // has one of its own, which goes with it when the two are merged.
        QCOMPARE(repeat->id(), held->id() + 1);
        // These spies are set up after the first insertion, so they count what the merge alone
        // emits.
        QSignalSpy toggled(&s.model, &BreakpointModel::breakpointToggled);
        QSignalSpy changed(&s.model, &BreakpointModel::breakpointChanged);
        // On a merge the return value is the breakpoint already held and the argument is deleted,
        // which the QPointer shows by turning null. A caller must go on with the returned pointer,
        // never with the one it passed in.
        QCOMPARE(s.model.addBreakpoint(repeat), held);
        QVERIFY(!repeat);
        QCOMPARE(added.count(), 1);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(held->isEnabled() && held->isAdded());
        QCOMPARE(s.session.sentNames(), QStringList{QStringLiteral("add breakpoint")});
        // Both lookups by id must still find the held breakpoint after its equal was destroyed.
        QCOMPARE(s.model.breakpointById(held->id()), held);
        QCOMPARE(SimpleBreakpoint::byId(held->id()), held);

        // Enabling an enabled breakpoint sends nothing and emits nothing.
        held->setEnabled(true);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(s.session.sentNames().size(), 1);
    }

    // The lookups by place go through the model's index by line: it must
    // follow every insertion, removal, deletion and change of place, and
    // give the breakpoints in model order with files compared as paths.
    void lookupsByPlaceFollowEveryPlaceChange()
    {
        BreakpointModel model;
        // The test accepts every breakpoint, so scope plays no part and enabledAtForFocus() can be
        // compared directly with breakpointsAt(). It is a setting of the class, so it is reset at
        // the end.
        Breakpoint::setFocusTest([](const Breakpoint *) { return true; });
        // The pointers serve as keys and are not followed. A new breakpoint may get the address of
        // a deleted one; the insert in place() then overwrites the old name.
        QHash<const Breakpoint *, QString> names;
        // File and line are set before the insertion, so the index first sees the breakpoint at
        // its final place. Later moves go through the setters on a breakpoint the model already
        // holds.
        auto place = [&](const QString &name, const QString &file, int line) {
            auto *breakpoint = new Breakpoint;
            breakpoint->setFileName(file);
            breakpoint->setLine(line);
            names.insert(breakpoint, name);
            model.insertBreakpoint(breakpoint, false);
            return breakpoint;
        };
        // Both lookups are asked and must agree, since the breakpoints are enabled whenever this
        // is used on them. If they differ, the text returned equals no expected value, so one
        // comparison covers both.
        auto at = [&](int line) {
            QStringList found;
            for (const Breakpoint *b : model.breakpointsAt(QStringLiteral("a.c"), line, 3))
                found << names.value(b);
            QStringList focus;
            for (const Breakpoint *b : model.enabledAtForFocus(QStringLiteral("a.c"), line, 0))
                focus << names.value(b);
            return found == focus ? found.join(QLatin1Char(' ')) : QStringLiteral("focus differs");
        };
        // Every lookup gives what a scan of all breakpoints gives.
        auto agreesWithScan = [&] {
            // The names cover a bare name, an absolute and a relative path, ".." at the end and in
            // the middle, and no name at all. These are the cases where comparing as paths may
            // differ from comparing strings.
            const QStringList files{QStringLiteral("a.c"), QStringLiteral("/src/a.c"), QStringLiteral("src/a.c"),
                                    QStringLiteral("b.c"), QStringLiteral(".."), QStringLiteral("x/../b.c"),
                                    QString()};
            for (const QString &file : files) {
                for (int line = 0; line < 10; ++line) {
                    QList<Breakpoint *> scan;
                    for (Breakpoint *b : model.breakpoints()) {
                        if (b->line() == line && PathString::fileNamesEqual(b->fileName(), file))
                            scan << b;
                    }
                    // The lists are compared whole, so a right set in the wrong order fails too.
                    if (model.breakpointsAt(file, line, 3) != scan) {
                        // QVERIFY would report no more than a false result, so the place is
                        // printed here.
                        qWarning() << "differs at" << file << line;
                        return false;
                    }
                }
            }
            return true;
        };

        // The breakpoints are inserted in alphabetical order, so model order can be read off the
        // names. Both "a.c" and "src/a.c" answer to a lookup for "a.c", while "b.c" on the same
        // line does not.
        Breakpoint *a = place(QStringLiteral("a"), QStringLiteral("a.c"), 5);
        Breakpoint *b = place(QStringLiteral("b"), QStringLiteral("src/a.c"), 5);
        place(QStringLiteral("c"), QStringLiteral("b.c"), 5);
        Breakpoint *d = place(QStringLiteral("d"), QStringLiteral("a.c"), 6);
        Breakpoint *e = place(QStringLiteral("e"), QStringLiteral("a.c"), 0);
        QCOMPARE(at(5), QStringLiteral("a b"));
        QCOMPARE(at(6), QStringLiteral("d"));
        QVERIFY(agreesWithScan());
        // A path ending in ".." matches any file name.
        Breakpoint *g = place(QStringLiteral("g"), QStringLiteral("../.."), 6);
        place(QStringLiteral("h"), QString(), 6);
        QCOMPARE(at(6), QStringLiteral("d g"));
        QVERIFY(agreesWithScan());

        // The record's own setters move it, in model order, with no other signal.
        d->setLine(5);
        QCOMPARE(at(5), QStringLiteral("a b d"));
        QCOMPARE(at(6), QStringLiteral("g"));
        g->setFileName(QStringLiteral("c.c"));
        QCOMPARE(at(6), QString());
        // Moving away and back must restore the old position. An index that appended the returning
        // breakpoint would give "b d a" instead of "a b d".
        a->setLine(7);
        a->setLine(5);
        QCOMPARE(at(5), QStringLiteral("a b d"));
        b->setFileName(QStringLiteral("b.c"));
        QCOMPARE(at(5), QStringLiteral("a d"));
        QVERIFY(agreesWithScan());

        // The line the backend resolved for a breakpoint without one.
        e->setActualLocation(QStringLiteral("/src/a.c"), 9);
        QCOMPARE(at(9), QStringLiteral("e"));
        QCOMPARE(at(0), QString());

        model.removeBreakpoint(a, false, true);
        QCOMPARE(at(5), QStringLiteral("d"));
        // This breakpoint is deleted without being removed from the model first. The index has to
        // drop it by itself, or the next lookup would return a dangling pointer.
        delete d;
        QCOMPARE(at(5), QString());
        Breakpoint *f = place(QStringLiteral("f"), QStringLiteral("a.c"), 5);
        QCOMPARE(at(5), QStringLiteral("f"));
        QVERIFY(agreesWithScan());
        // The qualified call changes the flag in the base class directly, without going through
        // Breakpoint's own setEnabled().
        f->SimpleBreakpoint::setEnabled(false);
        QCOMPARE(model.enabledAtForFocus(QStringLiteral("a.c"), 5, 0), QList<Breakpoint *>());
        // With -1 the line is not compared. Of the breakpoints left, "e" at /src/a.c:9 is the one
        // that is enabled and matches the file; "f" matches too but was just disabled.
        QCOMPARE(model.enabledAt(QStringLiteral("a.c"), -1).size(), 1);
        Breakpoint::setFocusTest(nullptr);
    }

    void eachChangeSendsWhereItIsInPlace()
    {
        BreakpointSession s(4);
        VProcessGroup *all = VProcessGroup::allGroup();
        Breakpoint *kept = s.add(1, SimpleBreakpoint::BreakpointType, all);
        QSignalSpy changed(kept, &Breakpoint::changed);
        QSignalSpy limits(kept, &Breakpoint::hitcountLimitChanged);
        // mark() gives the number of commands sent so far, which is also the index in far->sent of
        // the next one.
        const int start = s.mark();
        // Nowhere in place: nothing is sent, the signals still come.
        kept->setHitCountLimits(2, 1, 0);
        QCOMPARE(limits.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s.mark(), start);

        kept->addToProcesses(false);
        // The mark is taken after the breakpoint was put in place, so the add command is not
        // counted among the changes.
        int mark = s.mark();
        // The arguments are start after, trigger every and stop after, while the expected text
        // lists stopAfter before triggerEvery. Three different values show that none were swapped.
        kept->setHitCountLimits(2, 3, 4);
        kept->setCondition(QStringLiteral("x\\"));
        // Each of the two changes sends one command of its own; they are not gathered into one.
        QCOMPARE(s.session.far->sent.size(), mark + 2);
        QCOMPARE(ModelSession::describe(s.session.far->sent.at(mark).text),
                 QStringLiteral("set hit count limits debugger 0-3 -: breakpoint=1; startAfter=2; stopAfter=4; "
                                "triggerEvery=3"));
        // The group form ends a condition's trailing backslash with a space;
        // the stored condition keeps its own text.
        QVERIFY2(s.session.describeLast().contains(QLatin1String("condition=x\\ ")), qPrintable(s.session.describeLast()));
        QCOMPARE(kept->condition(), QStringLiteral("x\\"));

        Breakpoint *trace = s.add(3, SimpleBreakpoint::TracepointType, all);
        trace->addToProcesses(false);
        // Putting the tracepoint in place may leave entries of its own, so the list is emptied to
        // hold what the edit adds.
        s.hooks.events.clear();
        trace->setVariables({QStringLiteral("k")});
        QCOMPARE(ModelSession::describe(s.session.lastSent().text),
                 QStringLiteral("set variables debugger 0-3 -: tracepoint id=3; variables=k"));
        QCOMPARE(s.hooks.events, QStringList{QStringLiteral("17 0-3|Edit tracepoint for main.c:12 \nVars: k")});

        // A watch is set again, not edited, with one entry for the edit.
        Breakpoint *watch = s.add(4, SimpleBreakpoint::WatchpointType, all);
        // For a watchpoint the condition holds the watched expression. The base class setter gives
        // it a starting value before it is in place, so that the later edit has an old value,
        // "counter", to name.
        watch->SimpleBreakpoint::setCondition(QStringLiteral("counter"));
        watch->addToProcesses(false);
        s.hooks.events.clear();
        mark = s.mark();
        watch->setCondition(QStringLiteral("total"));
        QStringList sent;
        // Names are gathered in sending order, because the old watch must be deleted before the
        // new one is added.
        for (int i = mark; i < s.mark(); ++i)
            sent << s.session.far->sent.at(i).name;
        QCOMPARE(sent, (QStringList{QStringLiteral("delete breakpoint"), QStringLiteral("add watch")}));
        QCOMPARE(s.hooks.events,
                 QStringList{QStringLiteral("20 0-3|Edit watchpoint: changed condition for counter to total")});
    }

    void aBreakpointFileHoldsOneKind()
    {
        BreakpointSession s(4);
        s.model.addBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("/src/a.c"), 5, QString(), 0, false, true));
        // The second variable has a comma inside its parentheses. The file joins variables with ",
        // ", so reading has to tell that comma from a separator, or "f(a, b)" would come back as
        // two variables.
        Breakpoint *trace = s.model.addBreakpoint(Breakpoint::createTracepoint(
            QStringLiteral("/src/b.c"), 8, QString(), {QStringLiteral("x"), QStringLiteral("f(a, b)")},
            QStringLiteral("process 2"), QStringLiteral("x > 1"), 1, false));
        trace->setDisplayName(QStringLiteral("loop"));
        // The moved line is written once the file was saved.
        trace->setEditedLine(9);
        QVERIFY(s.model.saveBreakpoints(2).contains(QLatin1String("line=\"8\"")));
        s.model.fileSaved(QStringLiteral("/src/b.c"));
        const QString text = s.model.saveBreakpoints(2);

        QDomDocument document;
        QVERIFY(document.setContent(text));
        QCOMPARE(document.documentElement().tagName(), QStringLiteral("breakpoints"));
        const QDomNodeList children = document.documentElement().childNodes();
        // The model holds a breakpoint and a tracepoint, and just the kind asked for is written.
        QCOMPARE(children.size(), 1);
        const QDomElement written = children.at(0).toElement();
        QCOMPARE(written.tagName(), QStringLiteral("tracepoint"));
        // In a breakpoint file the tag itself names the kind. The session element instead may use
        // the breakpoint tag with a type attribute, as the rows further down show.
        QVERIFY(!written.hasAttribute(QStringLiteral("type")));
        QCOMPARE(written.attribute(QStringLiteral("line")), QStringLiteral("9"));
        QCOMPARE(written.attribute(QStringLiteral("displayname")), QStringLiteral("loop"));
        QCOMPARE(written.attribute(QStringLiteral("variables")), QStringLiteral("x, f(a, b)"));

        // Read back, the tracepoints are replaced and the breakpoint stays.
        s.model.removeBreakpoint(trace, true, true);
        QVERIFY(s.model.loadBreakpoints(text, 2));
        // The breakpoint was not touched and is not pending, while the tracepoint read from the
        // text is marked pending and follows it in model order.
        QCOMPARE(describeAll(s.model),
                 (QStringList{QStringLiteral("0 All /src/a.c:5 f= c= on - []"),
                              QStringLiteral("2 process 2 /src/b.c:9 f= c=x > 1 off pending [x|f(a, b)]")}));
        QCOMPARE(s.model.loadedTracepointCount(), 1);
        QCOMPARE(s.model.breakpoints().last()->displayName(), QStringLiteral("loop"));
    }

    void aFileThatIsNoBreakpointFileChangesNothing_data()
    {
        // The second row is well-formed and even holds a breakpoint element, so it has to be
        // refused for the name of its root.
        QTest::addColumn<QString>("text");
        QTest::newRow("not XML") << "breakpoint at main.c:10";
        QTest::newRow("another root") << "<session><breakpoint fullpath=\"x.c\" line=\"1\"/></session>";
        QTest::newRow("empty") << "";
    }

    void aFileThatIsNoBreakpointFileChangesNothing()
    {
        QFETCH(QString, text);
        BreakpointSession s(2);
        s.model.addBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("a.c"), 5, QString(), 0, false, true));
        // Loading replaces the breakpoints of the given kind. The text must therefore be judged
        // before anything is removed, or a refused file would cost the model its a.c:5.
        const QStringList before = describeAll(s.model);
        QVERIFY(!s.model.loadBreakpoints(text, 0));
        QCOMPARE(describeAll(s.model), before);
    }

    void watchpointTypesSurviveARoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("word");
        // The number is what the model holds and the word is what the file holds. Writing and
        // reading must use the same pairs, here 1 with "acc" and 2 with "hw".
        QTest::newRow("read") << 0 << "read";
        QTest::newRow("write") << 1 << "acc";
        QTest::newRow("read and write") << 2 << "hw";
    }

    void watchpointTypesSurviveARoundTrip()
    {
        QFETCH(int, type);
        QFETCH(QString, word);
        BreakpointSession s(2);
        s.model.addBreakpoint(Breakpoint::createWatchpoint(type, QStringLiteral("total"), QStringLiteral("All"),
                                                           QStringLiteral("main"), 0, true));
        const QString text = s.model.saveBreakpoints(1);
        QVERIFY2(text.contains(QStringLiteral("watchpoint_type=\"%1\"").arg(word)), qPrintable(text));
        QVERIFY(s.model.loadBreakpoints(text, 1));
        // The watchpoint is still in the model when the text is loaded, so a count of one shows
        // that loading replaces it and does not add a second.
        QCOMPARE(s.model.breakpoints().size(), 1);
        const Breakpoint *read = s.model.breakpoints().first();
        QCOMPARE(read->watchpointType(), type);
        QCOMPARE(read->condition(), QStringLiteral("total"));
        QCOMPARE(read->SimpleBreakpoint::function(), QStringLiteral("main"));
    }

    void aSessionElementIsReadAsWritten_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("expected");
        // The expected texts have the form that describe() gives. Without a file and a line the
        // place is an empty name and 0, hence ":0".
        QTest::newRow("tracepoint on a process")
            << "<breakpoint type=\"tracepoint\" enabled=\"no\" appliesto=\"process 3\" function=\"f\" "
               "variables=\"x, y\"/>"
            << "2 process 3 :0 f=f c= off pending [x|y]";
        // When both are given, the function wins and file and line are dropped. A missing enabled
        // attribute reads as on.
        QTest::newRow("a function empties the place")
            << "<breakpoint function=\"main\" fullpath=\"/a/b.c\" line=\"7\" appliesto=\"All\"/>"
            << "0 All :0 f=main c= on pending []";
        // The word "null" counts as an absent function, so this time the place is kept.
        QTest::newRow("null is no function")
            << "<breakpoint function=\"null\" fullpath=\"/a/b.c\" line=\"7\" appliesto=\"All\"/>"
            << "0 All /a/b.c:7 f= c= on pending []";
        // The capital in the tag does no harm, but "True" is not the exact value for on and so
        // reads as off. The group attribute wins over appliesto, which gives "All" and not process
        // 1.
        QTest::newRow("values compare exactly, names in lower case")
            << "<Breakpoint enabled=\"True\" fullpath=\"/a/b.c\" line=\"2\" group=\"All\" appliesto=\"process 1\"/>"
            << "0 All /a/b.c:2 f= c= off pending []";
    }

    void aSessionElementIsReadAsWritten()
    {
        QFETCH(QString, element);
        QFETCH(QString, expected);
        // Four processes are needed because a row names "process 3", the highest rank of such a
        // session.
        BreakpointSession s(4);
        QVERIFY(s.model.load(sessionElement(element), false));
        QCOMPARE(describeAll(s.model), QStringList{expected});
        QVERIFY(!s.model.breakpoints().first()->isQuiet());
    }

    void anAutomaticSessionRestoresQuietBreakpoints()
    {
        BreakpointSession s(2);
        QVERIFY(s.model.load(sessionElement(QStringLiteral("<breakpoint fullpath=\"/a.c\" line=\"4\" appliesto=\"All\"/>")), true));
        QCOMPARE(s.model.breakpoints().size(), 1);
        QVERIFY(s.model.breakpoints().first()->isQuiet());
        QCOMPARE(s.model.loadedBreakpointCount(), 1);
        // Clearing has to reset the count of loaded breakpoints along with the list.
        s.model.clear(true, true, 0);
        QCOMPARE(s.model.loadedBreakpointCount(), 0);
    }
};

CORVETH_TEST_MAIN(TestBreakpointModel)
#include "tst_breakpointmodel.moc"
