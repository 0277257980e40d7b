/*
 * Intercepts the closing of the stop box. While the added tick box is clear the base class's
 * done() runs at once; otherwise it waits for the result of a modal dialog, which gets its rank
 * from suppressionRank(). That dialog is built and destroyed inside done().
 */
#include "debugger/gui/memory/memoryerrormessagebox.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/memory/suppressiondialog.h"
#include "debugger/model/vprocess.h"

#include <QCheckBox>
#include <QGridLayout>

#include <memory>

MemoryErrorMessageBox::MemoryErrorMessageBox(QWidget *parent) : SignalMessageBox(parent, nullptr)
{
    mSuppressCheckBox = new QCheckBox(tr("&Suppress memory errors from this line in future"), this);
    mSuppressCheckBox->setObjectName(QStringLiteral("mSuppressCheckBox"));
    mSuppressCheckBox->setChecked(false);
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(mSuppressCheckBox, 1, 1, 1, 2);
}

MemoryErrorMessageBox::~MemoryErrorMessageBox() = default;

int MemoryErrorMessageBox::suppressionRank() const
{
    const int current = currentProcessRank();
    const ProcessSet stopped = ranks();
    return stopped.contains(current) ? current : stopped.first();
}

int MemoryErrorMessageBox::runSuppressionDialog(SuppressionDialog *dialog)
{
    return dialog->exec();
}

// QDialog's accept() and reject() both end in done(), so the usual ways of closing pass through
// here, and r is handed on unchanged.
void MemoryErrorMessageBox::done(int r)
{
    if (!mSuppressCheckBox->isChecked()) {
        SignalMessageBox::done(r);
        return;
    }
    int result = QDialog::Rejected;
    {
        const std::unique_ptr<SuppressionDialog> dialog = std::make_unique<SuppressionDialog>(suppressionRank(), this);
        // Its Help opens the guide over the dialog.
        if (KyrMainGUI *gui = KyrMainGUI::instance()) {
            // The raw pointer in the lambda stays valid, because the connection ends together with
            // the dialog that sends the signal.
            SuppressionDialog *shown = dialog.get();
            connect(shown, &SuppressionDialog::launchAssistant, gui,
                    [gui, shown](const QString &page) { gui->launchAssistant(page, shown); });
        }
        result = runSuppressionDialog(dialog.get());
    }
    // Without an accepted suppression the box stays, the choice still made.
    if (result == QDialog::Accepted)
        SignalMessageBox::done(r);
}
