#pragma once

// Carries out a variable view's edits and tells when a value changed.

#include <QObject>

class VariableController : public QObject
{
    Q_OBJECT

public:
    explicit VariableController(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void variableChanged();
};
