#pragma once

// A multi-dimensional array request of the array viewer: an expression with
// named placeholders ("$i", "$$" for a literal "$"), one lower and one upper
// bound per dimension, how many leading (or, column major, trailing)
// dimensions are distributed over the processes, the display axis of each
// dimension (0 Y, 1 X, 2 Z) and optional bound expressions. The debugger
// master writes it into the arguments of its array requests.
//
// Indices, bounds, extents and cell numbers are 64-bit throughout, so
// arrays of more than 2^31 elements per dimension are addressed correctly.

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

class ArrayResponse;

class ArrayExpression
{
public:
    explicit ArrayExpression(const QString &expression = QString());
    ArrayExpression(const QString &expression, const QStringList &replacees, int distributedDimensionCount,
                    const QVector<qint64> &zMins, const QVector<qint64> &zMaxs, const QVector<int> &axes,
                    bool zColumnMajor, const QStringList &zMinExpressionsIndependent,
                    const QStringList &zMaxExpressionsIndependent, const QString &zMinExpressionDependent,
                    const QString &zMaxExpressionDependent);

    const QString &expression() const { return m_expression; }
    const QStringList &replacees() const { return m_replacees; }
    int distributedDimensionCount() const { return m_distributedDimensionCount; }
    const QVector<qint64> &zMins() const { return m_zMins; }
    const QVector<qint64> &zMaxs() const { return m_zMaxs; }
    const QVector<int> &axes() const { return m_axes; }
    bool zColumnMajor() const { return m_zColumnMajor; }
    const QStringList &zMinExpressionsIndependent() const { return m_zMinExpressionsIndependent; }
    const QStringList &zMaxExpressionsIndependent() const { return m_zMaxExpressionsIndependent; }
    const QString &zMinExpressionDependent() const { return m_zMinExpressionDependent; }
    const QString &zMaxExpressionDependent() const { return m_zMaxExpressionDependent; }

    // Unchecked element access.
    const QString &replacee(int i) const { return m_replacees.at(i); }
    qint64 zMin(int i) const { return m_zMins.at(i); }
    qint64 zMax(int i) const { return m_zMaxs.at(i); }
    int axis(int i) const { return m_axes.at(i); }

    int dimensionCount() const { return m_zMins.size(); }
    int localDimensionCount() const { return dimensionCount() - m_distributedDimensionCount; }
    // upper - lower + 1; 0 for a dimension outside either bound vector.
    qint64 extent(int i) const;

    int firstDistributedDimension() const;
    int distributedDimensionEnd() const;
    bool isDistributedDimension(int i) const;
    int firstLocalDimension() const;
    int localDimensionEnd() const;

    bool isValid() const { return !m_expression.isEmpty() && dimensionCount() > 0; }
    bool isOnXAxis(int i) const { return m_axes.value(i, -1) == 1; }
    bool isOnYAxis(int i) const { return m_axes.value(i, -1) == 0; }
    bool isOnZAxis(int i) const { return m_axes.value(i, -1) == 2; }
    // One more than the largest axis number; 0 without axes.
    int axisCount() const;
    // The extents of the distributed (local) dimensions joined by "x".
    QString distributedShape() const;
    QString localShape() const;
    bool hasIndependentBoundExpressions() const;

    QVector<qint64> indexToAxisPositions(const QVector<qint64> &index, int axisCount) const;
    // Empty when a dimension has an extent of 0.
    QVector<qint64> axisPositionsToIndex(const QVector<qint64> &positions) const;

    // The expression with each placeholder replaced by the entry of its
    // dimension; null when a placeholder's dimension has no entry.
    QString expressionForIndex(const QVector<qint64> &index) const;
    // The expression of preview cell `cell` (offsets from 0 along the last
    // local dimensions on the Z, Y and X axes); null when not valid.
    QString expressionForCell(qint64 cell) const;
    // The same for the cell of any process's block: placeholders without a
    // value (those of distributed dimensions) stay as written ("a[$p][0]").
    QString blockExpressionForCell(qint64 cell) const;
    static QStringList placeholderNames(const QString &expression);

    void applyBoundsTo(ArrayResponse *response) const;
    // The answer's evaluated bounds become this expression's lower and
    // upper bounds (those of a staggered array are known only once
    // evaluated). An answer without a pair of bounds for every dimension
    // changes nothing and gives false.
    bool takeEvaluatedBounds(const ArrayResponse &response);

    bool operator==(const ArrayExpression &other) const;

private:
    QString shape(int from, int to) const;
    int lastLocalDimensionOnAxis(int axis) const;
    QString substitute(const QHash<int, qint64> &values, bool keepUnvalued = false) const;
    QHash<int, qint64> cellValues(qint64 cell) const;

    QString m_expression;
    QStringList m_replacees;
    int m_distributedDimensionCount = 0;
    QVector<qint64> m_zMins;
    QVector<qint64> m_zMaxs;
    QVector<int> m_axes;
    bool m_zColumnMajor = false;
    QStringList m_zMinExpressionsIndependent;
    QStringList m_zMaxExpressionsIndependent;
    QString m_zMinExpressionDependent;
    QString m_zMaxExpressionDependent;
};

Q_DECLARE_METATYPE(ArrayExpression)
