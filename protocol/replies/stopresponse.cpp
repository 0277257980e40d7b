#include "protocol/replies/stopresponse.h"

#include "libs/util/pathstring.h"

#include "common/sourcelanguage.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/responsecreators.h"
#include "protocol/replies/signalresponse.h"
#include "protocol/replies/statusresponse.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>

KYR_REGISTER_RESPONSE("stop", StopResponse)

namespace {

// A text that reads as the decimal number 0.
bool isZeroText(const QString &text)
{
    // The ok flag is needed because toLongLong also returns 0 for text that is not a number: "0"
    // gives true, while "abc" and an empty text give false.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok && value == 0;
}

// A reason that stands for "no reason".
bool isRealReason(const QString &reason)
{
    return !reason.isEmpty() && reason != QLatin1String("<unknown>") && reason != QLatin1String("(null)");
}

// The returned element is a handle to the node already in the tree, so callers can add text or
// children to it after this call.
QDomElement appendParameter(QDomDocument &document, QDomElement &parent, const QString &name,
                            const QString &type)
{
    QDomElement parameter = document.createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), name);
    parameter.setAttribute(QStringLiteral("type"), type);
    parent.appendChild(parameter);
    return parameter;
}

// Appends a deep copy of the root element of the part's own document.
void appendPart(QDomDocument &document, QDomElement &parent, const QString &name, const Response *part)
{
    // The name serves as the type too, which is the pair fromDocument expects for the three parts,
    // for example "status" with type "status".
    QDomElement parameter = appendParameter(document, parent, name, name);
    // A part that yields no document leaves an empty parameter element behind.
    if (QDomDocument *partDocument = part->toDocument()) {
        // A node belongs to the document that created it, so it is imported before it is appended
        // here; the flag true brings its whole subtree along.
        parameter.appendChild(document.importNode(partDocument->documentElement(), true));
        delete partDocument;
    }
}

} // namespace

StopResponse::StopResponse()
    : Response(QStringLiteral("stop"))
{
}

// The parts may be null here, which delete accepts.
StopResponse::~StopResponse()
{
    delete m_position;
    delete m_status;
    delete m_signalResponse;
}

// Takes ownership of the argument; null just removes the present part.
void StopResponse::setPosition(PositionResponse *position)
{
    // Setting the part that is already held must not delete it, or the member would be left
    // pointing at freed memory.
    if (position != m_position)
        delete m_position;
    m_position = position;
}

void StopResponse::setStatus(StatusResponse *status)
{
    if (status != m_status)
        delete m_status;
    m_status = status;
}

void StopResponse::setSignalResponse(SignalResponse *signal)
{
    if (signal != m_signalResponse)
        delete m_signalResponse;
    m_signalResponse = signal;
}

void StopResponse::setPositionAndStatus(PositionResponse *position, StatusResponse *status)
{
    setPosition(position);
    setStatus(status);
}

// ------------------------------------------------------------ backend form

void StopResponse::nestedResponse(const QString &name, std::unique_ptr<Response> child)
{
    // A nested reply of another kind or of an unknown name is not kept.
    if (name == QLatin1String("position")) {
        // The cast is tried while the smart pointer still owns the child, so a reply of the wrong
        // kind is destroyed when the function returns.
        if (auto *position = dynamic_cast<PositionResponse *>(child.get())) {
            // Ownership is given up before the setter takes it, so the object has one owner and is
            // not deleted twice.
            child.release();
            setPosition(position);
        }
    } else if (name == QLatin1String("status")) {
        if (auto *status = dynamic_cast<StatusResponse *>(child.get())) {
            child.release();
            setStatus(status);
        }
    } else if (name == QLatin1String("signal")) {
        if (auto *signal = dynamic_cast<SignalResponse *>(child.get())) {
            child.release();
            setSignalResponse(signal);
        }
    }
}

void StopResponse::readParam(const QString &name, const QString &value)
{
    if (name == QLatin1String("language"))
        m_language = languageFromName(value);
    else if (name == QLatin1String("symbols changed"))
        m_symbolsChanged = isYes(value);
    else if (name == QLatin1String("cuda context event"))
        m_cudaContextEvent = isYes(value);
}

