#include "protocol/replies/numberlist.h"

#include <QStringList>

namespace {

template <typename Vector>
QString join(const Vector &numbers)
{
    QString text;
    for (int i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(qint64(numbers.at(i)));
    }
    return text;
}

template <typename Vector>
Vector split(const QString &text, bool *allConverted)
{
    const QVector<QStringRef> pieces = text.splitRef(QLatin1Char(','), Qt::KeepEmptyParts);
    Vector numbers;
    numbers.reserve(pieces.size());
    bool all = true;
    for (const QStringRef &piece : pieces) {
        bool ok = false;
        const qint64 number = piece.trimmed().toLongLong(&ok, 10);
        if (!ok)
            all = false;
        numbers.append(typename Vector::value_type(ok ? number : 0));
    }
    if (allConverted)
        *allConverted = all;
    return numbers;
}

} // namespace

QString numberListToString(const IndexVector &numbers)
{
    return join(numbers);
}

QString numberListToString(const BoundVector &numbers)
{
    return join(numbers);
}

template <>
IndexVector numberListFromString<IndexVector>(const QString &text, bool *allConverted)
{
    return split<IndexVector>(text, allConverted);
}

template <>
BoundVector numberListFromString<BoundVector>(const QString &text, bool *allConverted)
{
    return split<BoundVector>(text, allConverted);
}
