#pragma once

// The parsed form of the memory debugger's guard-page option text: a
// comma-separated list read left to right, later items overriding earlier
// ones: "check-guard-top" (guard pages after the block), "check-guard-bottom"
// (before the block), "guard-pages=N" and "off".

#include <QString>

class GuardPageOptions
{
public:
    explicit GuardPageOptions(const QString &text = QString());

    // 1: the guard pages follow the block, 0: they precede it.
    int checkTop = 1;
    bool enabled = false;
    int pageCount = 1;
};
