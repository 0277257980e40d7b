#pragma once

// What the session tests of the main GUI share: a parser of the common
// options whose interactive answer is chosen by the test.

#include "config/interactivetoolargparser.h"

#include <QStringList>

class SessionTestParser : public InteractiveToolArgParser
{
    Q_OBJECT

public:
    explicit SessionTestParser(const QStringList &arguments, bool interactive = true)
        : InteractiveToolArgParser(QStringList{QStringLiteral("/inst/libexec/corveth.bin")} + arguments, 0),
          m_interactive(interactive)
    {
        postProcess();
    }
    bool isInteractive() const override { return m_interactive; }

private:
    bool m_interactive = true;
};
