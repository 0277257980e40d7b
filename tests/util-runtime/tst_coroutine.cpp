/*
 * Checks the coroutine classes by letting coroutines write to a log and comparing the order of its
 * entries. cont() runs a coroutine until it yields or ends and returns true as long as it can be
 * resumed; yield() goes back to whoever called cont(). CoroutineCont turns a signal into such a
 * resume, and the wait condition and the mutex resume waiting coroutines themselves. Connections
 * and guards live on the coroutine's own stack, so several tests look at what happens when that
 * stack is unwound early.
 */
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "libs/util/coroutine.h"
#include "testmain.h"
#include "testsupport.h"

namespace {

class Emitter : public QObject
{
    Q_OBJECT
public:
    // receivers() is protected in QObject; this opens it to the tests so that they can see when a
    // connection has gone.
    int connections(const char *signal) const { return receivers(signal); }
signals:
    void first();
    void second();
    void done(int value);
};

// Logs its own destruction: shows whether a coroutine's stack was unwound.
struct StackGuard
{
    QStringList *log;
    QString name;
    ~StackGuard() { log->append(name); }
};

// A coroutine written as a subclass. It yields as often as it was told to, so it needs one more
// cont() than it has yields to reach its end.
class Scripted : public Coroutine
{
public:
    Scripted(QStringList *log, int yields) : m_log(log), m_yields(yields) {}
    void takeArgument(const QString &text) { m_log->append(text); }

protected:
    void run() override
    {
        for (int i = 0; i < m_yields; ++i) {
            m_log->append(QStringLiteral("step %1").arg(i));
            Coroutine::yield();
        }
        m_log->append(QStringLiteral("end"));
    }

private:
    QStringList *m_log;
    int m_yields;
};

// A plain function cannot capture a log, so it finds it through this pointer, which buildForms()
// sets before the call and clears afterwards.
QStringList *gLog = nullptr;
void plainFunction()
{
    gLog->append(QStringLiteral("plain"));
}

} // namespace

class TestCoroutine : public QObject
{
    Q_OBJECT

private slots:
    void rootCoroutinePerThread();
    void finishesWithoutYielding();
    void yieldsTwice();
    void nestedResume();
    void stackInfo();
    void buildForms();
    void waitForSignalsInOrder();
    void yieldUntilFirstOfTwo();
    void signalNeverArrivesAndCoroutineIsDeleted();
    void wakeAllInOrder();
    void mutexHandsOver();
    void misuseIsRefused();
};

void TestCoroutine::rootCoroutinePerThread()
{
    Coroutine *mainRoot = Coroutine::currentCoroutine();
    QVERIFY(mainRoot);
    QVERIFY(mainRoot->isRootCoroutine());
    QCOMPARE(mainRoot->status(), Coroutine::Running);
    // Asking again must give the same object, not a new root.
    QCOMPARE(Coroutine::currentCoroutine(), mainRoot);

    Coroutine *otherRoot = nullptr;
    bool same = false, isRoot = false;
    // The lambda runs on the new thread and writes to locals of this one. They are read only after
    // wait() has returned, so the two threads do not touch them at the same time.
    QThread *thread = QThread::create([&] {
        otherRoot = Coroutine::currentCoroutine();
        same = Coroutine::currentCoroutine() == otherRoot;
        isRoot = otherRoot->isRootCoroutine();
        // A coroutine runs on this thread as well.
        QStringList log;
        Scripted c(&log, 1);
        c.cont();
        c.cont();
        same = same && log == QStringList{"step 0", "end"};
    });
    thread->start();
    QVERIFY(thread->wait(10000));
    delete thread;
    // Only the address is compared here; the thread whose root it was has ended.
    QVERIFY(otherRoot && otherRoot != mainRoot);
    QVERIFY(same);
    QVERIFY(isRoot);
}

void TestCoroutine::finishesWithoutYielding()
{
    QStringList log;
    // QPointer turns null when the object is deleted, which makes the automatic deletion visible.
    QPointer<Scripted> c = new Scripted(&log, 0);
    QCOMPARE(c->status(), Coroutine::NotStarted);
    c->setAutoDelete(true);
    // With no yields the first cont() runs to the end and returns false, and the object is gone by
    // the time it returns.
    QVERIFY(!c->cont());
    QVERIFY(c.isNull());
    QCOMPARE(log, QStringList{"end"});
}

