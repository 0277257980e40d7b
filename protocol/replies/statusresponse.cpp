#include "protocol/replies/statusresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>

KYR_REGISTER_RESPONSE("status", StatusResponse)

namespace {

// The switch in fromDocument has no default branch, so a new enumerator needs its own case there
// as well as a row in the table; without the case its parameter would be matched and then dropped.
enum class StatusField { Breakpoints, Signal, SignalDescription, State, Pids, OldValue, NewValue, NewTarget,
                         Thread, CudaKernelName };

struct ParameterRow
{
    StatusField field;
    const char *name;
    const char *type;
};

// The document form's parameters, in the order they are written and matched.
const ParameterRow parameterRows[] = {
    {StatusField::Breakpoints, "breakpoints", "QList<int>"},
    {StatusField::Signal, "signal", "QString"},
    {StatusField::SignalDescription, "signal description", "QString"},
    {StatusField::State, "state", "int"},
    {StatusField::Pids, "pids", "QList<int>"},
    {StatusField::OldValue, "oldvalue", "QString"},
    {StatusField::NewValue, "newvalue", "QString"},
    {StatusField::NewTarget, "new target", "QString"},
    {StatusField::Thread, "thread", "int"},
    {StatusField::CudaKernelName, "cuda kernel name", "QString"},
};

void appendParameter(QDomDocument &document, QDomElement &parent, const char *name, const char *type,
                     const QString &text)
{
    QDomElement parameter = document.createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), QLatin1String(name));
    parameter.setAttribute(QStringLiteral("type"), QLatin1String(type));
    // An empty text adds no text node, but the parameter element is still appended, so a reader
    // can tell it from a parameter that was left out.
    if (!text.isEmpty())
        parameter.appendChild(document.createTextNode(text));
    parent.appendChild(parameter);
}

} // namespace

StatusResponse::StatusResponse()
    : Response(QStringLiteral("status"))
{
}

StatusResponse::~StatusResponse() = default;

bool StatusResponse::needsAttention(bool ignoreBreakpoints) const
{
    if (m_state == 4)
        return false;
    // Only state 2 is covered by the flag; a watchpoint stop (state 5) still counts when
    // breakpoints are ignored.
    if (ignoreBreakpoints && m_state == 2)
        return false;
    // The match ignores case and looks anywhere in the name: "SIGINT" gives false, "SIGSEGV" gives
    // true, and so does an empty signal name.
    if (m_state == 3)
        return !m_signal.contains(QLatin1String("INT"), Qt::CaseInsensitive);
    return true;
}

QString StatusResponse::intListToText(const QList<int> &list)
{
    QStringList parts;
    parts.reserve(list.size());
    for (int value : list)
        parts.append(QString::number(value));
    return parts.join(QLatin1Char(','));
}

QString StatusResponse::intListToText(const QVector<int> &list)
{
    return intListToText(list.toList());
}

// Example: "3,x,7" gives [3, 0, 7] with *ok false. Reading goes on after a bad field, so the
// result has as many entries as the text has fields.
QList<int> StatusResponse::intListFromText(const QString &text, bool *ok)
{
    bool allRead = true;
    QList<int> list;
    const QVector<QStringRef> fields = text.splitRef(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QStringRef &field : fields) {
        bool fieldOk = false;
        const qlonglong value = field.toLongLong(&fieldOk, 10);
        if (!fieldOk) {
            allRead = false;
            // The 0 holds the place of the bad field, so later numbers keep their positions.
            list.append(0);
        } else {
            list.append(int(value));
        }
    }
    if (ok)
        *ok = allRead;
    return list;
}

void StatusResponse::readParam(const QString &name, const QString &parameterText)
{
    // A parameter that was sent sets its field, also when its text is empty.
    const QString value = parameterText.isNull() ? QString(QLatin1String("")) : parameterText;
    // No ok pointer is passed for the lists, so a bad field becomes 0 without a damage note; only
    // the state reports one.
    if (name == QLatin1String("breakpoints")) {
        m_breakpoints = intListFromText(value).toVector();
    } else if (name == QLatin1String("signal")) {
        m_signal = value;
    } else if (name == QLatin1String("signal description")) {
        m_signalDescription = value;
    } else if (name == QLatin1String("oldvalue")) {
        m_oldValue = value;
    } else if (name == QLatin1String("newvalue")) {
        m_newValue = value;
    } else if (name == QLatin1String("new target")) {
        m_newTarget = value;
    } else if (name == QLatin1String("cuda kernel name")) {
        m_cudaKernelName = value;
    } else if (name == QLatin1String("state")) {
        bool ok = false;
        // toInt returns 0 on failure, so a bad text replaces the old state with 0, which is
        // described as a plain stop. fromDocument instead keeps the old state in that case.
        m_state = value.toInt(&ok, 10);
        // An empty state reads as 0 without complaint.
        if (!ok && !value.isEmpty())
            noteDamage(QStringLiteral("parameter \"state\" is \"%1\", not a number").arg(value.left(40)));
    } else if (name == QLatin1String("thread")) {
        m_thread = value.toInt(nullptr, 10);
    } else if (name == QLatin1String("pids")) {
        m_pids = intListFromText(value);
    }
}

