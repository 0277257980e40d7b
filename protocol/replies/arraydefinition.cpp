#include "protocol/replies/arraydefinition.h"

#include <QStringList>

namespace {

const QStringList &arrayTypeNames()
{
    static const QStringList names = {
        QStringLiteral("C"),
        QStringLiteral("Fortran"),
        QStringLiteral("C Pointer"),
        QStringLiteral("STL Vector"),
    };
    return names;
}

} // namespace

QString ArrayDefinition::arrayTypeName(int type)
{
    return arrayTypeNames().value(type, QString(QLatin1String("")));
}

int ArrayDefinition::arrayTypeFromName(const QString &name)
{
    return arrayTypeNames().indexOf(name);
}

bool ArrayDefinition::operator==(const ArrayDefinition &other) const
{
    if (arrayType != other.arrayType || depth != other.depth || baseType != other.baseType
        || dimensionCount != other.dimensionCount || valid != other.valid)
        return false;
    for (int i = 0; i < qBound(0, dimensionCount, MaxDimensions); ++i) {
        if (!(dimensions[size_t(i)] == other.dimensions[size_t(i)]))
            return false;
    }
    return true;
}
