#include "gui/logbookevent.h"

#include <QMessageBox>
#include <QStringList>
#include <QTextDocument>

namespace {

const QStringList &kindNames()
{
    static const QStringList names = {
        QStringLiteral("undefined"),
        QStringLiteral("progress-play"),
        QStringLiteral("progress-step-into"),
        QStringLiteral("progress-step-instruction"),
        QStringLiteral("progress-step-over"),
        QStringLiteral("progress-step-out"),
        QStringLiteral("progress-run-to-line"),
        QStringLiteral("pause"),
        QStringLiteral("snapshot"),
        QStringLiteral("stop"),
        QStringLiteral("group"),
        QStringLiteral("select"),
        QStringLiteral("focus"),
        QStringLiteral("user-action-change-stack-frame"),
        QStringLiteral("user-action-add-breakpoint"),
        QStringLiteral("user-action-remove-breakpoint"),
        QStringLiteral("user-action-add-tracepoint"),
        QStringLiteral("user-action-edit-tracepoint"),
        QStringLiteral("user-action-remove-tracepoint"),
        QStringLiteral("user-action-add-watchpoint"),
        QStringLiteral("user-action-edit-watchpoint"),
        QStringLiteral("user-action-remove-watchpoint"),
        QStringLiteral("user-action-evaluation"),
        QStringLiteral("info"),
        QStringLiteral("msg-box-no-icon"),
        QStringLiteral("msg-box-question"),
        QStringLiteral("msg-box-info"),
        QStringLiteral("msg-box-warning"),
        QStringLiteral("msg-box-critical"),
        QStringLiteral("user-annotation"),
    };
    return names;
}

int kindOfIcon(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Question:
        return LogMessage::MsgBoxQuestion;
    case QMessageBox::Information:
        return LogMessage::MsgBoxInfo;
    case QMessageBox::Warning:
        return LogMessage::MsgBoxWarning;
    case QMessageBox::Critical:
        return LogMessage::MsgBoxCritical;
    default:
        return LogMessage::MsgBoxNoIcon;
    }
}

} // namespace

LogbookEvent::LogbookEvent() : m_time(QDateTime::currentDateTime()) {}

LogbookEvent::~LogbookEvent() = default;

LogMessage::LogMessage(int kind, const QString &text, const QString &details)
    : m_kind(kind), m_text(text), m_details(details)
{
    if (kind >= MsgBoxQuestion && kind <= MsgBoxCritical) {
        static const QMessageBox::Icon icons[] = {QMessageBox::Question, QMessageBox::Information,
                                                  QMessageBox::Warning, QMessageBox::Critical};
        m_pixmap = QMessageBox::standardIcon(icons[kind - MsgBoxQuestion]);
    } else if (kind == Info) {
        m_pixmap = QMessageBox::standardIcon(QMessageBox::Information);
    }
}

LogMessage::LogMessage(const QMessageBox *box)
    : m_kind(kindOfIcon(box->icon())), m_details(box->detailedText()), m_pixmap(box->iconPixmap())
{
    const QString text = box->text();
    const bool rich = box->textFormat() == Qt::RichText
        || (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setHtml(text);
        m_text = document.toPlainText();
    } else {
        m_text = text;
    }
}

LogbookEvent *LogMessage::clone() const
{
    return new LogMessage(*this);
}

QString LogMessage::kindName(int kind)
{
    return kindNames().value(kind);
}

int LogMessage::kindFromName(const QString &name)
{
    return kindNames().indexOf(name);
}

// --- Stops -----------------------------------------------------------------------------------

LogStop::LogStop(const QString &rawText, const ProcessSet &processes) : m_rawText(rawText)
{
    setRanks(processes);
}

LogbookEvent *LogStop::clone() const
{
    return new LogStop(*this);
}

QString LogStop::text() const
{
    // The ranks themselves head the stop's box and its logbook row.
    const QString what = ranks().size() == 1 ? QStringLiteral("Process") : QStringLiteral("Processes");
    QString result = m_rawText;
    return result.replace(QLatin1String("<what>"), what);
}

QString LogStop::key() const
{
    return QString::number(m_kind) + QLatin1String("::") + m_rawText;
}

void LogStop::merge(const LogStop &other)
{
    ProcessSet processes = ranks();
    processes.unite(other.ranks());
    setRanks(processes);
    if (other.m_thread != -1)
        m_thread = other.m_thread;
}

bool LogStop::isNodeMemoryThresholdError() const
{
    return m_kind == MemoryError && m_errorType == QLatin1String("over node memory threshold limit");
}

QMessageBox::Icon LogStop::messageBoxIcon() const
{
    switch (m_kind) {
    case MemoryError:
    case FatalSignal:
        return QMessageBox::Critical;
    case Signal:
    case PluginBreakpoint:
    case InsertBreakpointFailed:
        return QMessageBox::Warning;
    default:
        return QMessageBox::Information;
    }
}

QString LogStop::kindName(int kind)
{
    static const QStringList names = {
        QStringLiteral("stop"),
        QStringLiteral("other"),
        QStringLiteral("default-breakpoint"),
        QStringLiteral("user-defined-breakpoint"),
        QStringLiteral("memory-error"),
        QStringLiteral("signal"),
        QStringLiteral("fatal-signal"),
        QStringLiteral("watchpoint"),
        QStringLiteral("plugin-breakpoint"),
        QStringLiteral("fork"),
        QStringLiteral("exec"),
        QStringLiteral("exit"),
        QStringLiteral("tracepoint"),
        QStringLiteral("cuda-kernel-launch"),
        QStringLiteral("insert-breakpoint-failed"),
        QStringLiteral("snapshot"),
    };
    return kind >= 0 && kind < names.size() ? names.at(kind) : QString();
}

// --- Leak reports ----------------------------------------------------------------------------

LogLeaks::LogLeaks(const QVector<LeakRecord> &records, int processCount, const QString &usageText, int topRanks,
                   int topLocations, int topCallPaths)
    : m_records(records), m_processCount(processCount), m_usageText(usageText), m_topRanks(topRanks),
      m_topLocations(topLocations), m_topCallPaths(topCallPaths)
{
}

LogbookEvent *LogLeaks::clone() const
{
    return new LogLeaks(*this);
}
