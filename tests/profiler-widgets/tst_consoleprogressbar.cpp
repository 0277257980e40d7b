// The progress echo of unattended exports, read from a pipe that stands in
// for the process's standard output while the bar writes.

#include "common/tasks/progressobject.h"
#include "profiler/gui/widgets/consoleprogressbar.h"
#include "testmain.h"

#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard output goes to a pipe while the object lives. Read what arrived
// without flushing anything here: the bar flushes each write itself.
class StandardOutputPipe
{
public:
    // Flushing comes first, because text still buffered from before would otherwise land in the
    // pipe and be taken for the bar's output. If no pipe can be made, both descriptors stay at -1
    // and isValid() reports it.
    StandardOutputPipe()
    {
        std::fflush(stdout);
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        // Reading must not block: standard output keeps the write end open, so an empty pipe would
        // make read() wait instead of reporting the end.
        m_read = fds[0];
        ::fcntl(m_read, F_SETFL, O_NONBLOCK);
        // Kept so that restore() can put the real standard output back.
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
    }
    ~StandardOutputPipe()
    {
        restore();
        if (m_read >= 0)
            ::close(m_read);
    }
    bool isValid() const { return m_read >= 0 && m_saved >= 0; }

    // Returns what arrived since the last call. The loop ends when read() reports an empty pipe
    // with -1, so no output gives an empty array.
    QByteArray take()
    {
        QByteArray bytes;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_read, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, int(n));
        return bytes;
    }

    // Flushes while standard output is still the pipe, so leftover text doesn't reach the
    // terminal.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        // Makes a second call do nothing.
        m_saved = -1;
    }

private:
    int m_read = -1;
    int m_saved = -1;
};

// Blanks 50 columns and returns to the line's start.
const QByteArray Clear = "\r" + QByteArray(50, ' ') + "\r";

} // namespace

class ConsoleProgressBarTest : public QObject
{
    Q_OBJECT

private slots:
    void echoesTheSteps()
    {
        ProgressObject progress(QStringLiteral("Collecting samples"), QStringLiteral("Please wait"));
        ConsoleProgressBar bar(true);
        bar.watch(&progress);
        QList<QByteArray> writes;
        {
            // Scoped so that standard output is back before QCOMPARE reports anything.
            StandardOutputPipe out;
            QVERIFY(out.isValid());
            const QString longText(60, QLatin1Char('x'));
            emit progress.statusTextChanged(QStringLiteral("early"));
            writes << out.take();
            emit progress.running();
            writes << out.take();
            // A repeated start must add nothing, hence the empty entry.
            emit progress.running();
            writes << out.take();
            emit progress.statusTextChanged(longText);
            writes << out.take();
            emit progress.statusTextChanged(QStringLiteral("short"));
            writes << out.take();
            emit progress.finished();
            emit progress.finished();
            writes << out.take();
        }
        const QList<QByteArray> expected{
            Clear + "early",
            "Collecting samples...\n",
            "",
            Clear + QByteArray(60, 'x'),
            Clear + "short",
            Clear + "...done\n" + Clear + "...done\n",
        };
        QCOMPARE(writes, expected);
    }

    void disabledWritesNothing()
    {
        ProgressObject progress(QStringLiteral("Loading"), QString());
        ConsoleProgressBar bar(false);
        bar.watch(&progress);
        QByteArray written;
        {
            StandardOutputPipe out;
            QVERIFY(out.isValid());
            progress.receiveRunning();
            progress.receiveProgressUpdated(50, QStringLiteral("half"));
            progress.receiveFinished();
            // Pushes out any text the bar left in the buffer; without this an unwanted write could
            // go unnoticed.
            std::fflush(stdout);
            written = out.take();
        }
        QCOMPARE(written, QByteArray());
    }
};

CORVETH_TEST_MAIN(ConsoleProgressBarTest)
#include "tst_consoleprogressbar.moc"
