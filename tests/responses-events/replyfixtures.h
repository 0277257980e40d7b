#pragma once

// Reading the recorded replies of these tests through the reply factory.

#include "protocol/replies/response.h"
#include "protocol/replies/responsefactory.h"
#include "testsupport.h"

#include <QExplicitlySharedDataPointer>
#include <QFile>
#include <QString>
#include <QTest>

namespace ReplyFixtures {

inline QString fixtureText(const QString &name)
{
    return TestSupport::fixtureText(QStringLiteral("responses-events/") + name);
}

// The reply the factory builds from a text, held by a shared pointer.
template <typename T>
QExplicitlySharedDataPointer<T> fromText(const QString &text)
{
    Response *response = ResponseFactory::createResponse(text);
    T *typed = dynamic_cast<T *>(response);
    if (!typed)
        delete response;
    return QExplicitlySharedDataPointer<T>(typed);
}

template <typename T>
QExplicitlySharedDataPointer<T> fromFixture(const QString &name)
{
    const QString text = fixtureText(name);
    if (text.isEmpty())
        qWarning("missing fixture %s", qPrintable(name));
    return fromText<T>(text);
}

// A new reply of type T that reads `text` with its own parse() (the document
// form for the DOM-read replies).
template <typename T>
QExplicitlySharedDataPointer<T> parsed(const QString &text, bool *ok = nullptr)
{
    QExplicitlySharedDataPointer<T> reply(new T);
    const bool result = reply->parse(text);
    if (ok)
        *ok = result;
    return reply;
}

} // namespace ReplyFixtures
