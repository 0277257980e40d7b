#pragma once

// One dimension of an array viewer slice: the placeholder's name (without
// "$"), how it is laid out in the table (0 rows, 1 columns, -1 not chosen),
// its inclusive range, or the bound expressions of a staggered array, and
// whether it stands for the processes of the job. Also the rules that turn
// a list of dimensions into the request value and back: default names,
// the subscripts written for a definition the backend reported, the
// placeholder test of bound expressions and the example strings.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <limits>

class ArrayExpression;
struct ArrayDefinition;

class Dimension
{
public:
    // A bound given as an expression: from and to hold these marks.
    static constexpr qint64 FromExpressionMark = std::numeric_limits<qint64>::max();
    static constexpr qint64 ToExpressionMark = std::numeric_limits<qint64>::min();

    explicit Dimension(const QString &name = QString(), bool distributed = false, qint64 from = 0, qint64 to = 0);
    virtual ~Dimension();
    Dimension(const Dimension &) = default;
    Dimension &operator=(const Dimension &) = default;

    const QString &name() const { return m_name; }
    int display() const { return m_display; }
    qint64 from() const { return m_from; }
    qint64 to() const { return m_to; }
    const QString &fromExpression() const { return m_fromExpression; }
    const QString &toExpression() const { return m_toExpression; }
    bool isDistributed() const { return m_distributed; }

    void setName(const QString &name) { m_name = name; }
    void setDisplay(int display) { m_display = display; }
    void setFrom(qint64 from) { m_from = from; }
    void setTo(qint64 to) { m_to = to; }
    void setDistributed(bool distributed) { m_distributed = distributed; }
    // Both bounds; both expressions cleared.
    void setRange(qint64 from, qint64 to);
    // The expression, with from (to) set to its mark.
    void setFromExpression(const QString &expression);
    void setToExpression(const QString &expression);

    bool fromExpressionUsesPlaceholder() const;
    bool toExpressionUsesPlaceholder() const;

    // i..z, then a..h, then "dim<n>" for local dimensions; p..z, a..h,
    // "dim<n>" for distributed ones (n counted separately for each kind).
    static QString defaultName(int n, bool distributed);
    // Whether a bound expression names a default-named dimension
    // ("$i", "$dim26", not "x$i" or "$ij").
    static bool expressionUsesPlaceholder(const QString &expression);

    // The request value of the dimensions in display order: names, axes,
    // bounds, and the bound expressions split into those that use another
    // dimension's placeholder (the last such dimension wins) and those
    // that do not.
    static ArrayExpression buildArrayExpression(const QString &expression, const QList<const Dimension *> &dimensions,
                                                bool columnMajor);

    // "$i, $j, $k" and "1, 2, 3" for the dimensions in display order.
    static QString formatString(const QList<const Dimension *> &dimensions);
    static QString exampleString(const QList<const Dimension *> &dimensions);

    // The dimensions of an array the backend described, with default names
    // and the ranges they start with: an unbounded distributed dimension
    // shares out what remains of `processCount`, an unbounded local one
    // covers its lower bound only. `text` gets `array` with a subscript per
    // local dimension ("arr[$i][$j]", Fortran "arr($i, $j)"). An invalid
    // definition or one without dimensions gives none and `array`; an
    // unknown array type gives none, `array` and a warning. At most the 30
    // slots of a definition are read.
    static QList<Dimension> fromDefinition(const ArrayDefinition &definition, const QString &array,
                                           int processCount, QString *text);

private:
    QString m_name;
    int m_display = -1;
    qint64 m_from = 0;
    qint64 m_to = 0;
    QString m_fromExpression;
    QString m_toExpression;
    bool m_distributed = false;
};
