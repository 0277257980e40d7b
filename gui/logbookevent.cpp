/*
 * Builds, copies, labels and serializes the logbook's message, stop and memory leak events.
 * Writing runs from writeXml through the virtual writeAttributes and writeElements, reading from
 * readXml through readAttributes and then readElement for the children, with overrides calling
 * their base class first. Kinds are numbers in memory and words in the file, translated by two
 * tables whose order must match the enums. Pixmaps are not written: they are chosen again from the
 * kind or stop type, using caches and registered images shared by the events. Those shared tables
 * have no locking, so events belong on the GUI thread, as QPixmap does.
 */
#include "gui/logbookevent.h"

#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocess.h"
#include "gui/logbookxml.h"
#include "protocol/replies/gputhreadidx.h"
#include "protocol/replies/gputhreadsresponse.h"

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QMessageBox>
#include <QStringList>
#include <QTextDocument>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The position of a word is its LogMessage::Kind value: "pause" is entry 7 and Pause is 7. A word
// inserted in the middle would shift the later kinds and give them wrong words on writing and
// reading, so a new kind goes at the end here and in the enum.
const QStringList &messageKindWords()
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

// Indexed by LogStop::Kind. Entry 0 is an empty string: PlainStop is written as an empty
// "stop-reason", and an empty or absent attribute is found at index 0 again. Removing that entry
// would move the other words down by one.
const QStringList &stopKindWords()
{
    static const QStringList names = {
        QString(),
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
    return names;
}

int messageKindOfIcon(QMessageBox::Icon icon)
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

// The message-box icons, drawn once: a logbook file read back gives one to
// most of its events.
QPixmap logbookStandardIcon(QMessageBox::Icon icon)
{
    // Filled on first use rather than at program start, because a QPixmap needs the application
    // object to exist. Callers get a QPixmap that shares its data with the cached one, so many
    // events with the same icon cost little memory.
    static QHash<int, QPixmap> drawn;
    auto it = drawn.find(int(icon));
    if (it == drawn.end())
        it = drawn.insert(int(icon), QMessageBox::standardIcon(icon));
    return it.value();
}

// An image of the resources, loaded once: QPixmap's own cache checks the
// file's time for every load, which a burst of stop reports pays per report.
QPixmap logbookResourceImage(const QString &path)
{
    static QHash<QString, QPixmap> loaded;
    auto it = loaded.find(path);
    // A path that does not load is stored as a null pixmap and is not tried again.
    if (it == loaded.end())
        it = loaded.insert(path, QPixmap(path));
    return it.value();
}

// Pictures registered from outside, keyed by message kind. setKindImage fills the table and
// updateIcon looks here before using its own choices. Returned by reference so that both work on
// the same table.
QHash<int, QPixmap> &logMessageKindImages()
{
    static QHash<int, QPixmap> images;
    return images;
}

// The images of the tracepoint and memory-error entries.
QPixmap tracepointEventImage()
{
    return logbookResourceImage(QStringLiteral(":/codedoc/tracepoint.xpm"));
}

QPixmap memoryErrorEventImage()
{
    return logbookStandardIcon(QMessageBox::Critical);
}

// Gives free functions and LogStop's methods one translation context. The context and the literals
// are the lookup key; without a matching translation the English text comes back unchanged.
QString logStopTr(const char *text)
{
    return QCoreApplication::translate("LogStop", text);
}

// Reads a leak report's number fields: each parse reports failure through
// `ok` and the reading goes on to the element's end tag.
quint64 readLeakU64(QXmlStreamReader &reader, bool &ok)
{
    bool good = false;
    const quint64 value = logbookElementText(reader).trimmed().toULongLong(&good, 10);
    // Failure is only ever added to the flag, so a good number read later cannot hide an earlier
    // bad one. " 4096 " gives 4096; "12kB" gives 0 and clears the flag.
    ok = ok && good;
    return value;
}

quint32 readLeakU32(QXmlStreamReader &reader, bool &ok)
{
    bool good = false;
    // Values above 4294967295 do not fit and count as a parse failure, with 0 as the result.
    const quint32 value = logbookElementText(reader).trimmed().toUInt(&good, 10);
    ok = ok && good;
    return value;
}

// Reads the size and count pair used by "totals" and "others". Children may come in either order,
// and a missing one leaves the caller's value as it was without counting as a failure.
void readLeakSizeCount(QXmlStreamReader &reader, quint64 &size, quint32 &count, bool &ok)
{
    forEachLogbookChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("size"))
            size = readLeakU64(reader, ok);
        else if (name == QLatin1String("count"))
            count = readLeakU32(reader, ok);
        else
            reader.skipCurrentElement();
    });
}

