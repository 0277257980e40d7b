#pragma once

// The actions a debugger variable view offers on its selected expression.

#include <QObject>
#include <QString>

class KyrVariableUi : public QObject
{
    Q_OBJECT

public:
    explicit KyrVariableUi(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void addToWatches(const QString &expression);
    void viewInMDA(const QString &expression);
    void viewInCPC(const QString &expression);
    void viewInCTC(const QString &expression);
    void findVarInFiles(const QString &expression);
    void launchAssistant(const QString &page);
};
