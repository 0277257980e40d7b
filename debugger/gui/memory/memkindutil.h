#pragma once

// Helpers shared by the memory views that chart their data (the overall
// statistics and the current usage): the labelled values of a bar chart's
// value axis, and the word after their process-limit spin box. No state.

#include <QCoreApplication>
#include <QMap>
#include <QString>

class MemkindUtil
{
    Q_DECLARE_TR_FUNCTIONS(MemkindUtil)

public:
    // The labels of a value axis that runs from 0 to at least `maximum`:
    // value -> text (the default locale, fixed notation, as many decimals as
    // the step has), the distance between labels in `step` and between minor
    // grid lines in `subStep`. About six to twelve labels: the step is the
    // largest of 1, 0.5, 0.25, 0.2 and 0.1 times the maximum's power of ten
    // that leaves at least six steps in the span. A maximum below 1 (or one
    // that is not a finite number) gives no labels and leaves `step` and
    // `subStep` as they were.
    static QMap<double, QString> axisAnnotations(double maximum, double &step, double &subStep);

    // "processes," when the memory-kind check boxes follow on the same line,
    // else "processes".
    static QString processesLabel(bool memoryKindsShown);
};