// Reads one call path. The lines sit one level deeper, inside "backtrace", hence the nested loop;
// their order in the document is the order in the list.
BacktraceAllocation readLeakBacktrace(QXmlStreamReader &reader, bool &ok)
{
    BacktraceAllocation path;
    forEachLogbookChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("size")) {
            path.size = readLeakU64(reader, ok);
        } else if (name == QLatin1String("count")) {
            path.count = readLeakU32(reader, ok);
        } else if (name == QLatin1String("backtrace")) {
            forEachLogbookChild(reader, [&](const QStringRef &line) {
                if (line == QLatin1String("line"))
                    path.lines << logbookElementText(reader);
                else
                    reader.skipCurrentElement();
            });
        } else {
            // An element that is not known must still be read to its end tag, or its content would
            // be taken for children of this one.
            reader.skipCurrentElement();
        }
    });
    return path;
}

// Reads one allocating function and, through readLeakBacktrace, its call paths. The child named
// "function" holds the function's name, not a nested record.
FunctionAllocation readLeakFunction(QXmlStreamReader &reader, bool &ok)
{
    FunctionAllocation function;
    forEachLogbookChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("size"))
            function.size = readLeakU64(reader, ok);
        else if (name == QLatin1String("count"))
            function.count = readLeakU32(reader, ok);
        else if (name == QLatin1String("function"))
            function.function = logbookElementText(reader);
        else if (name == QLatin1String("backtrace-allocations"))
            function.callPaths << readLeakBacktrace(reader, ok);
        else
            reader.skipCurrentElement();
    });
    return function;
}

// One "rank-allocations" element, read through its end tag; false when a
// number in it does not parse.
bool readRankAllocation(QXmlStreamReader &reader, RankAllocation &record)
{
    // Starts true, so absent fields are accepted and keep the defaults of RankAllocation, such as
    // rank -1. Only a number that is present and does not parse, or an XML error, makes the record
    // fail.
    bool ok = true;
    forEachLogbookChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("rank")) {
            bool good = false;
            record.rank = logbookElementText(reader).trimmed().toInt(&good, 10);
            ok = ok && good;
        } else if (name == QLatin1String("totals")) {
            readLeakSizeCount(reader, record.totalsSize, record.totalsCount, ok);
        } else if (name == QLatin1String("others")) {
            readLeakSizeCount(reader, record.othersSize, record.othersCount, ok);
        } else if (name == QLatin1String("function-allocations")) {
            record.functions << readLeakFunction(reader, ok);
        } else {
            reader.skipCurrentElement();
        }
    });
    return ok && !reader.hasError();
}

// Counterpart of readLeakSizeCount; the child names must stay the same in both.
void writeSizeCount(QXmlStreamWriter &writer, const QString &name, quint64 size, quint32 count)
{
    writer.writeStartElement(name);
    writer.writeTextElement(QStringLiteral("size"), QString::number(size));
    writer.writeTextElement(QStringLiteral("count"), QString::number(count));
    writer.writeEndElement();
}

