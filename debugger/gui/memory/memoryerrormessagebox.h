#pragma once

// The "Program Stopped" box of a memory error that can be suppressed: the
// plain stop box with one more choice, to suppress memory errors from the
// error's line in future. With that choice made, the box closes only once
// a suppression has been accepted in the suppression window (or the choice
// is cleared again).

#include "debugger/gui/control/signalmessagebox.h"

class QCheckBox;
class SuppressionDialog;

class MemoryErrorMessageBox : public SignalMessageBox
{
    Q_DISABLE_COPY(MemoryErrorMessageBox)

public:
    explicit MemoryErrorMessageBox(QWidget *parent = nullptr);
    ~MemoryErrorMessageBox() override;

    QCheckBox *suppressCheckBox() const { return mSuppressCheckBox; }
    // The rank the suppression window is opened for: the current process
    // when it is among the stopped ones, else the lowest stopped rank.
    int suppressionRank() const;

    void done(int r) override;

protected:
    // Runs the suppression window modally; its result.
    virtual int runSuppressionDialog(SuppressionDialog *dialog);

private:
    QCheckBox *mSuppressCheckBox = nullptr;
};
