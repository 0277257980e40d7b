#include "debugger/gui/userscreenshots.h"

#include "gui/messageboxes.h"
#include "libs/util-gui/filedialog.h"

#include <QWidget>

UserScreenshots::UserScreenshots(QWidget *target, MainGUI *mainGUI) : Screenshots(target, mainGUI, nullptr)
{
    setVerbose(false);
    // The user's picture of the window is saved at the window's own size.
    setScalesToGuideWidth(false);
    keepWindowsOnScreen();
}

void UserScreenshots::takeScreenshot()
{
    QWidget *target = targetWidget();
    // The chooser adds ".png" to a name typed without it: an image is only
    // written under a name whose suffix says its format.
    const QString fileName =
        FileDialog::getLocalSaveFileName(target, tr("Save Screenshot"), QString(), tr("Image files (*.png)"));
    if (fileName.isEmpty() || !target)
        return;
    QString reason;
    if (!grabWidget(target, fileName, false, QRect(QPoint(0, 0), QSize(-1, -1)), false, &reason))
        warningBox(target, tr("Save Screenshot"),
                   tr("The screenshot could not be saved to %1:\n%2").arg(fileName, reason));
}

#include "moc_userscreenshots.cpp"