// Writes the structure that readRankAllocation reads: the rank, two size and count pairs, then the
// functions with their call paths nested inside. The reader goes by name, so the order may change
// but a renamed element would be skipped on reading. Only free text passes through
// logbookSafeText; the numbers are plain decimal digits.
void writeRankAllocation(QXmlStreamWriter &writer, const RankAllocation &record)
{
    writer.writeStartElement(QStringLiteral("rank-allocations"));
    writer.writeTextElement(QStringLiteral("rank"), QString::number(record.rank));
    writeSizeCount(writer, QStringLiteral("totals"), record.totalsSize, record.totalsCount);
    writeSizeCount(writer, QStringLiteral("others"), record.othersSize, record.othersCount);
    for (const FunctionAllocation &function : record.functions) {
        writer.writeStartElement(QStringLiteral("function-allocations"));
        writer.writeTextElement(QStringLiteral("size"), QString::number(function.size));
        writer.writeTextElement(QStringLiteral("count"), QString::number(function.count));
        writer.writeTextElement(QStringLiteral("function"), logbookSafeText(function.function));
        for (const BacktraceAllocation &path : function.callPaths) {
            writer.writeStartElement(QStringLiteral("backtrace-allocations"));
            writer.writeTextElement(QStringLiteral("size"), QString::number(path.size));
            writer.writeTextElement(QStringLiteral("count"), QString::number(path.count));
            writer.writeStartElement(QStringLiteral("backtrace"));
            for (const QString &line : path.lines)
                writer.writeTextElement(QStringLiteral("line"), logbookSafeText(line));
            writer.writeEndElement();
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

// --- The shared base -------------------------------------------------------------------------

LogbookEvent::Visitor::~Visitor() = default;

// A new event is stamped with the current time. A clone goes through the copy constructor instead
// and keeps its source's time, and readAttributes replaces the stamp with the one from the file.
LogbookEvent::LogbookEvent(const ProcessSet &ranks)
    : m_msecsSinceEpoch(QDateTime::currentMSecsSinceEpoch()), m_ranks(ranks)
{
}

LogbookEvent::~LogbookEvent() = default;

void LogbookEvent::writeAttributes(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("time"), QString::number(m_msecsSinceEpoch));
    writer.writeAttribute(QStringLiteral("ranks"), m_ranks.toString());
}

void LogbookEvent::writeElements(QXmlStreamWriter &) const {}

// A "time" that is missing or does not parse becomes 0, the start of the epoch, and is not
// reported.
void LogbookEvent::readAttributes(const QXmlStreamAttributes &attributes)
{
    m_msecsSinceEpoch = attributes.value(QLatin1String("time")).toLongLong(nullptr, 10);
    m_ranks.parseString(attributes.value(QLatin1String("ranks")).toString());
}

bool LogbookEvent::readElement(const QString &, QXmlStreamReader &)
{
    return false;
}

// The order is fixed by the stream writer: attributes can be added only while the start tag is
// open, and the first child element closes it.
void LogbookEvent::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(m_elementName);
    writeAttributes(writer);
    writeElements(writer);
    writer.writeEndElement();
}

// The attributes must be taken first, since they belong to the start tag on which the reader
// stands and are gone after the next readNext. It also means that the kind is known before the
// children arrive.
void LogbookEvent::readXml(QXmlStreamReader &reader)
{
    readAttributes(reader.attributes());
    readChildren(reader);
}

// Passes each start tag met to readElement and stops at the event's own end tag. The result of
// readElement is not looked at; the name of the last child tells the end tags apart.
void LogbookEvent::readChildren(QXmlStreamReader &reader)
{
    QString lastChild;
    while (!reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            lastChild = reader.name().toString();
            readElement(lastChild, reader);
        } else if (token == QXmlStreamReader::EndElement) {
            // A consumed child has already given up its end tag, so the next one is the event's:
            // "message-event" differs from "text" and ends the loop. A simple child that
            // readElement left alone still delivers its own end tag, which matches the remembered
            // name and is passed over. For this to work a child must not be named like its event.
            if (reader.name() != lastChild)
                return;
        } else if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
            return;
        }
    }
}

// --- Messages --------------------------------------------------------------------------------

LogMessage::LogMessage(int kind, const QString &text, const ProcessSet &ranks) : LogMessage(text, ranks)
{
    m_kind = kind;
    updateIcon();
}

