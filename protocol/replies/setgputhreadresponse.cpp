/*
 * Reads, writes and merges the reply about a change of GPU thread: a process number, a thread
 * index, a flag for the current process, and kernel and error texts. Reading takes the start tag's
 * attributes first and the thread from idx elements after it, and writing follows the same layout.
 * Merging lets a reply that changed the current process win over one that did not.
 */
#include "protocol/replies/setgputhreadresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("set cuda thread", SetGpuThreadResponse)

SetGpuThreadResponse::SetGpuThreadResponse()
    : ResponseAdaptor<SetGpuThreadResponse>(QStringLiteral("set cuda thread"))
{
}

SetGpuThreadResponse::~SetGpuThreadResponse() = default;

bool SetGpuThreadResponse::readXml(QXmlStreamReader &reader, QString *)
{
    // The reader must still be on the reply's start element, because its attributes are lost once
    // readNext() moves on.
    const QXmlStreamAttributes attributes = reader.attributes();
    m_validProcess = attributes.value(QLatin1String("valid_proc")).toInt(nullptr, 10);
    m_changedOnCurrentProcess = attributes.value(QLatin1String("changed_on_current_proc")) == QLatin1String("yes");
    m_kernel = attributes.value(QLatin1String("kernel")).toString();
    m_error = attributes.value(QLatin1String("error")).toString();
    while (!reader.atEnd() && !reader.hasError()) {
        // End tags and text are skipped, so the loop runs until a start element other than idx,
        // the end of the input or an error.
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String("idx"))
            break;
        m_thread.readXmlAttributes(reader.attributes());
    }
    return true;
}

void SetGpuThreadResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("valid_proc"), QString::number(m_validProcess));
    writer.writeAttribute(QStringLiteral("changed_on_current_proc"), yesNo(m_changedOnCurrentProcess));
    writer.writeAttribute(QStringLiteral("kernel"), m_kernel);
    writer.writeAttribute(QStringLiteral("error"), m_error);
    writer.writeStartElement(QStringLiteral("idx"));
    m_thread.writeAttributes(writer);
    writer.writeEndElement();
}

bool SetGpuThreadResponse::mergeTyped(const Command *, SetGpuThreadResponse *other)
{
    // Once this reply has the flag set, only another flagged reply replaces it. Without the flag,
    // any reply with a process does, so the last one merged stays. Kernel and error texts are not
    // taken over here.
    if (other->m_changedOnCurrentProcess
        || (!m_changedOnCurrentProcess && other->m_validProcess != NoProcess)) {
        m_validProcess = other->m_validProcess;
        m_thread = other->m_thread;
        m_changedOnCurrentProcess = other->m_changedOnCurrentProcess;
    }
    // Tested after the step above, so it sees the process number just adopted. With no process on
    // either side, the other reply fills just the gaps, and the first kernel and error text found
    // are kept.
    if (m_validProcess == NoProcess && other->m_validProcess == NoProcess) {
        if (!m_thread.isValid())
            m_thread = other->m_thread;
        if (m_kernel.isEmpty())
            m_kernel = other->m_kernel;
        if (m_error.isEmpty())
            m_error = other->m_error;
    }
    return true;
}
