/*
 * Encodes an image into a memory buffer and only then opens the target, so an encoding failure
 * returns before the path is touched.
 */
#include "libs/util-gui/imagefile.h"

#include "libs/util/savefile.h"

#include <QBuffer>
#include <QFileDevice>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <memory>

bool saveImageFile(const QImage &image, const QString &path, const QByteArray &format, QString *reason)
{
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    // The writer sees a buffer without a file name, so the format has to be taken from the path
    // here.
    QImageWriter writer(&encoded, format.isEmpty() ? QFileInfo(path).suffix().toLower().toLatin1() : format);
    if (!writer.write(image)) {
        if (reason)
            *reason = writer.errorString();
        return false;
    }
    const std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    return finishSavedFile(file.get(), encoded.data(), reason);
}
