#pragma once

// One signal of the debugged program's system, as the "signals" reply lists
// it (element "signal" with the attributes "shortName", "description" and
// "defaultDisposition").

#include <QList>
#include <QMetaType>
#include <QString>

class QDataStream;

struct Signal
{
    QString shortName;
    QString description;
    QString defaultDisposition;

    bool operator==(const Signal &other) const
    {
        return shortName == other.shortName && description == other.description
            && defaultDisposition == other.defaultDisposition;
    }
    bool operator!=(const Signal &other) const { return !(*this == other); }
};

// The three texts in declaration order. A QList<Signal> streams as a 32-bit
// count followed by the elements (Qt's list form).
QDataStream &operator<<(QDataStream &stream, const Signal &signal);
QDataStream &operator>>(QDataStream &stream, Signal &signal);

Q_DECLARE_METATYPE(Signal)