// The empty ProcessSet selects the overload taking ranks; the details are added afterwards, as
// that constructor has no place for them.
LogMessage::LogMessage(int kind, const QString &text, const QString &details) : LogMessage(kind, text, ProcessSet())
{
    m_details = details;
}

LogMessage::LogMessage(const QString &text, const ProcessSet &ranks) : LogbookEvent(ranks), m_text(text)
{
    setElementName(QStringLiteral("message-event"));
}

// Copies what the box shows at this moment and keeps no pointer to it; the box must not be null.
// The event concerns no ranks.
LogMessage::LogMessage(const QMessageBox *box) : LogMessage(QString(), ProcessSet())
{
    m_kind = messageKindOfIcon(box->icon());
    m_details = box->detailedText();
    // The box's own picture is taken instead of calling updateIcon, so a custom pixmap survives
    // here.
    m_pixmap = box->iconPixmap();
    const QString text = box->text();
    // Qt::AutoText leaves the decision to the content, so the same guess is made here.
    // "<b>Stopped</b> at main" is then stored as "Stopped at main", while plain text is kept
    // unchanged.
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

LogMessage *LogMessage::createAnnotation(const QString &text)
{
    return new LogMessage(UserAnnotation, text, ProcessSet());
}

LogbookEvent *LogMessage::clone() const
{
    return new LogMessage(*this);
}

void LogMessage::accept(Visitor &visitor) const
{
    visitor.visit(this);
}

void LogMessage::setKind(int kind)
{
    m_kind = kind;
    // The remembered word belongs to the kind that was read from a file and must not outlive it.
    m_unknownWord.clear();
}

// Lets a file with a kind that the table does not have be read and written again without loss: an
// unlisted word is read as kind -1 plus the word itself, and that word is returned here. Kind -1
// without a word gives "undefined".
QString LogMessage::kindWord() const
{
    if (m_kind >= 0 && m_kind < messageKindWords().size())
        return messageKindWords().at(m_kind);
    return m_unknownWord.isEmpty() ? messageKindWords().first() : m_unknownWord;
}

bool LogMessage::isFocusAction() const
{
    return m_kind == Select || m_kind == Focus || m_kind == ChangeStackFrame || m_kind == Evaluation;
}

// Affects icons chosen from now on. Events that already have a pixmap keep it until updateIcon
// runs on them again.
void LogMessage::setKindImage(int kind, const QPixmap &image)
{
    logMessageKindImages().insert(kind, image);
}

void LogMessage::updateIcon()
{
    // A registered image wins even over the kinds handled by the switch below.
    const auto registered = logMessageKindImages().constFind(m_kind);
    if (registered != logMessageKindImages().constEnd()) {
        m_pixmap = registered.value();
        return;
    }
    switch (m_kind) {
    case Snapshot:
        m_pixmap = logbookResourceImage(QStringLiteral(":/22x22/snapshot.png"));
        break;
    case AddTracepoint:
    case EditTracepoint:
        m_pixmap = tracepointEventImage();
        break;
    case Info:
    case MsgBoxInfo:
        m_pixmap = logbookStandardIcon(QMessageBox::Information);
        break;
    case MsgBoxNoIcon:
        // Cleared explicitly, because the pixmap of an earlier kind would otherwise stay.
        m_pixmap = QPixmap();
        break;
    case MsgBoxQuestion:
        m_pixmap = logbookStandardIcon(QMessageBox::Question);
        break;
    case MsgBoxWarning:
        m_pixmap = logbookStandardIcon(QMessageBox::Warning);
        break;
    case MsgBoxCritical:
        m_pixmap = logbookStandardIcon(QMessageBox::Critical);
        break;
    case UserAnnotation:
        m_pixmap = QIcon(QStringLiteral(":/color_line.png")).pixmap(32);
        break;
    default:
        // The process-control images are registered by the control dock
        // (setKindImage); the other kinds have none.
        break;
    }
}

void LogMessage::writeAttributes(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeAttributes(writer);
    writer.writeAttribute(QStringLiteral("type"), kindWord());
}

void LogMessage::writeElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeElements(writer);
    writer.writeTextElement(QStringLiteral("text"), logbookSafeText(m_text));
    writer.writeTextElement(QStringLiteral("details"), logbookSafeText(m_details));
}