// One call appends one number, in the order of arrival; a text that is not a decimal number is
// appended as 0.
void StopResponse::readListItem(const QString &name, const QString &value)
{
    if (name == QLatin1String("deleted_watches"))
        m_deletedWatches.append(value.toInt(nullptr, 10));
}

void StopResponse::cancel(const ProcessSet &processes)
{
    // Works on a local set and stores the difference. Processes that are not part of this stop
    // have no effect.
    ProcessSet remaining = this->processes();
    remaining.subtract(processes);
    setProcesses(remaining);
}

// ------------------------------------------------------------ merge

bool StopResponse::sameEvent(const StopResponse &other) const
{
    // Without a status on both sides there is nothing to compare, so such stops stay separate.
    // merge relies on this check when it dereferences both statuses.
    if (!m_status || !other.m_status)
        return false;
    const StatusResponse &a = *m_status;
    const StatusResponse &b = *other.m_status;
    // Thread, process ids and the old and new values are left out on purpose of the comparison,
    // since merge reconciles them afterwards.
    if (a.signal() != b.signal() || a.breakpointVector() != b.breakpointVector() || a.state() != b.state()
        || a.newTarget() != b.newTarget())
        return false;

    // Either both stops have a signal part or neither has; the comparison below and the address
    // step in merge dereference both sides on that basis.
    if (bool(m_signalResponse) != bool(other.m_signalResponse))
        return false;
    if (m_signalResponse) {
        const SignalResponse &x = *m_signalResponse;
        const SignalResponse &y = *other.m_signalResponse;
        if (x.reason() != y.reason())
            return false;
        // Addresses need not be equal, only of the same sort: both missing, both zero or both
        // non-zero. "4096" and "8192" match, "0" and "4096" do not. The placeholder that merge may
        // store reads as non-zero, so a third stop at a non-zero address still matches.
        if (x.address().isEmpty() != y.address().isEmpty())
            return false;
        if (!x.address().isEmpty() && isZeroText(x.address()) != isZeroText(y.address()))
            return false;
    }

    // Positions are treated like the signal parts: both absent, or both present and equal in file,
    // function, object, line and function flag.
    if (bool(m_position) != bool(other.m_position))
        return false;
    if (m_position) {
        const PositionResponse &p = *m_position;
        const PositionResponse &q = *other.m_position;
        if (p.file() != q.file() || p.function() != q.function() || p.object() != q.object()
            || p.line() != q.line() || p.isFunction() != q.isFunction())
            return false;
    }

    return m_deletedWatches == other.m_deletedWatches && m_language == other.m_language
        && m_symbolsChanged == other.m_symbolsChanged && m_cudaContextEvent == other.m_cudaContextEvent;
}

// Returns false without changing anything when the stops do not match. On success this stop speaks
// for both; the other one is only read in the steps below and is not deleted here.
bool StopResponse::merge(const Command *, Response *other)
{
    auto *stop = dynamic_cast<StopResponse *>(other);
    // The test against this keeps a stop from being merged into itself, which would double its
    // process ids after a fork.
    if (!stop || stop == this || !sameEvent(*stop))
        return false;

    StatusResponse &status = *m_status;
    const StatusResponse &otherStatus = *stop->m_status;
    // sameEvent has made sure that both states are equal, so testing one is enough. Forks collect
    // the ids, [12] and [15] becoming [12, 15]; for other states the list is dropped.
    if (status.state() == 6)
        status.appendPids(otherStatus.pids());
    else
        status.clearPids();
    // The merged stop covers more than one process, so no single thread number fits. The document
    // form leaves out a thread of -1.
    status.setThread(-1);
    // Once the placeholder is stored it also differs from the plain value of the next stop, so it
    // remains through further merges.
    if (status.oldValue() != otherStatus.oldValue())
        status.setOldValue(tr("<multiple values>"));
    if (status.newValue() != otherStatus.newValue())
        status.setNewValue(tr("<multiple values>"));
    if (m_signalResponse && m_signalResponse->address() != stop->m_signalResponse->address())
        m_signalResponse->setAddress(tr("<multiple addresses>"));
    // Comes last, after the parts of this stop have been reconciled with those of the other.
    mergeFrom(*stop);
    return true;
}

