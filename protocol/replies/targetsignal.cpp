#include "protocol/replies/targetsignal.h"

#include <QDataStream>

QDataStream &operator<<(QDataStream &stream, const Signal &signal)
{
    return stream << signal.shortName << signal.description << signal.defaultDisposition;
}

QDataStream &operator>>(QDataStream &stream, Signal &signal)
{
    return stream >> signal.shortName >> signal.description >> signal.defaultDisposition;
}
