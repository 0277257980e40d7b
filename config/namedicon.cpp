/*
 * Builds an icon on request from the PNG files found for its name, one per size, and keeps it.
 */
#include "config/namedicon.h"

#include "common/productpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSize>

NamedIcon::NamedIcon(const QString &name)
    : m_name(name)
{
}

QIcon NamedIcon::icon()
{
    // A null name skips the search and gives an empty icon, so a default-constructed object can be
    // asked too.
    if (m_icon.isNull() && !m_name.isNull()) {
        static const int sizes[] = {256, 192, 128, 64, 48, 32, 24, 22, 16};
        const QDir icons(ProductPaths::instance()->iconsDirectory());
        for (int size : sizes) {
            const QString file = icons.filePath(QStringLiteral("%1x%1/%2.png").arg(size).arg(m_name));
            if (QFileInfo::exists(file))
                m_icon.addFile(file, QSize(size, size), QIcon::Normal, QIcon::Off);
        }
    }
    return m_icon;
}