// ------------------------------------------------------------ user texts

void StopResponse::appendLocation(QString &text) const
{
    if (!m_position)
        return;
    QString function = m_position->function();
    if (function == QLatin1String("??"))
        function.clear();
    const QString file = m_position->file();
    QString place;
    if (!file.isEmpty())
        place = PathString::fileNameOf(file) + QLatin1Char(':') + QString::number(m_position->line());
    const QString object = m_position->object();

    if (!function.isEmpty()) {
        text += m_position->isFunction() ? tr(" in ") : tr(" at ");
        text += function;
    }
    // The brackets are used only behind a function name; without one the place stands alone, as in
    // " at main.c:12".
    if (!place.isEmpty()) {
        if (!function.isEmpty())
            text += QLatin1String(" (") + place + QLatin1Char(')');
        else
            text += tr(" at ") + place;
    }
    if (!object.isEmpty()) {
        // " from " continues a location that has already been started, while " in " opens one when
        // the object is all that is known.
        text += (!function.isEmpty() || !place.isEmpty()) ? tr(" from ") : tr(" in ");
        text += object;
    }
}

// Builds the text in a fixed order: sentence for the state, location, signal, closing mark,
// reason, extra lines. Example: state 3 in thread 1 gives "Thread 1 stopped in main (main.c:12)
// with signal SIGSEGV (Segmentation fault)." before translation. States 6, 7 and 8 return from the
// switch and get none of the later pieces.
QString StopResponse::describe(int subjectMode, const QString &engineName, bool noGuardPageNote,
                               const QString &forkText, const QString &extraText) const
{
    const int thread = m_status ? m_status->thread() : -1;
    const QString subject = subjectMode == 1 ? tr("<what>") : tr("Thread %1").arg(thread);
    // State 4 leads to the default branch, the plain "stopped" sentence.
    const int st = m_status ? m_status->state() : 4;
    QString sig = m_status ? m_status->signal() : QString();
    QString reason = m_signalResponse ? m_signalResponse->reason() : QString();

    QString text;
    switch (st) {
    case 1:
        // A process that ended with a signal is called terminated, and the signal itself is added
        // further down.
        text = sig.isEmpty() ? tr("%1 exited").arg(subject) : tr("%1 terminated").arg(subject);
        break;
    case 2:
        text = tr("%1 stopped at breakpoint").arg(subject);
        break;
    case 5:
        // Both values go into one arg call, so a "%1" inside the watched expression is not
        // replaced by mistake, as it could be with chained calls.
        text = extraText.isEmpty() ? tr("%1 stopped at watchpoint").arg(subject)
                                   : tr("%1 stopped at watchpoint \"%2\"").arg(subject, extraText);
        break;
    case 6:
        return forkText.isEmpty() ? tr("Process forked.") : forkText;
    case 7:
        return tr("Process executed a new program: %1").arg(extraText);
    case 8:
        return tr("%1 exited.").arg(subject);
    case 9:
        text = tr("Memory error detected");
        // The sentence already names the cause, so the signal is removed to keep the signal step
        // below from adding it.
        sig.clear();
        // Known reasons are replaced by readable wording; any other reason is kept as it came and
        // shown unchanged.
        if (reason == QLatin1String("free reuse")) {
            reason = tr("read/write of freed memory");
        } else if (reason == QLatin1String("buffer overflow")) {
            reason = tr("read/write beyond end of allocation");
        } else if (reason == QLatin1String("buffer underrun")) {
            reason = tr("read/write before start of allocation");
        } else if (reason == QLatin1String("null pointer")) {
            // This text brings its own full stop because the guard-page note may follow it as a
            // paragraph of its own.
            reason = tr("null pointer dereference or unaligned memory access.");
            if (!noGuardPageNote)
                reason += tr("\n\nNote: the latter may sometimes occur spuriously if guard pages are enabled.");
        }
        break;
    case 10:
        text = tr("%1 stopped at a tracepoint when stepping").arg(subject);
        break;
    case 13:
        text = tr("%1 can no longer be debugged due to an internal %2 error").arg(subject, engineName);
        break;
    case 15:
        text = tr("%1 launched a CUDA kernel").arg(subject);
        break;
    case 16:
        text = tr("One or more breakpoints could not be inserted into the target process.");
        break;
    default:
        text = tr("%1 stopped").arg(subject);
        break;
    }

    appendLocation(text);

    // A non-empty signal can only have come from the status, so m_status may be dereferenced in
    // this block.
    if (!sig.isEmpty()) {
        if (sig == QLatin1String("<unknown>")) {
            text += tr(" with an unknown signal");
        } else {
            const QString description = m_status->signalDescription();
            text += description.isEmpty() ? tr(" with signal %1").arg(sig)
                                          : tr(" with signal %1 (%2)").arg(sig, description);
        }
    }

    const bool realReason = isRealReason(reason);
    // A memory error with a usable reason ends in a colon, since the reason follows as its
    // explanation: "Memory error detected:", an empty line, then "read/write of freed memory".
    if (st == 9 && realReason)
        text += QLatin1Char(':');
    else if (!text.endsWith(QLatin1Char('.')))
        // A sentence that already ends in a full stop (state 16 with nothing
        // appended) does not get a second one.
        text += QLatin1Char('.');

    if (realReason) {
        text += QLatin1String("\n\n");
        // Only memory errors show the bare reason; the others need the label because their
        // sentence does not lead up to it.
        text += st == 9 ? reason : tr("Reason/Origin: %1").arg(reason);
    }

    QStringList extraLines;
    // Values are shown for watchpoints only, and an empty one is left out. After a merge they may
    // hold the "<multiple values>" placeholder.
    if (st == 5 && m_status) {
        if (!m_status->oldValue().isEmpty())
            extraLines.append(tr("Old value: %1").arg(m_status->oldValue()));
        if (!m_status->newValue().isEmpty())
            extraLines.append(tr("New value: %1").arg(m_status->newValue()));
    } else if (st == 15 && m_status && !m_status->cudaKernelName().isEmpty()) {
        extraLines.append(tr("Kernel Name: %1").arg(m_status->cudaKernelName()));
    }
    for (int i = 0; i < extraLines.size(); ++i) {
        // Without a reason the first extra line gets two line breaks, which leaves an empty line
        // after the sentence. With a reason it gets one and stands directly below it.
        if (i == 0 && !realReason)
            text += QLatin1Char('\n');
        text += QLatin1Char('\n');
        text += extraLines.at(i);
    }
    return text;
}

