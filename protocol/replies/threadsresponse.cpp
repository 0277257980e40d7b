#include "protocol/replies/threadsresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("threads", ThreadsResponse)

ThreadsResponse::ThreadsResponse()
    : Response(QStringLiteral("threads"))
{
}

ThreadsResponse::~ThreadsResponse()
{
    qDeleteAll(m_threads);
}

int ThreadsResponse::addThread(ThreadResponse *thread)
{
    m_threads.append(thread);
    return m_threads.size() - 1;
}

ThreadResponse *ThreadsResponse::at(int index) const
{
    if (index < 0 || index >= m_threads.size())
        return nullptr;
    return m_threads.at(index);
}

ThreadResponse *ThreadsResponse::current() const
{
    return at(m_currentIndex);
}

bool ThreadsResponse::hasGpuThreads() const
{
    for (const ThreadResponse *thread : m_threads) {
        if (thread->gpuThreads())
            return true;
    }
    return false;
}

void ThreadsResponse::nestedResponse(const QString &name, std::unique_ptr<Response> child)
{
    if (name == QLatin1String("thread") && dynamic_cast<ThreadResponse *>(child.get()))
        addThread(static_cast<ThreadResponse *>(child.release()));
}

void ThreadsResponse::readAttributes(const QString &elementName, const SaxAttributes &attributes)
{
    if (elementName == QLatin1String("response") && attributes.value(QLatin1String("name")) == QLatin1String("threads")) {
        m_currentIndex = attributes.value(QLatin1String("active")).toInt(nullptr, 10);
        m_hiddenCount = attributes.value(QLatin1String("hidden_count")).toInt(nullptr, 10);
        return;
    }
    qWarning("Unrecognised nested response \"%s\" given to ThreadsResponse", qPrintable(elementName));
}

void ThreadsResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("active"), QString::number(m_currentIndex));
    writer.writeAttribute(QStringLiteral("hidden_count"), QString::number(m_hiddenCount));
    for (const ThreadResponse *thread : m_threads) {
        writer.writeStartElement(QStringLiteral("response"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("thread"));
        thread->writeBody(writer);
        writer.writeEndElement();
    }
}
