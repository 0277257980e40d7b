#pragma once

// A line for typing a rank list such as 0-3,8: coloured by validity, with
// the share of the allowed ranks it selects, and buttons that select all
// ranks, double or halve the selection with randomly chosen ranks, or pick
// one per cent of them at random. In absolute mode any rank may be typed.

#include "common/processset.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ProcessSetValidator;

namespace Ui {
class RanksWidget;
}

class RanksWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RanksWidget(QWidget *parent = nullptr);
    ~RanksWidget() override;

    // Validates against the set from now on and selects all of it.
    void setAllowedRanks(const ProcessSet &allowed);
    ProcessSet allowedRanks() const { return m_allowed; }
    // Set: every rank may be typed (applies from the next setAllowedRanks)
    // and the selection buttons are disabled.
    void setAbsolute(bool absolute);
    bool isAbsolute() const { return m_absolute; }
    void setAdjustButtonsHidden(bool hidden);

    // The typed ranks, limited to the allowed ones unless absolute; *ok
    // receives whether the text reads.
    ProcessSet ranks(bool *ok = nullptr) const;
    void setRanks(const ProcessSet &ranks);
    bool isValid() const;

    // `count` members of `set` chosen at random, in runs of up to
    // sqrt(count) neighbours; above half the set the members to leave out
    // are chosen instead. The C library's generator, never reseeded here.
    static ProcessSet randomSubset(const ProcessSet &set, int count);

signals:
    void ranksChanged();

public slots:
    void setTotalRanks(int numberOfRanks);

private slots:
    void subsetTextChanged(const QString &text);
    void selectAllRanks();
    void selectMoreRanks();
    void selectFewerRanks();
    void selectOnePercentOfRanks();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyAllowedRanks();
    // Colour, percentage and buttons for the current text.
    void showState(int validity);
    void scaleSelection(double factor);
    ProcessSet typedRanks(bool *ok) const;

    std::unique_ptr<Ui::RanksWidget> ui;
    ProcessSet m_allowed;
    QPointer<ProcessSetValidator> m_validator;
    bool m_absolute = false;
};
