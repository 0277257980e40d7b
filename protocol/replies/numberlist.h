#pragma once

// Comma-separated lists of 64-bit integers, the form of every number-list
// attribute of the "array" reply. Index vectors (unsigned) are written and
// read as signed numbers bit for bit, so the entry with all bits set is
// "-1". Reading never fails: a piece that is empty, no number or out of the
// signed 64-bit range reads as 0 and clears *allConverted.

#include <QString>
#include <QVector>

typedef QVector<quint64> IndexVector;
typedef QVector<qint64> BoundVector;

QString numberListToString(const IndexVector &numbers);
QString numberListToString(const BoundVector &numbers);

// numberListFromString<IndexVector>(text) or numberListFromString<BoundVector>(text).
template <typename Vector>
Vector numberListFromString(const QString &text, bool *allConverted = nullptr);

template <>
IndexVector numberListFromString<IndexVector>(const QString &text, bool *allConverted);
template <>
BoundVector numberListFromString<BoundVector>(const QString &text, bool *allConverted);
