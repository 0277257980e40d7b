/*
 * Gives tests scoped changes to process-wide state, bounded waits, file and fixture access, and a
 * scan of the source tree. The scoped classes change the message handler, HOME or the current
 * directory in their constructors and put the earlier value back in their destructors, so nested
 * objects must end in reverse order. Both waits run the event loop and take their limit from
 * scaledTimeout. The list from programSourceFiles can go straight to mentionsInSources, which
 * applies the caller's scan to each file it can read.
 */
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextDocument>
#include <QThread>

namespace TestSupport {

namespace {
// A Qt message handler is a plain function without a user pointer, so record finds its object
// here; null while no recorder lives.
WarningRecorder *s_recorder = nullptr;
}

WarningRecorder::WarningRecorder()
{
    Q_ASSERT(!s_recorder);
    s_recorder = this;
    m_previous = qInstallMessageHandler(&WarningRecorder::record);
}

WarningRecorder::~WarningRecorder()
{
    // The earlier handler returns before the pointer is cleared, so messages logged after this
    // line no longer look for the recorder.
    qInstallMessageHandler(m_previous);
    s_recorder = nullptr;
}

QStringList WarningRecorder::messages() const
{
    // Messages can come from other threads, so the list is copied under the lock that record takes
    // to append.
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

void WarningRecorder::record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    WarningRecorder *recorder = s_recorder;
    if (!recorder)
        return;
    // Other message types are not kept but still reach the earlier handler below. The lock ends
    // with this block, so that handler runs without it.
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QMutexLocker lock(&recorder->m_mutex);
        recorder->m_messages << text;
    }
    if (recorder->m_previous)
        recorder->m_previous(type, context, text);
}

TemporaryHome::TemporaryHome()
{
    // An unset HOME and an empty one both read as an empty array; the flag tells the destructor
    // which of the two to bring back.
    m_hadHome = qEnvironmentVariableIsSet("HOME");
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", m_dir.path().toLocal8Bit());
}

TemporaryHome::~TemporaryHome()
{
    if (m_hadHome)
        qputenv("HOME", m_oldHome);
    else
        qunsetenv("HOME");
}

TemporaryWorkingDirectory::TemporaryWorkingDirectory()
    : m_previous(QDir::currentPath())
{
    // Stays false when the directory was not made or could not be entered; the destructor then
    // leaves the current directory alone.
    m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory()
{
    if (m_entered)
        QDir::setCurrent(m_previous);
}

// The factor is read once, at the first call, so later changes to the variable have no effect. An
// unset or non-numeric value reads as 0 and counts as 1. With a factor of 3, 60000 becomes 180000,
// while -1 stays -1, which QDeadlineTimer takes as no limit.
int scaledTimeout(int timeoutMs)
{
    // Checked builds (sanitizers) run the suite with a factor for every
    // limit; the build's test environment sets it.
    static const int scale = qMax(1, qEnvironmentVariableIntValue("CORVETH_TEST_TIMEOUT_SCALE"));
    return timeoutMs < 0 ? timeoutMs : timeoutMs * scale;
}

bool waitForSignals(QSignalSpy &spy, int count, int timeoutMs)
{
    QDeadlineTimer deadline(scaledTimeout(timeoutMs));
    while (spy.count() < count) {
        if (deadline.hasExpired())
            return false;
        // One wait ends at the next emission or after its slice, so the loop counts again each
        // time. A slice is at most 100 ms and never beyond the deadline: with 40 ms left it is 40.
        // Without a limit the remaining time is -1, which the lower bound turns into slices of 1
        // ms.
        spy.wait(int(qMax<qint64>(1, qMin<qint64>(100, deadline.remainingTime()))));
    }
    return true;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(scaledTimeout(timeoutMs));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as no event is pending, so without this pause the loop
        // would keep a processor busy.
        QThread::msleep(1);
    }
    return true;
}

QString stageDirectory()
{
    // Empty when the variable is not set.
    const QString fromEnv = qEnvironmentVariable("CORVETH_STAGE_DIR");
    return fromEnv;
}

QString peerProgram(const QString &name)
{
    return QStringLiteral(CORVETH_PEERS_DIR) + QLatin1Char('/') + name;
}

QString displayNotRunning()
{
    // Tries 64999 down to 60001. A lock file without a socket also rules a number out. Nothing is
    // reserved; if all are taken the result is empty.
    for (int number = 64999; number > 60000; --number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
    return QString();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray fileContentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString fixtureText(const QString &relative)
{
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        // Goes through the message handler, so a living WarningRecorder keeps it too.
        qWarning("missing fixture %s", qPrintable(relative));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

void unsetSwitch(const QByteArray &suffix)
{
    for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
        qunsetenv((QByteArray(prefix) + suffix).constData());
}

void endProcess(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString fixturePath(const QString &relative)
{
    return QStringLiteral(CORVETH_FIXTURES_DIR) + QLatin1Char('/') + relative;
}

namespace {

void collectProgramSources(const QString &folder, bool top, QStringList &files)
{
    const QDir dir(folder);
    // A folder with a CMake cache is a build tree and is left out whole, even when it is the root
    // itself.
    if (dir.exists(QStringLiteral("CMakeCache.txt")))
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // The flag is true for the root alone, so a folder named "tests" further down is still
            // searched.
            if (!(top && entry.fileName() == QLatin1String("tests")))
                collectProgramSources(entry.filePath(), false, files);
        } else if (QStringList({QStringLiteral("cpp"), QStringLiteral("h"), QStringLiteral("ui")})
                       .contains(entry.suffix())) {
            files.append(entry.filePath());
        }
    }
}

} // namespace

QStringList programSourceFiles(const QString &root)
{
    QStringList files;
    collectProgramSources(root, true, files);
    return files;
}

QMap<QString, QStringList>
mentionsInSources(const QString &root, const QStringList &files,
                  const std::function<QVector<SourceMention>(const QString &text, const QString &fileName)> &scan,
                  QStringList *unreadable)
{
    QMap<QString, QStringList> places;
    const QDir rootDir(root);
    for (const QString &fileName : files) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            unreadable->append(fileName);
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (const SourceMention &mention : scan(text, fileName))
            places[mention.name].append(rootDir.relativeFilePath(fileName) + QLatin1Char(':')
                                        + QString::number(mention.line));
    }
    return places;
}

QString findProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

bool isCiRun()
{
    return qgetenv("CI") == "true";
}

QString shownText(const QString &text, Qt::TextFormat format)
{
    // "a < b" in automatic format comes back unchanged, whereas "<b>Hi</b>" goes through the
    // document and comes back as "Hi".
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace TestSupport
