#pragma once

// The action set of the Locals and Current Line(s) views: also sends an
// expression to the Evaluate view.

#include "debugger/gui/variables/kyrvariableui.h"

class KyrCurrentLineLocalsUi : public KyrVariableUi
{
    Q_OBJECT

public:
    explicit KyrCurrentLineLocalsUi(QObject *parent = nullptr) : KyrVariableUi(parent) {}

signals:
    void addToEvaluate(const QString &expression);
};
