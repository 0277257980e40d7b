#include "protocol/replies/threadresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("thread", ThreadResponse)


ThreadResponse::ThreadResponse() = default;

ThreadResponse::~ThreadResponse()
{
    delete m_stack;
    delete m_gpuThreads;
}

void ThreadResponse::setStack(StackResponse *stack)
{
    if (stack == m_stack)
        return;
    delete m_stack;
    m_stack = stack;
}

StackResponse *ThreadResponse::stack() const
{
    if (!m_gpuThreads)
        return m_stack;
    if (!m_gpuThreads->isActive())
        return nullptr;
    const GpuThreadRange range = m_gpuThreads->currentRange();
    if (range.low().isValid() && range.high().isValid()) {
        // The copy shares the stack with the part's own range, which keeps
        // it alive.
        return range.stack();
    }
    qWarning("Couldn't find current range when getting stack");
    return nullptr;
}

SaxHandler *ThreadResponse::getNestedStruct(const QString &elementName)
{
    if (elementName == QLatin1String("gputhreads")) {
        delete m_gpuThreads;
        m_gpuThreads = new GpuThreadsResponse;
        return m_gpuThreads;
    }
    return nullptr;
}

void ThreadResponse::nestedResponse(const QString &name, std::unique_ptr<Response> child)
{
    if (name == QLatin1String("stack")) {
        // A child of another class leaves the thread without a stack.
        auto *stack = dynamic_cast<StackResponse *>(child.get());
        if (stack)
            child.release();
        setStack(stack);
        return;
    }
    qWarning("Unrecognised nested response \"%s\" given to ThreadResponse", qPrintable(name));
}

void ThreadResponse::readAttributes(const QString &elementName, const SaxAttributes &attributes)
{
    if (elementName != QLatin1String("response") || attributes.value(QLatin1String("name")) != QLatin1String("thread"))
        return;
    auto number = [&](const char *key) { return attributes.value(QLatin1String(key)).toInt(nullptr, 10); };
    auto flag = [&](const char *key) { return attributes.value(QLatin1String(key)) == QLatin1String("yes"); };
    m_gid = number("gid");
    m_id = number("id");
    m_atBreakpoint = flag("atbreakpoint");
    m_isOmpControl = flag("is_omp_control");
    m_isSystem = flag("is_system");
    m_architecture = attributes.value(QLatin1String("architecture"));
    if (m_architecture.isNull())
        m_architecture = QLatin1String("");
    m_modelId = number("modelid");
    m_displayId = number("displayid");
    m_extra = attributes.value(QLatin1String("extra"));
}

void ThreadResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("gid"), QString::number(m_gid));
    writer.writeAttribute(QStringLiteral("id"), QString::number(m_id));
    writer.writeAttribute(QStringLiteral("atbreakpoint"), yesNo(m_atBreakpoint));
    writer.writeAttribute(QStringLiteral("is_omp_control"), yesNo(m_isOmpControl));
    writer.writeAttribute(QStringLiteral("is_system"), yesNo(m_isSystem));
    writer.writeAttribute(QStringLiteral("architecture"), m_architecture);
    writer.writeAttribute(QStringLiteral("modelid"), QString::number(m_modelId));
    writer.writeAttribute(QStringLiteral("displayid"), QString::number(m_displayId));
    if (!m_extra.isNull())
        writer.writeAttribute(QStringLiteral("extra"), m_extra);
    if (m_stack) {
        writer.writeStartElement(QStringLiteral("response"));
        writer.writeAttribute(QStringLiteral("name"), m_stack->name());
        m_stack->writeBody(writer);
        writer.writeEndElement();
    }
    if (m_gpuThreads) {
        writer.writeStartElement(QStringLiteral("gputhreads"));
        m_gpuThreads->writeBody(writer);
        writer.writeEndElement();
    }
}
