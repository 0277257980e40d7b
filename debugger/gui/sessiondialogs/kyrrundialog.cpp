#include "debugger/gui/sessiondialogs/kyrrundialog.h"

#include "gui/maingui.h"

KyrRunDialog::KyrRunDialog(MainGUI *mainGUI, QWidget *parent) : KyrRun(mainGUI, parent), mMainGUI(mainGUI) {}

MainGUI *KyrRunDialog::mainGUI() const
{
    return mMainGUI.data();
}
