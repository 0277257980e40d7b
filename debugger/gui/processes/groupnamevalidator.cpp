/*
 * Compares a name with those of all process groups, exactly and with case, and lets validate() and
 * fixup() share that one test.
 */
#include "debugger/gui/processes/groupnamevalidator.h"

#include "debugger/model/vprocessgroup.h"

GroupNameValidator::GroupNameValidator(QObject *parent) : QValidator(parent) {}

QValidator::State GroupNameValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    return isUniqueName(input) ? Acceptable : Intermediate;
}

void GroupNameValidator::fixup(QString &input) const
{
    if (isUniqueName(input))
        return;
    const QString base = input;
    // With "Work" and "Work 2" taken, typing "Work" ends at "Work 3". The upper bound stops the
    // loop before n could overflow.
    for (int n = 2;; ++n) {
        input = base + QLatin1Char(' ') + QString::number(n);
        if (isUniqueName(input) || n == 2147483646)
            return;
    }
}

bool GroupNameValidator::isUniqueName(const QString &name) const
{
    for (int i = 0; i < VProcessGroup::count(); ++i) {
        const QString groupName = VProcessGroup::at(i)->name();
        if (groupName == m_ownName)
            continue;
        if (groupName == name)
            return false;
    }
    return true;
}
