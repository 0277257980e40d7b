#pragma once

// A spin box over the ranks of a rank set: it steps from member to member,
// skipping the gaps, and may offer an "All" position one below the first
// rank.

#include "common/processset.h"

#include <QCoreApplication>
#include <QSpinBox>

class ProcessSpinBox : public QSpinBox
{
public:
    explicit ProcessSpinBox(QWidget *parent = nullptr);

    // Stays on All when it stood there.
    void setRanks(const ProcessSet &ranks);
    ProcessSet ranks() const { return m_ranks; }
    void setAllEnabled(bool enabled);
    void setAllText(const QString &text);
    bool isAllEnabled() const { return m_allEnabled; }
    bool isAll() const { return m_allEnabled && value() == minimum(); }

    void stepBy(int steps) override;
    QValidator::State validate(QString &text, int &pos) const override;

private:
    void updateRange();
    // The members next to `rank`, or `rank` itself at either end.
    int nextMember(int rank) const;
    int previousMember(int rank) const;

    ProcessSet m_ranks;
    QString m_allText = QCoreApplication::translate("ProcessSpinBox", "All");
    bool m_allEnabled = false;
};
