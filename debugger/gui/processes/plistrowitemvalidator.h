#pragma once

// Checks what is typed into a process-list row's item entry field: a
// number the row holds is acceptable.

#include <QValidator>

class PListRow;

class PListRowItemValidator : public QValidator
{
    Q_OBJECT
    Q_DISABLE_COPY(PListRowItemValidator)

public:
    // The row is also the validator's parent.
    explicit PListRowItemValidator(PListRow *row);

    State validate(QString &input, int &pos) const override;

private:
    PListRow *row = nullptr;
};