void TestCoroutine::yieldsTwice()
{
    QStringList log;
    Scripted c(&log, 2);
    QVERIFY(c.cont());
    QCOMPARE(c.status(), Coroutine::Yielded);
    // After a yield the caller is current again, in this case the root.
    QCOMPARE(Coroutine::currentCoroutine()->isRootCoroutine(), true);
    QVERIFY(c.cont());
    // Two yields need three calls: the first two return true, and the third writes the end entry
    // and returns false.
    QVERIFY(!c.cont());
    QCOMPARE(c.status(), Coroutine::Finished);
    QCOMPARE(log, (QStringList{"step 0", "step 1", "end"}));
}

void TestCoroutine::nestedResume()
{
    QStringList log;
    Coroutine *inner = Coroutine::build([&log] {
        log << "inner 1";
        Coroutine::yield();
        log << "inner 2";
    });
    Coroutine *outer = Coroutine::build([&log, inner] {
        log << "outer 1";
        QVERIFY(inner->cont()); // the inner yield comes back here
        log << "outer 2";
        Coroutine::yield();
        // The second resume of inner comes from outer after the root has run in between. Inner now
        // ends, so cont() returns false and outer goes on.
        QVERIFY(!inner->cont());
        log << "outer 3";
    });
    QVERIFY(outer->cont());
    log << "root";
    QVERIFY(!outer->cont());
    QCOMPARE(log, (QStringList{"outer 1", "inner 1", "outer 2", "root", "inner 2", "outer 3"}));
    // Neither has automatic deletion set, so the test owns both.
    delete inner;
    delete outer;
}

void TestCoroutine::stackInfo()
{
    void *stackPointerInside = nullptr;
    Coroutine *c = Coroutine::build([&stackPointerInside] {
        int local = 0;
        // The address of a local lies on the stack in use, so it must fall between the base and
        // top reported for the coroutine.
        stackPointerInside = &local;
        Coroutine::yield();
    });
    // Both start as non-null values, so the null results below must have been written by
    // stackInfo().
    void *base = reinterpret_cast<void *>(1);
    void *sp = reinterpret_cast<void *>(1);
    c->stackInfo(&base, nullptr, nullptr, &sp);
    QVERIFY(!base);
    QVERIFY(!sp); // never ran
    QVERIFY(c->cont());

    quint64 size = 0;
    void *top = nullptr;
    c->stackInfo(&base, &size, &top, &sp);
    // 0x100000 is 1 MiB, the stack size used when none was chosen.
    QCOMPARE(size, quint64(0x100000));
    QCOMPARE(static_cast<char *>(top) - static_cast<char *>(base), qptrdiff(size));
    QVERIFY(stackPointerInside > base && stackPointerInside < top);
    // While the coroutine is suspended, the saved stack pointer lies within its stack.
    QVERIFY(sp > base && sp < top);

    // Only the fields asked for are filled.
    quint64 onlySize = 0;
    c->stackInfo(nullptr, &onlySize, nullptr, nullptr);
    QCOMPARE(onlySize, size);
    // The coroutine yielded once, so this call takes it to its end.
    QVERIFY(!c->cont());
    delete c;

    // A stack of a chosen size made before the first run is kept.
    QStringList log;
    Scripted small(&log, 0);
    // Has to come before the first cont(), which would otherwise run on a stack of the default
    // size.
    small.createStack(64 * 1024);
    small.stackInfo(nullptr, &size, nullptr, nullptr);
    QCOMPARE(size, quint64(64 * 1024));
    QVERIFY(!small.cont());
    QCOMPARE(log, QStringList{"end"});
}

void TestCoroutine::buildForms()
{
    QStringList log;
    gLog = &log;
    Coroutine *plain = Coroutine::build(&plainFunction);
    QVERIFY(!plain->cont());
    delete plain;

    auto join = [&log](const QString &a, int b) { log << QStringLiteral("%1=%2").arg(a).arg(b); };
    // The arguments after the function are stored with the coroutine and handed to it at the first
    // cont().
    Coroutine *two = Coroutine::build(join, QStringLiteral("x"), 7);
    QVERIFY(!two->cont());
    delete two;

    // Serves only as the object whose method is called; its own run() is not started, so it adds
    // no end entry to the log.
    Scripted target(&log, 0);
    QString argument = QStringLiteral("copied at build time");
    Coroutine *member = Coroutine::build(&target, &Scripted::takeArgument, argument);
    // Changing the variable between build() and cont() shows that the coroutine has its own copy.
    argument = QStringLiteral("changed");
    member->setAutoDelete(true);
    QVERIFY(!member->cont());
    QCOMPARE(log, (QStringList{"plain", "x=7", "copied at build time"}));
    gLog = nullptr;
}

