#pragma once

// The values a variable view shows: one row per expression with its value.
// Refreshing asks for the values of the current process again.

#include <QStandardItemModel>

class VariableModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit VariableModel(QObject *parent = nullptr);

    int refreshCount() const { return m_refreshCount; }

public slots:
    void refresh();

signals:
    void refreshed();

private:
    int m_refreshCount = 0;
};
