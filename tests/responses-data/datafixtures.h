#pragma once

// Reading the recorded data replies of these tests through the reply
// factory, and writing them back.

#include "replyreading.h"

namespace DataFixtures {

using ReplyReading::fromText;
using ReplyReading::roundTrip;

inline QString fixtureText(const QString &name)
{
    return TestSupport::fixtureText(QStringLiteral("responses-data/") + name);
}

template <typename T>
QExplicitlySharedDataPointer<T> fromFixture(const char *name)
{
    return ReplyReading::fromFixture<T>(QStringLiteral("responses-data"), QString::fromLatin1(name));
}

} // namespace DataFixtures
