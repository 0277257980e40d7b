#pragma once

// The recorded replies of these tests (tests/fixtures/responses-debug/),
// read through the reply factory with the data-reply helpers.

#include "datafixtures.h"

namespace DebugFixtures {

using DataFixtures::fromText;
using DataFixtures::roundTrip;

inline QString debugFixtureText(const char *name)
{
    const QString text = TestSupport::fixtureText(QStringLiteral("responses-debug/") + QLatin1String(name));
    if (text.isEmpty())
        qWarning("missing fixture %s", name);
    return text;
}

template <typename T>
QExplicitlySharedDataPointer<T> fromDebugFixture(const char *name)
{
    return fromText<T>(debugFixtureText(name));
}

} // namespace DebugFixtures
