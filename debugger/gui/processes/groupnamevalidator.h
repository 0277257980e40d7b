#pragma once

// Checks a process-group name while it is typed: a name that no other group
// of the system model bears is Acceptable, a taken one Intermediate (never
// Invalid, so any text can be typed). The group being edited keeps its own
// name. Finishing the edit on a taken name offers the next free numbered
// form ("Work 2", "Work 3", ...).

#include <QValidator>

class GroupNameValidator : public QValidator
{
    Q_OBJECT

public:
    explicit GroupNameValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // Whether no group but the own one bears exactly this name.
    bool isUniqueName(const QString &name) const;
    void setOwnName(const QString &name) { m_ownName = name; }
    QString ownName() const { return m_ownName; }

private:
    QString m_ownName;
};