// Turns the word into a kind and picks its icon, as pixmaps are not in the file. An unlisted word
// is kept for kindWord; for a listed one the kept word is emptied.
void LogMessage::readAttributes(const QXmlStreamAttributes &attributes)
{
    LogbookEvent::readAttributes(attributes);
    const QString word = attributes.value(QLatin1String("type")).toString();
    m_kind = kindFromName(word);
    m_unknownWord = m_kind < 0 ? word : QString();
    updateIcon();
}

bool LogMessage::readElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readElement(name, reader))
        return true;
    if (name == QLatin1String("text")) {
        m_text = logbookElementText(reader);
        return true;
    }
    if (name == QLatin1String("details")) {
        m_details = logbookElementText(reader);
        return true;
    }
    return false;
}

const QStringList &LogMessage::kindNames()
{
    return messageKindWords();
}

QString LogMessage::kindName(int kind)
{
    return messageKindWords().value(kind);
}

int LogMessage::kindFromName(const QString &name)
{
    return messageKindWords().indexOf(name);
}

// --- Stops -----------------------------------------------------------------------------------

LogStop::LogStop(const QString &message, const ProcessSet &ranks) : LogMessage(message, ranks), m_rawMessage(message)
{
    // Replaces the "message-event" name set by the base constructor; without it stops would be
    // written as plain messages.
    setElementName(QStringLiteral("stop-event"));
    LogMessage::setKind(Stop);
    // No thread is known yet, so "<what>" becomes "Process" here. Setters for the thread, type or
    // detail do not refresh the text; call updateText after them. The pixmap stays null until
    // setStopType chooses one.
    updateText();
}

LogbookEvent *LogStop::clone() const
{
    return new LogStop(*this);
}

// Looks the same as the base version but is needed: the type of "this" selects the visit overload,
// and the inherited method would report a stop as a message.
void LogStop::accept(Visitor &visitor) const
{
    visitor.visit(this);
}

void LogStop::setStopType(int type)
{
    m_stopType = type;
    m_unknownWord.clear();
    // These names are LogStop's own kinds, so Snapshot is 15 here and not the message kind 8. An
    // unlisted type such as -1 gets the information icon.
    if (type != Other && type != Snapshot)
        setPixmap(stopIcon(true));
}

// Builds the text anew from the raw message, so repeated calls do not add the node line twice.
// With two ranks "<what> hit a breakpoint" becomes "Process hit a breakpoint"; with one rank whose
// thread is labelled "Thread 7" it becomes "Thread 7 hit a breakpoint". The raw message is not
// written to the file, so calling this on a stop read back would replace its stored text.
QString LogStop::updateText()
{
    const ProcessSet processes = ranks();
    VProcess *process = processes.isEmpty() ? nullptr : VProcess::fromRank(processes.first());
    QString what = logStopTr("Process");
    if (m_threadUniqueId != -1 && processes.size() == 1) {
        // The label is looked up once and then kept, so it stays the same after the thread has
        // gone. A null name means that no label was found, and the next call tries again.
        if (m_threadName.isNull() && process)
            m_threadName = threadLabel(process, m_threadUniqueId);
        what = m_threadName.isNull() ? logStopTr("Thread") : m_threadName;
    }
    QString text = m_rawMessage;
    text.replace(QLatin1String("<what>"), what);
    // Needs the stop type and detail to be set before the call, and a process that can be found
    // for the first rank.
    if (isOverNodeMemoryLimit() && process) {
        ModelHooks *hooks = ModelHooks::instance();
        QString term = hooks ? hooks->processesTerm(false).toLower() : QString();
        if (term.isEmpty())
            term = QStringLiteral("process");
        const QString node = processes.size() < 2 ? logStopTr("\n\nNode: %3 (%1 %2)")
                                                  : logStopTr("\n\nExemplar node: %3 (%1 %2)");
        // The arguments are filled in together, so a percent sign in the host name is not taken
        // for a place marker. Rank 4 on host "n12" gives "Node: n12 (process 4)" with the fallback
        // term; several ranks get "Exemplar node", as only one of them is named.
        text += node.arg(term, QString::number(process->rank()), process->hostName());
    }
    setText(text);
    return text;
}

