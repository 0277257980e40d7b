#pragma once

// Reading the recorded data replies of these tests through the reply
// factory, and writing them back.

#include "protocol/replies/response.h"
#include "protocol/replies/responsefactory.h"
#include "testsupport.h"

#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QtGlobal>

namespace DataFixtures {

inline QString fixtureText(const QString &name)
{
    return TestSupport::fixtureText(QStringLiteral("responses-data/") + name);
}

// The reply the factory builds from a text, as T (null when it built
// another class or nothing).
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
QExplicitlySharedDataPointer<T> fromFixture(const char *name)
{
    const QString text = fixtureText(QString::fromLatin1(name));
    if (text.isEmpty())
        qWarning("missing fixture %s", name);
    return fromText<T>(text);
}

// The reply written with toString() and read back through the factory.
template <typename T>
QExplicitlySharedDataPointer<T> roundTrip(const T &reply)
{
    return fromText<T>(reply.toString());
}

} // namespace DataFixtures
