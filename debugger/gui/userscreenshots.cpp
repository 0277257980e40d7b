#include "debugger/gui/userscreenshots.h"

#include <QFileDialog>
#include <QWidget>

UserScreenshots::UserScreenshots(QWidget *target, MainGUI *mainGUI) : Screenshots(target, mainGUI, nullptr)
{
    setVerbose(false);
}

void UserScreenshots::takeScreenshot()
{
    QWidget *target = targetWidget();
    const QString fileName =
        QFileDialog::getSaveFileName(target, tr("Save Screenshot"), QString(), tr("Image files (*.png)"));
    if (!fileName.isEmpty() && target)
        grabWidget(target, fileName, false);
}

#include "moc_userscreenshots.cpp"
