#include "debugger/gui/screenshots/screenshotimages.h"

#include "gui/screenshots.h"

#include <QPixmap>
#include <QString>

namespace ScreenshotImages {

void savePixmap(const Screenshots &driver, const QPixmap &pixmap, const QString &fileName)
{
    if (driver.isVerbose())
        qDebug("  %s", qPrintable(fileName));
    if (!pixmap.save(fileName))
        qWarning("Could not save the screenshot %s", qPrintable(fileName));
}

} // namespace ScreenshotImages
