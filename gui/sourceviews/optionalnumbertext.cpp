/*
 * Turns an int or a double into text, or into a translated "n/a" when the caller passes false,
 * whatever the value holds.
 */
#include "gui/sourceviews/optionalnumbertext.h"

#include <QCoreApplication>

namespace {

QString notAvailable()
{
    return QCoreApplication::translate("OptionalNumberText", "n/a");
}

} // namespace

QString numberOrNotAvailable(int value, bool valid)
{
    return valid ? QString::number(value) : notAvailable();
}

QString numberOrNotAvailable(double value, bool valid)
{
    return valid ? QString::number(value, 'g', 6) : notAvailable();
}