// Shorter than describe: the state, signal and reason are not looked at, and no full stop is
// added.
QString StopResponse::describeStopped(int subjectMode) const
{
    const int thread = m_status ? m_status->thread() : -1;
    const QString subject = subjectMode == 1 ? tr("<what>") : tr("Thread %0").arg(thread);
    QString text = tr("%1 stopped").arg(subject);
    appendLocation(text);
    return text;
}

// ------------------------------------------------------------ document form

QDomDocument *StopResponse::toDocument() const
{
    // The caller takes over the document. Null parts are left out, so reading the form back leaves
    // them unset.
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("stop"));
    document->appendChild(root);

    if (m_position)
        appendPart(*document, root, QStringLiteral("position"), m_position);
    if (m_status)
        appendPart(*document, root, QStringLiteral("status"), m_status);
    if (m_signalResponse)
        appendPart(*document, root, QStringLiteral("signal"), m_signalResponse);

    // Written even when the list is empty, because fromDocument returns false if this parameter is
    // missing.
    QDomElement watches = appendParameter(*document, root, QStringLiteral("deleted_watches"),
                                          QStringLiteral("int list"));
    for (int i = 0; i < m_deletedWatches.size(); ++i) {
        QDomElement item = document->createElement(QStringLiteral("item"));
        // The index carries the order of the list; the reader sorts by it and does not rely on the
        // order of the elements.
        item.setAttribute(QStringLiteral("index"), QString::number(i));
        item.setAttribute(QStringLiteral("type"), QStringLiteral("QString"));
        item.appendChild(document->createTextNode(QString::number(m_deletedWatches.at(i))));
        watches.appendChild(item);
    }
    // Language 0 is also the member's initial value, so leaving it out reads back the same in a
    // new object.
    if (m_language != 0) {
        QDomElement language = appendParameter(*document, root, QStringLiteral("language"), QStringLiteral("QString"));
        language.appendChild(document->createTextNode(languageName(m_language)));
    }
    QDomElement symbols = appendParameter(*document, root, QStringLiteral("symbols changed"), QStringLiteral("bool"));
    symbols.appendChild(document->createTextNode(yesNo(m_symbolsChanged)));
    QDomElement cuda = appendParameter(*document, root, QStringLiteral("cuda context event"), QStringLiteral("bool"));
    cuda.appendChild(document->createTextNode(yesNo(m_cudaContextEvent)));
    return document;
}

