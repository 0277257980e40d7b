// The limiter that keeps repeated warnings cheap: a burst per window, the
// rest counted for the next event let through.

#include "common/ratelimiter.h"
#include "testmain.h"

#include <QTest>

class TestRateLimiter : public QObject
{
    Q_OBJECT

private slots:
    void burstThenHeldBack();
};

void TestRateLimiter::burstThenHeldBack()
{
    RateLimiter limiter(3, 1000);
    // A flood at one moment: the burst passes, the rest are counted.
    int allowed = 0;
    for (int i = 0; i < 100; ++i)
        allowed += limiter.allow(5000) ? 1 : 0;
    QCOMPARE(allowed, 3);
    // Still inside the window that began at the first event.
    QVERIFY(!limiter.allow(5999));

    // The next window lets a burst through again, and the first event of it
    // learns how many were held back; the count starts again.
    QVERIFY(limiter.allow(6000));
    QCOMPARE(limiter.takeHeldBack(), 98);
    QCOMPARE(limiter.takeHeldBack(), 0);
    QVERIFY(limiter.allow(6001));
    QVERIFY(limiter.allow(6002));
    QVERIFY(!limiter.allow(6003));

    // A clock that goes back opens a window rather than locking it.
    QVERIFY(limiter.allow(10));
}

CORVETH_TEST_GUILESS_MAIN(TestRateLimiter)
#include "tst_ratelimiter.moc"
