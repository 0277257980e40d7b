#pragma once

// Index variables of array slice expressions. A variable is written "$name"
// (letters, digits and underscores), runs over an inclusive range of 64-bit
// integers and is mapped to one axis of the array viewer's table; "$$" is a
// literal "$".

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// A literal piece of an expression followed by a variable.
struct ExpressionSegment
{
    QString text;       // literal text ("$$" already turned into "$")
    int variable = -1;  // number of the variable after the text; -1 for the last segment
};

// Positions of the "$" of every occurrence of the variable `name`. An
// occurrence followed by a letter, digit or "_" is part of a longer name and
// does not count.
QVector<int> indexVariableOccurrences(const QString &expression, const QString &name);

// Appends one text per value v from `from` to `to` inclusive (none when from
// > to): every occurrence of the variable replaced by "(v)", then every "$$"
// by "$".
void expandIndexVariable(QStringList &out, const QString &expression, const QString &name,
                         qint64 from, qint64 to);

// Expands every variable in turn, the first varying slowest, and appends the
// result. With no variables nothing is appended.
void expandIndexVariables(QStringList &out, const QStringList &expressions, const QStringList &names,
                          const QVector<qint64> &minimums, const QVector<qint64> &maximums);

// Cuts the expression into literal pieces, each followed by a variable.
QList<ExpressionSegment> splitAtIndexVariables(const QString &expression, const QStringList &names);

// The position on each of `axisCount` axes of the given variable values; the
// first variable visited on an axis is its most significant digit.
QVector<qint64> axisPositions(const QVector<qint64> &values, const QVector<qint64> &minimums,
                              const QVector<qint64> &maximums, const QVector<int> &axes,
                              int axisCount, bool columnMajor);

// The inverse of axisPositions(): one value per variable, or an empty vector
// when a variable has an extent of 0.
QVector<qint64> variableValues(const QVector<qint64> &positions, const QVector<qint64> &minimums,
                               const QVector<qint64> &maximums, const QVector<int> &axes,
                               bool columnMajor);

// The numbers in decimal joined by ",".
QString joinNumbers(const QVector<qint64> &numbers);
