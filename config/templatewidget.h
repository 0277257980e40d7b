#pragma once
// Helpers of the queue-template parameter form.
#include <QString>

class TemplateWidget
{
public:
    // The position (from 0) of value among the choices of a select field, or
    // -1 when it is not one of them. The choices are the values text when it
    // is not empty, else the options text, split at "|" (empty pieces count);
    // one enclosing pair of double quotes is removed from a piece before the
    // exact comparison.
    static int choiceIndex(const QString &value, const QString &options, const QString &values);
};
