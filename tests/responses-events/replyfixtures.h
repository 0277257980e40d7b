#pragma once

// Reading the recorded replies of these tests through the reply factory.

#include "replyreading.h"

#include <QExplicitlySharedDataPointer>
#include <QFile>
#include <QString>
#include <QTest>

namespace ReplyFixtures {

inline QString fixtureText(const QString &name)
{
    return TestSupport::fixtureText(QStringLiteral("responses-events/") + name);
}

using ReplyReading::fromText;

template <typename T>
QExplicitlySharedDataPointer<T> fromFixture(const QString &name)
{
    return ReplyReading::fromFixture<T>(QStringLiteral("responses-events"), name);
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
