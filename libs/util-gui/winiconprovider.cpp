/*
 * Finds a file's icon in the theme by its suffix and shares the pixmaps between files of one type
 * through QPixmapCache. cacheKey decides whether a file may share them; icon looks there first and
 * otherwise asks the theme and stores what it got.
 */
#include "libs/util-gui/winiconprovider.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QPixmapCache>

namespace {

const int winIconSmallSize = 16;
const int winIconLargeSize = 32;

QString winIconTypeText(const QFileInfo &info)
{
    return QLatin1Char('.') + info.suffix().toUpper();
}

// The theme icon of the type guessed from the name alone.
QIcon winIconForName(const QString &fileName)
{
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

} // namespace

QString WinIconProvider::cacheKey(const QFileInfo &info)
{
    const QString text = winIconTypeText(info);
    // A name without a suffix gives the lone dot, of size 1.
    if (text.size() == 1 || info.isDir())
        return QString();
    // Other files get the empty key, which keeps icon away from the cache. The suffix is in upper
    // case, so a.pdf and b.PDF share "qt_.PDF".
    if (info.isFile() && !info.isExecutable() && !info.isSymLink())
        return QLatin1String("qt_") + text;
    return QString();
}

QIcon WinIconProvider::icon(const QFileInfo &info) const
{
    const QString text = winIconTypeText(info);
    if (text.size() == 1 || info.isDir())
        return QIcon();
    const QString key = cacheKey(info);
    QIcon icon;
    QPixmap pixmap;
    // The small pixmap decides whether the cache is used; the large one is added if it is still
    // there.
    if (!key.isEmpty() && QPixmapCache::find(key, &pixmap)) {
        icon.addPixmap(pixmap);
        if (QPixmapCache::find(key + QLatin1Char('l'), &pixmap))
            icon.addPixmap(pixmap);
        return icon;
    }
    const QIcon typeIcon = winIconForName(QLatin1String("file") + text.toLower());
    const QPixmap small = typeIcon.pixmap(winIconSmallSize);
    // A type with no theme icon at all passes without a warning and ends in an empty icon.
    if (!typeIcon.isNull() && small.isNull())
        qWarning("QFileIconProviderPrivate::getWinIcon() no small icon found");
    if (!small.isNull()) {
        icon.addPixmap(small);
        if (!key.isEmpty())
            QPixmapCache::insert(key, small);
    }
    const QPixmap large = typeIcon.pixmap(winIconLargeSize);
    if (!typeIcon.isNull() && large.isNull())
        qWarning("QFileIconProviderPrivate::getWinIcon() no large icon found");
    if (!large.isNull()) {
        icon.addPixmap(large);
        if (!key.isEmpty())
            QPixmapCache::insert(key + QLatin1Char('l'), large);
    }
    return icon;
}
