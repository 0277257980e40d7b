#pragma once

// Validates a typed list of process ranks ("0-3,7") against the ranks that
// may be chosen: text that reads and lies wholly within them is
// acceptable, text that is incomplete or names other ranks intermediate,
// anything else invalid. normalize() rewrites a text into the compact form
// of its allowed ranks.

#include "common/processset.h"

#include <QRegExpValidator>

class ProcessSetValidator : public QRegExpValidator
{
    Q_OBJECT

public:
    ProcessSetValidator(const ProcessSet &allowed, QObject *parent);

    State validate(QString &input, int &pos) const override;
    // The ranks read before a bad element count; those outside the allowed
    // set disappear; nothing left gives an empty text.
    virtual void normalize(QString &input) const;

    const ProcessSet &allowedRanks() const { return m_allowed; }

    // Reads a rank list. False for an empty text, and on a bad element,
    // with the ranks read before it in *ranks.
    static bool parseRanks(const QString &text, ProcessSet *ranks);

private:
    ProcessSet m_allowed;
};