// Succeeds only if both a status and the deleted watches were found; the other parameters are
// optional. Values are stored while reading, so a false result can leave the object partly filled.
bool StopResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("stop"))
        return false;

    bool statusRead = false;
    bool watchesRead = false;
    for (QDomNode node = element.firstChild(); !node.isNull() && node.isElement(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.tagName() != QLatin1String("parameter"))
            continue;
        const QString name = child.attribute(QStringLiteral("name"));
        const QString type = child.attribute(QStringLiteral("type"));
        // Compares name and type together, so a known name with another type matches no branch and
        // is skipped.
        auto is = [&](const char *n, const char *t) {
            return name == QLatin1String(n) && type == QLatin1String(t);
        };

        if (is("position", "position")) {
            auto *position = new PositionResponse;
            // The new part is handed to the stop before it is filled, so it is already owned if
            // reading returns early.
            setPosition(position);
            position->fromDomElement(child.firstChild().toElement());
        } else if (is("status", "status")) {
            auto *status = new StatusResponse;
            setStatus(status);
            status->fromDomElement(child.firstChild().toElement());
            // A status that is still empty after reading fails the whole stop, whereas the
            // position and signal parts are kept without such a check.
            if (status->isEmpty())
                return false;
            statusRead = true;
        } else if (is("signal", "signal")) {
            auto *signal = new SignalResponse;
            setSignalResponse(signal);
            signal->fromDomElement(child.firstChild().toElement());
        } else if (is("deleted_watches", "int list")) {
            // The map sorts by index: items with index 1 value 7 and index 0 value 5 give [5, 7].
            // When an index occurs twice, the later item replaces the earlier one.
            QMap<int, int> byIndex;
            for (QDomNode itemNode = child.firstChild(); !itemNode.isNull() && itemNode.isElement();
                 itemNode = itemNode.nextSibling()) {
                const QDomElement item = itemNode.toElement();
                if (item.tagName() != QLatin1String("item"))
                    continue;
                bool indexOk = false;
                bool valueOk = false;
                const int index = item.attribute(QStringLiteral("index")).toInt(&indexOk, 10);
                const int value = item.text().toInt(&valueOk, 10);
                // One unreadable index or value rejects the whole form; nothing from this list has
                // reached the member at that point.
                if (!indexOk || !valueOk)
                    return false;
                byIndex.insert(index, value);
            }
            // Adds to the entries already present instead of replacing them, so reading into a
            // used object makes the list longer.
            for (auto it = byIndex.constBegin(); it != byIndex.constEnd(); ++it)
                m_deletedWatches.append(it.value());
            watchesRead = true;
        } else if (is("language", "QString")) {
            m_language = languageFromName(child.text());
        } else if (is("symbols changed", "bool")) {
            m_symbolsChanged = isYes(child.text());
        } else if (is("cuda context event", "bool")) {
            m_cudaContextEvent = isYes(child.text());
        }
    }
    return statusRead && watchesRead;
}