// The caller owns the returned document and must delete it, as the stop reply does after copying
// its root element.
QDomDocument *StatusResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("status"));
    document->appendChild(root);

    if (!m_breakpoints.isEmpty())
        appendParameter(*document, root, "breakpoints", "QList<int>", intListToText(m_breakpoints));
    if (!m_signal.isEmpty())
        appendParameter(*document, root, "signal", "QString", m_signal);
    if (!m_signalDescription.isEmpty())
        appendParameter(*document, root, "signal description", "QString", m_signalDescription);
    // Written without a condition, since fromDocument returns false when it has read no state.
    appendParameter(*document, root, "state", "int", QString::number(m_state));
    if (!m_pids.isEmpty())
        appendParameter(*document, root, "pids", "QList<int>", intListToText(m_pids));
    if (!m_oldValue.isEmpty())
        appendParameter(*document, root, "oldvalue", "QString", m_oldValue);
    if (!m_newValue.isEmpty())
        appendParameter(*document, root, "newvalue", "QString", m_newValue);
    // The test is for null, not for empty: readParam turns a null text into an empty one, so a
    // target that was sent without text is still written, while one that was not sent is left out.
    // The kernel name follows the same rule.
    if (!m_newTarget.isNull())
        appendParameter(*document, root, "new target", "QString", m_newTarget);
    // -1 means that no single thread applies, either because none was set or because a merge
    // cleared it.
    if (m_thread != -1)
        appendParameter(*document, root, "thread", "int", QString::number(m_thread));
    if (!m_cudaKernelName.isNull())
        appendParameter(*document, root, "cuda kernel name", "QString", m_cudaKernelName);
    return document;
}

// The root is checked before anything is stored. After that each parameter is stored as it is
// read, so a false result can leave some fields already changed.
bool StatusResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("status"))
        return false;

    bool stateRead = false;
    // The loop ends at the first child that is not an element, such as a text node or an XML
    // comment; parameters behind it are not read.
    for (QDomNode node = element.firstChild(); !node.isNull() && node.isElement(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.tagName() != QLatin1String("parameter"))
            continue;
        const QString name = child.attribute(QStringLiteral("name"));
        const QString type = child.attribute(QStringLiteral("type"));
        const ParameterRow *row = nullptr;
        for (const ParameterRow &candidate : parameterRows) {
            // Both parts must match: a parameter "state" of type "QString" finds no row and is
            // skipped, and the form then counts as having no state.
            if (name == QLatin1String(candidate.name) && type == QLatin1String(candidate.type)) {
                row = &candidate;
                break;
            }
        }
        if (!row)
            continue;

        const QString text = child.text();
        // Stays true for the text fields, which accept any content; only the number and list cases
        // can clear it.
        bool ok = true;
        switch (row->field) {
        case StatusField::Breakpoints:
            m_breakpoints = intListFromText(text, &ok).toVector();
            break;
        case StatusField::Pids:
            m_pids = intListFromText(text, &ok);
            break;
        case StatusField::State: {
            const int value = text.toInt(&ok, 10);
            // The parsed number goes through a local value so that a failed conversion, which
            // yields 0, does not overwrite the state.
            if (ok) {
                m_state = value;
                stateRead = true;
            }
            break;
        }
        case StatusField::Thread: {
            const int value = text.toInt(&ok, 10);
            if (ok)
                m_thread = value;
            break;
        }
        case StatusField::Signal:
            m_signal = text;
            break;
        case StatusField::SignalDescription:
            m_signalDescription = text;
            break;
        case StatusField::OldValue:
            m_oldValue = text;
            break;
        case StatusField::NewValue:
            m_newValue = text;
            break;
        case StatusField::NewTarget:
            m_newTarget = text;
            break;
        case StatusField::CudaKernelName:
            m_cudaKernelName = text;
            break;
        }
        if (!ok)
            return false;
    }
    return stateRead;
}
