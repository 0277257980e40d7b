/*
 * Turns the calls a reply builder makes into lines of text, so that a test can compare a whole run
 * with an expected list. Handlers and replies append to one shared log, each line starting with
 * the label of the object that was called. The reply type holds a handler and forwards its calls
 * to it, so both log in the same form. Binding the recording replies to the factory comes first;
 * replies the factory then makes for those names log themselves.
 */
#pragma once

// Replies and handlers that record every call the reply builder makes, for
// the builder and factory tests.

#include "protocol/replies/response.h"
#include "protocol/replies/responsefactory.h"

#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// Shared log of all calls, in order.
inline QStringList &callLog()
{
    // One list serves the whole process, so lines of an earlier test stay in it until a caller
    // clears it through the returned reference.
    static QStringList log;
    return log;
}

inline QString attributeText(const SaxAttributes &attributes)
{
    QStringList parts;
    for (int i = 0; i < attributes.count(); ++i)
        parts << attributes.qName(i) + QLatin1Char('=') + attributes.value(i);
    return parts.join(QLatin1Char(','));
}

class RecordingHandler : public SaxHandler
{
public:
    explicit RecordingHandler(const QString &label) : m_label(label) {}

    SaxHandler *getNestedStruct(const QString &elementName) override
    {
        callLog() << m_label + QStringLiteral(": nested? ") + elementName;
        if (elementName == QLatin1String("range")) {
            m_children.emplace_back(new RecordingHandler(QStringLiteral("range")));
            return m_children.back().get();
        }
        // Returning the handler itself makes it its own child: the calls for the inner element are
        // logged under the same label.
        if (elementName == QLatin1String("self"))
            return this;
        return nullptr;
    }
    // Both kinds of child are logged alike. Children made by
    // getNestedStruct are members; replies made by the builder are kept.
    void nestedStructEnded(const QString &name, SaxHandler *) override
    {
        callLog() << m_label + QStringLiteral(": child ") + name;
    }
    void nestedResponse(const QString &name, std::unique_ptr<Response> child) override
    {
        callLog() << m_label + QStringLiteral(": child ") + name;
        // Keeping the reply here delays its destruction until this handler goes, which is when the
        // live count drops.
        m_taken.push_back(std::move(child));
    }
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override
    {
        callLog() << m_label + QStringLiteral(": attributes ") + elementName + QLatin1Char(' ')
                + attributeText(attributes);
    }
    void readParam(const QString &name, const QString &value) override
    {
        callLog() << m_label + QStringLiteral(": param ") + name + QLatin1Char('=') + value;
    }
    void readListItem(const QString &name, const QString &value) override
    {
        callLog() << m_label + QStringLiteral(": item ") + name + QLatin1Char('=') + value;
    }

protected:
    QString m_label;
    // The children are held by pointer, so addresses already handed out stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<RecordingHandler>> m_children;
    std::vector<std::unique_ptr<Response>> m_taken;
};

// A reply that records like RecordingHandler. Counts live instances so that
// tests see replies freed.
class RecordingResponse : public Response
{
public:
    explicit RecordingResponse(const QString &name) : Response(name), m_handler(name) { ++liveCount(); }
    ~RecordingResponse() override { --liveCount(); }

    static int &liveCount()
    {
        static int count = 0;
        return count;
    }

    SaxHandler *getNestedStruct(const QString &elementName) override
    {
        SaxHandler *child = m_handler.getNestedStruct(elementName);
        // For "self" the inner handler answers with its own address. That is swapped for this
        // reply, so that the builder goes on talking to the reply and not to its member.
        return child == &m_handler ? this : child;
    }
    void nestedStructEnded(const QString &name, SaxHandler *child) override
    {
        // Reverses the swap made in getNestedStruct(), so the inner handler sees itself as the
        // child that ended.
        m_handler.nestedStructEnded(name, child == this ? static_cast<SaxHandler *>(&m_handler) : child);
    }
    void nestedResponse(const QString &name, std::unique_ptr<Response> child) override
    {
        m_handler.nestedResponse(name, std::move(child));
    }
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override
    {
        m_handler.readAttributes(elementName, attributes);
    }
    void readParam(const QString &name, const QString &value) override { m_handler.readParam(name, value); }
    void readListItem(const QString &name, const QString &value) override
    {
        m_handler.readListItem(name, value);
    }

private:
    RecordingHandler m_handler;
};

// Binds every name read element by element to a RecordingResponse.
inline void registerRecordingResponses()
{
    // The lambda copies the name, because the factory calls it after the loop variable is gone.
    for (const QString &name : ResponseFactory::saxResponseNames()) {
        ResponseFactory::registerResponse(name, [name]() -> Response * { return new RecordingResponse(name); });
    }
}
