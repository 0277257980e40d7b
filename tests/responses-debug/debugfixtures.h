#pragma once

// The recorded replies of these tests (tests/fixtures/responses-debug/),
// read through the reply factory.

#include "replyreading.h"

namespace DebugFixtures {

using ReplyReading::fromText;
using ReplyReading::roundTrip;

inline QString debugFixtureText(const char *name)
{
    return ReplyReading::fixtureText(QStringLiteral("responses-debug"), QString::fromLatin1(name));
}

template <typename T>
QExplicitlySharedDataPointer<T> fromDebugFixture(const char *name)
{
    return fromText<T>(debugFixtureText(name));
}

} // namespace DebugFixtures