// Each coroutine waits for its own signal through a queued CoroutineCont;
// they resume in the order the signals fire, from the event loop.
void TestCoroutine::waitForSignalsInOrder()
{
    QStringList log;
    Emitter a, b, c;
    auto waiter = [&log](Emitter *emitter, const QString &name) {
        return Coroutine::build([&log, emitter, name] {
            // Lives on the coroutine's stack, so it and its connection last until the lambda is
            // left.
            CoroutineCont resume(Coroutine::currentCoroutine());
            QObject::connect(emitter, SIGNAL(done(int)), &resume, SLOT(cont()), Qt::QueuedConnection);
            // The connection is made before the yield; a signal emitted earlier would find nothing
            // to resume.
            log << name + " waits";
            Coroutine::yield();
            log << name + " resumed";
        });
    };
    const QList<QPointer<Coroutine>> coroutines{QPointer<Coroutine>(waiter(&a, "a")), QPointer<Coroutine>(waiter(&b, "b")),
                                                QPointer<Coroutine>(waiter(&c, "c"))};
    for (const QPointer<Coroutine> &co : coroutines) {
        co->setAutoDelete(true);
        // Runs each coroutine up to its yield, which accounts for the first three log entries.
        QVERIFY(co->cont());
    }
    // The order of emission, b, c, a, differs from the order of creation, so the log tells which
    // of them decides.
    emit b.done(1);
    emit c.done(2);
    QCOMPARE(log.size(), 3); // queued: nothing resumed inside the emission
    emit a.done(3);
    QVERIFY(TestSupport::waitUntil([&] { return log.size() == 6; }));
    QCOMPARE(log.mid(3), (QStringList{"b resumed", "c resumed", "a resumed"}));
    // Waited for separately, because the last log entry is written before that coroutine has ended
    // and been deleted.
    QVERIFY(TestSupport::waitUntil([&] {
        return std::all_of(coroutines.begin(), coroutines.end(), [](const QPointer<Coroutine> &p) { return p.isNull(); });
    }));
}

void TestCoroutine::yieldUntilFirstOfTwo()
{
    QStringList log;
    Emitter one, two;
    Coroutine *c = Coroutine::build([&] {
        // Connects to both signals and yields. Whichever comes first resumes the coroutine, and
        // both connections are dropped before it goes on.
        CoroutineCont::yieldUntil(&one, SIGNAL(first()), &two, SIGNAL(second()));
        log << "woken";
        CoroutineCont::yieldUntil(&one, SIGNAL(first()), SIGNAL(second()));
        log << "woken again";
        // A plain yield has no connection behind it, so only cont() can end it.
        Coroutine::yield();
        log << "not by a signal";
    });
    QVERIFY(c->cont());
    emit two.second(); // resumes inside the emission
    QCOMPARE(log, QStringList{"woken"});
    QCOMPARE(two.connections(SIGNAL(second())), 0); // gone before it can fire again
    // This connection belongs to the second yieldUntil(), which the coroutine has already reached
    // inside the emission.
    QCOMPARE(one.connections(SIGNAL(first())), 1);
    emit two.second();
    QCOMPARE(log.size(), 1);
    emit one.second();
    QCOMPARE(log, (QStringList{"woken", "woken again"}));
    emit one.first(); // disconnected: no resume
    QCOMPARE(log.size(), 2);
    QCOMPARE(c->status(), Coroutine::Yielded);
    QVERIFY(!c->cont());
    delete c;
}

// A coroutine waiting for a signal that never comes is deleted: its stack
// is unwound, the connection goes with the CoroutineCont on it, and a late
// signal reaches nothing.
void TestCoroutine::signalNeverArrivesAndCoroutineIsDeleted()
{
    QStringList log;
    Emitter emitter;
    Coroutine *c = Coroutine::build([&] {
        // Lies on the coroutine's stack, so its entry appears in the log only if deleting the
        // suspended coroutine runs the destructors there.
        StackGuard guard{&log, QStringLiteral("unwound")};
        CoroutineCont::yieldUntil(&emitter, SIGNAL(first()));
        log << "resumed";
    });
    QVERIFY(c->cont());
    QCOMPARE(emitter.connections(SIGNAL(first())), 1);
    // The coroutine is still suspended in yieldUntil(), so resumed must not be logged.
    delete c;
    QCOMPARE(log, QStringList{"unwound"});
    QCOMPARE(emitter.connections(SIGNAL(first())), 0);
    emit emitter.first();
    QCOMPARE(log, QStringList{"unwound"});
    QVERIFY(Coroutine::currentCoroutine()->isRootCoroutine());

    // A queued resume already posted for a deleted coroutine is dropped too.
    Coroutine *queued = Coroutine::build([&] {
        CoroutineCont resume(Coroutine::currentCoroutine());
        QObject::connect(&emitter, SIGNAL(second()), &resume, SLOT(cont()), Qt::QueuedConnection);
        Coroutine::yield();
        log << "queued resumed";
    });
    QVERIFY(queued->cont());
    // Posts the call to cont() without running it. Deleting the coroutine destroys resume, and Qt
    // discards events posted to a destroyed object.
    emit emitter.second();
    delete queued;
    QCoreApplication::processEvents();
    QCOMPARE(log, QStringList{"unwound"});

    // A waiter deleted while in a wait condition is skipped.
    CoroutineWaitCondition condition;
    Coroutine *waiter = Coroutine::build([&] { condition.wait(); log << "waiter"; });
    QVERIFY(waiter->cont());
    delete waiter;
    // Deleting the waiter must also take it off the list of the condition, or wakeAll() would
    // resume a coroutine that no longer exists.
    QVERIFY(!condition.hasWaiters());
    condition.wakeAll();
    QCOMPARE(log, QStringList{"unwound"});
}