// Maps the unique id to a position in the process's thread list, then asks for the label there. A
// GPU thread without a number or without a current GPU reply falls through to the ordinary thread
// label. Failure is a null string, which updateText tests for.
QString LogStop::threadLabel(const VProcess *process, int threadUniqueId)
{
    if (!process || threadUniqueId == -1)
        return QString();
    const int index = process->indexOfThreadKey(threadUniqueId);
    if (index < 0)
        return QString();
    if (process->isGpuThreadAt(index)) {
        const int number = process->gpuThreadNumberAt(index);
        GpuThreadsResponse *gpu = process->currentGpuThreads();
        if (number != -1 && gpu)
            return logStopTr("Kernel %1 Thread %2").arg(gpu->current().toString()).arg(number);
    }
    const int id = process->threadIdAt(index);
    return id == -1 ? QString() : logStopTr("Thread %1").arg(id);
}

// Uses the raw message because the filled-in text differs by thread: for type 2 both "Thread 3 hit
// main" and "Thread 7 hit main" come from "<what> hit main" and share the key "2::<what> hit
// main".
QString LogStop::mergeKey() const
{
    return QString::number(m_stopType) + QLatin1String("::") + m_rawMessage;
}

// Type, raw message, detail, icon and time remain those of this stop, so call it only for stops
// with equal merge keys. The text is copied as it is, not built again.
void LogStop::mergeFrom(const LogStop &other)
{
    addRanks(other.ranks());
    setText(other.text());
    if (other.m_threadUniqueId != -1)
        m_threadUniqueId = other.m_threadUniqueId;
}

bool LogStop::isOverNodeMemoryLimit() const
{
    return m_stopType == MemoryError && m_detail == QLatin1String("over node memory threshold limit");
}

// With marginImages, breakpoints and tracepoints show their own pictures instead of the
// information icon; the other types look the same either way. The severity groups repeat those of
// messageBoxIcon, so a type moved in one must be moved in the other.
QPixmap LogStop::stopIcon(bool marginImages) const
{
    switch (m_stopType) {
    case DefaultBreakpoint:
    case UserDefinedBreakpoint:
        return marginImages ? logbookResourceImage(QStringLiteral(":/codedoc/breakpoint.xpm"))
                            : logbookStandardIcon(QMessageBox::Information);
    case Tracepoint:
        return marginImages ? logbookResourceImage(QStringLiteral(":/codedoc/tracepoint.xpm"))
                            : logbookStandardIcon(QMessageBox::Information);
    case MemoryError:
        return memoryErrorEventImage();
    case Signal:
    case PluginBreakpoint:
    case InsertBreakpointFailed:
        return logbookStandardIcon(QMessageBox::Warning);
    case FatalSignal:
        return logbookStandardIcon(QMessageBox::Critical);
    default:
        return logbookStandardIcon(QMessageBox::Information);
    }
}

