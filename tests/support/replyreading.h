#pragma once

// Reading recorded replies through the reply factory, and writing them
// back, for the reply tests of every folder.

#include "protocol/replies/response.h"
#include "protocol/replies/responsefactory.h"
#include "testsupport.h"

#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QtGlobal>

namespace ReplyReading {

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

// The text of tests/fixtures/<folder>/<name>, with a warning when missing.
inline QString fixtureText(const QString &folder, const QString &name)
{
    const QString text = TestSupport::fixtureText(folder + QLatin1Char('/') + name);
    if (text.isEmpty())
        qWarning("missing fixture %s/%s", qPrintable(folder), qPrintable(name));
    return text;
}

template <typename T>
QExplicitlySharedDataPointer<T> fromFixture(const QString &folder, const QString &name)
{
    return fromText<T>(fixtureText(folder, name));
}

// The reply written with toString() and read back through the factory.
template <typename T>
QExplicitlySharedDataPointer<T> roundTrip(const T &reply)
{
    return fromText<T>(reply.toString());
}

} // namespace ReplyReading