void TestCoroutine::wakeAllInOrder()
{
    QStringList log;
    CoroutineWaitCondition condition;
    QList<Coroutine *> all;
    for (const QString name : {"1", "2", "3"}) {
        all << Coroutine::build([&log, &condition, name] {
            condition.wait();
            log << name;
            // The second coroutine waits again while wakeAll() is still at work. Only those
            // waiting when wakeAll() began are resumed, otherwise it would log again too early.
            if (name == "2") {
                condition.wait(); // not resumed by the same wakeAll
                log << "2 again";
            }
        });
        QVERIFY(all.last()->cont());
    }
    QVERIFY(condition.hasWaiters());
    // Resumes the waiters directly in the order they began to wait, so the log is complete when
    // the call returns.
    condition.wakeAll();
    QCOMPARE(log, (QStringList{"1", "2", "3"}));
    QVERIFY(condition.hasWaiters());
    // Reaches the second coroutine in its second wait and lets it end.
    condition.wakeOne();
    QCOMPARE(log.last(), QStringLiteral("2 again"));
    QVERIFY(!condition.hasWaiters());
    condition.wakeOne(); // nothing to wake
    // None of them is suspended any more, so nothing is left to unwind.
    qDeleteAll(all);
}

void TestCoroutine::mutexHandsOver()
{
    QStringList log;
    CoroutineMutex mutex;
    Coroutine *holder = Coroutine::build([&] {
        mutex.lock();
        log << "holder locked";
        Coroutine::yield();
        mutex.unlock();
        log << "holder unlocked";
    });
    Coroutine *waiter = Coroutine::build([&] {
        mutex.lock();
        log << "waiter locked";
        Coroutine::yield();
        // remoteUnlock() returns the coroutine that held the mutex and leaves it without a holder.
        log << (mutex.remoteUnlock() == Coroutine::currentCoroutine() ? "waiter was holder" : "wrong holder");
    });
    QVERIFY(holder->cont());
    QCOMPARE(mutex.holder(), holder);
    // The mutex is taken, so lock() yields. cont() returns true although the waiter has not logged
    // anything.
    QVERIFY(waiter->cont()); // blocks in lock()
    QCOMPARE(log, QStringList{"holder locked"});
    // The mutex passes straight to the waiter, which logs and yields. Only then does the holder
    // get to its last entry, so waiter locked stands before holder unlocked.
    QVERIFY(!holder->cont()); // unlock runs the waiter before it returns
    QCOMPARE(log, (QStringList{"holder locked", "waiter locked", "holder unlocked"}));
    QCOMPARE(mutex.holder(), waiter);
    // Resumes the waiter after its yield, where it gives up the mutex and ends.
    QVERIFY(!waiter->cont());
    QCOMPARE(log.last(), QStringLiteral("waiter was holder"));
    QVERIFY(!mutex.holder());
    delete holder;
    delete waiter;
}

void TestCoroutine::misuseIsRefused()
{
    // Each expected message is announced before the call that writes it; one that does not come
    // makes the test fail.
    QTest::ignoreMessage(QtCriticalMsg, "Coroutine::setStack is not supported on Windows.");
    Coroutine c;
    char stack[128];
    c.setStack(stack, sizeof stack);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Coroutine::yield: "));
    Coroutine::yield(); // on the root: refused, returns at once

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Coroutine::cont: "));
    // The root is the one running, so it cannot be resumed.
    QVERIFY(!Coroutine::currentCoroutine()->cont());

    // The refused setStack() leaves the coroutine usable: it runs, does nothing and ends at once.
    QVERIFY(!c.cont()); // empty body
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Coroutine::cont: "));
    // A coroutine that has ended is not started again; the call warns and returns false.
    QVERIFY(!c.cont()); // finished
}

CORVETH_TEST_GUILESS_MAIN(TestCoroutine)
#include "tst_coroutine.moc"