QMessageBox::Icon LogStop::messageBoxIcon() const
{
    switch (m_stopType) {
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

// Type 0 lies inside the table and yields its empty entry, not "other"; the fallback is for types
// outside the table that have no remembered word.
QString LogStop::stopWord() const
{
    if (m_stopType >= 0 && m_stopType < stopKindWords().size())
        return stopKindWords().at(m_stopType);
    return m_unknownWord.isEmpty() ? stopKindWords().at(Other) : m_unknownWord;
}

void LogStop::writeAttributes(QXmlStreamWriter &writer) const
{
    LogMessage::writeAttributes(writer);
    writer.writeAttribute(QStringLiteral("stop-reason"), stopWord());
}

void LogStop::writeElements(QXmlStreamWriter &writer) const
{
    LogMessage::writeElements(writer);
    writer.writeTextElement(QStringLiteral("thread-unique-id"), QString::number(m_threadUniqueId));
    writer.writeTextElement(QStringLiteral("thread-name"), logbookSafeText(m_threadName));
}

void LogStop::readAttributes(const QXmlStreamAttributes &attributes)
{
    LogMessage::readAttributes(attributes);
    const QString word = attributes.value(QLatin1String("stop-reason")).toString();
    // The word has to be stored after this call, since setStopType clears it. The base class has a
    // separate remembered word for the message kind.
    setStopType(kindFromName(word));
    if (m_stopType < 0)
        m_unknownWord = word;
}

bool LogStop::readElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogMessage::readElement(name, reader))
        return true;
    if (name == QLatin1String("thread-unique-id")) {
        m_threadUniqueId = logbookElementText(reader).trimmed().toInt(nullptr, 10);
        return true;
    }
    if (name == QLatin1String("thread-name")) {
        m_threadName = logbookElementText(reader);
        return true;
    }
    return false;
}

QString LogStop::kindName(int type)
{
    return stopKindWords().value(type);
}

// Gives 0 for an empty word and -1 for one that is not in the table.
int LogStop::kindFromName(const QString &word)
{
    return stopKindWords().indexOf(word);
}

// --- Leak reports ----------------------------------------------------------------------------

LogLeaks::LogLeaks()
{
    setElementName(QStringLiteral("leaks-event"));
}

// Passes no ranks to the base, so the event's own rank set is empty; the ranks concerned are
// inside the allocation records.
LogLeaks::LogLeaks(const QVector<RankAllocation> &rankAllocations, int processCount, const QString &csvText,
                   int rankLimit, int locationLimit, int traceLimit)
    : m_rankAllocations(rankAllocations), m_processCount(processCount), m_csvText(csvText), m_rankLimit(rankLimit),
      m_locationLimit(locationLimit), m_traceLimit(traceLimit)
{
    setElementName(QStringLiteral("leaks-event"));
}

LogbookEvent *LogLeaks::clone() const
{
    return new LogLeaks(*this);
}

void LogLeaks::accept(Visitor &visitor) const
{
    visitor.visit(this);
}

// The process count is not among the written elements, so a report read back has 0 there. The
// limits, the CSV text and the records are restored.
void LogLeaks::writeElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeElements(writer);
    writer.writeTextElement(QStringLiteral("rank-limit"), QString::number(m_rankLimit));
    writer.writeTextElement(QStringLiteral("location-limit"), QString::number(m_locationLimit));
    writer.writeTextElement(QStringLiteral("trace-limit"), QString::number(m_traceLimit));
    writer.writeTextElement(QStringLiteral("csv-text"), logbookSafeText(m_csvText));
    for (const RankAllocation &record : m_rankAllocations)
        writeRankAllocation(writer, record);
}

bool LogLeaks::readElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readElement(name, reader))
        return true;
    if (name == QLatin1String("rank-limit")) {
        m_rankLimit = logbookElementText(reader).trimmed().toInt(nullptr, 10);
    } else if (name == QLatin1String("location-limit")) {
        m_locationLimit = logbookElementText(reader).trimmed().toInt(nullptr, 10);
    } else if (name == QLatin1String("trace-limit")) {
        m_traceLimit = logbookElementText(reader).trimmed().toInt(nullptr, 10);
    } else if (name == QLatin1String("csv-text")) {
        // Written since the first logbook files; read so that a reopened
        // report can still be exported as CSV.
        m_csvText = logbookElementText(reader);
    } else if (name == QLatin1String("rank-allocations")) {
        RankAllocation record;
        // A rank with an unreadable number is dropped whole rather than kept half filled. Its
        // element has been read by then, so the ranks after it are still taken in.
        if (!readRankAllocation(reader, record))
            return false;
        // Records are added to those already held, so reading has to start from an event without
        // any.
        m_rankAllocations.append(record);
    } else {
        return false;
    }
    return !reader.hasError();
}
