/*
 * Reads the option text item by item into the public fields, which keep their header defaults for
 * whatever the text leaves out; an item it does not know is logged and the rest is still read.
 */
#include "debugger/gui/memory/guardpageoptions.h"

#include <QDebug>
#include <QStringList>

GuardPageOptions::GuardPageOptions(const QString &text)
{
    static const QString countPrefix = QStringLiteral("guard-pages=");
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (item == QLatin1String("check-guard-top")) {
            enabled = true;
            checkTop = 1;
        } else if (item == QLatin1String("check-guard-bottom")) {
            enabled = true;
            checkTop = 0;
        } else if (item.startsWith(countPrefix)) {
            pageCount = item.mid(countPrefix.size()).toInt();
        } else if (item == QLatin1String("off")) {
            // Clears only the switch: a place or page count read earlier stays.
            enabled = false;
        } else {
            qDebug("Error: unknown guard page option: %s", qPrintable(item));
        }
    }
}
