/*
 * Bytes from the pseudo-terminal reach the view through pushBytes, which queues them in m_input
 * and signals readyRead; the view's reads are served by readData, and what it writes leaves
 * through writeData. A TerminalProcess registers with its terminal when constructed and takes
 * itself off when destroyed. Its start announces the command line first, then fetches the path
 * that setupChildProcess needs in the child. Before openManager there is no pseudo-terminal, and
 * that path is empty.
 */
#include "libs/util-gui/terminal.h"

#include "libs/util-gui/pseudoterminal.h"

#include <QRegularExpression>

Terminal::Terminal(QObject *parent) : QIODevice(parent), m_input(4096) {}

Terminal::~Terminal() = default;

bool Terminal::openManager()
{
    // A second call keeps the pseudo-terminal already held. One that fails to open is never
    // stored, so m_pseudoTerminal is either null or was opened.
    if (!m_pseudoTerminal) {
        auto pseudoTerminal = std::make_unique<PseudoTerminal>();
        if (pseudoTerminal->open()) {
            // The size may have been set earlier, when setWindowSize could only store it.
            pseudoTerminal->setWindowSize(m_columns, m_rows);
            connect(pseudoTerminal.get(), &PseudoTerminal::bytesRead, this, &Terminal::pushBytes);
            m_pseudoTerminal = std::move(pseudoTerminal);
        } else {
            qWarning("%s", qPrintable(pseudoTerminal->errorString()));
        }
    }
    return open(QIODevice::ReadWrite);
}

QByteArray Terminal::prepareControllingTerminal()
{
    if (!m_pseudoTerminal)
        return QByteArray();
    m_pseudoTerminal->discardInput();
    return m_pseudoTerminal->subsidiaryName();
}

bool Terminal::atEnd() const
{
    return m_input.isEmpty() && QIODevice::atEnd();
}

qint64 Terminal::bytesAvailable() const
{
    // QIODevice has a read buffer of its own, so bytes it has already taken out of m_input still
    // count as unread.
    return m_input.size() + QIODevice::bytesAvailable();
}

void Terminal::setWindowSize(int columns, int rows)
{
    m_columns = columns;
    m_rows = rows;
    if (m_pseudoTerminal)
        m_pseudoTerminal->setWindowSize(columns, rows);
    emit windowSizeChanged(columns, rows);
}

void Terminal::pushBytes(const QByteArray &bytes)
{
    m_input.append(bytes);
    emit readyRead();
}

qint64 Terminal::readData(char *data, qint64 maxSize)
{
    if (m_input.isEmpty())
        return 0;
    return m_input.read(data, int(qMin<qint64>(maxSize, m_input.size())));
}

bool Terminal::hasRunningProcess() const
{
    return m_process && m_process->state() != QProcess::NotRunning && m_process->isWritable();
}

qint64 Terminal::writeData(const char *data, qint64 size)
{
    if (!hasRunningProcess())
        return 0;
    // Typed answers go where the process reads its questions: its terminal.
    // Its standard input may carry a connection's messages (the SSH client
    // relays it to the far side), so a password typed here must not go
    // there as well.
    if (m_pseudoTerminal) {
        m_pseudoTerminal->write(data, size);
        return size;
    }
    return m_process->write(data, size);
}

TerminalProcess::TerminalProcess(Terminal *terminal, QObject *parent) : QProcess(parent), m_terminal(terminal)
{
    if (m_terminal)
        m_terminal->setProcess(this);
    // QOverload picks the signal with two arguments, because Qt 5 has a second finished with the
    // exit code alone.
    connect(this, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &TerminalProcess::processFinished);
}

TerminalProcess::~TerminalProcess()
{
    if (m_terminal)
        m_terminal->setProcess(nullptr);
}

QString TerminalProcess::commandLineText(const QString &program, const QStringList &arguments)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    QStringList words;
    for (const QString &word : QStringList(program) + arguments) {
        // The empty word does not match, so it is announced as ''. A quote inside a word closes
        // the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
        if (plain.match(word).hasMatch())
            words << word;
        else
            words << QLatin1Char('\'') + QString(word).replace(QLatin1String("'"), QLatin1String("'\\''"))
                    + QLatin1Char('\'');
    }
    return words.join(QLatin1Char(' '));
}

void TerminalProcess::start(const QString &program, const QStringList &arguments, OpenMode mode)
{
    if (m_terminal) {
        m_terminal->emitProcessStarted(commandLineText(program, arguments));
        // Stored before QProcess::start, because setupChildProcess runs in the child before the
        // program is loaded and finds only what was prepared by then.
        m_controllingTerminal = m_terminal->prepareControllingTerminal();
    }
    QProcess::start(program, arguments, mode);
}

void TerminalProcess::setupChildProcess()
{
    PseudoTerminal::takeAsControllingTerminal(m_controllingTerminal.constData());
}

void TerminalProcess::startScript(const QString &script, const QStringList &arguments, OpenMode mode)
{
    start(script, arguments, mode);
}

void TerminalProcess::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (m_terminal)
        m_terminal->emitProcessFinished(exitCode, exitStatus);
}

#include "moc_terminal.cpp"
