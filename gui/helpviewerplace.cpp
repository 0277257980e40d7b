#include "gui/helpviewerplace.h"

#include "gui/windowgrowth.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// The viewer's settings in a collection file (an SQLite database, one table
// of keys and values): in the collection the installation ships, the folder
// of the user's own copy; in that copy, the place its window had.
const QString cacheDirectoryKey = QStringLiteral("CacheDirectory");
const QString cacheBesideCollectionKey = QStringLiteral("CacheDirRelativeToCollection");
const QString windowGeometryKey = QStringLiteral("MainWindowGeometry");

// The values of `keys` in the collection file, opened read-only: the viewer
// may have it open too. A key the file lacks, or a file that cannot be read,
// gives no value.
QHash<QString, QVariant> collectionSettings(const QString &file, const QStringList &keys)
{
    QHash<QString, QVariant> values;
    const QString driver = QStringLiteral("QSQLITE");
    if (!QFileInfo(file).isFile() || !QSqlDatabase::isDriverAvailable(driver))
        return values;
    const QString connection = QStringLiteral("corveth-help-viewer-settings");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(driver, connection);
        database.setDatabaseName(file);
        // A viewer writing its settings holds the file only a moment; the
        // window that asked for help does not wait longer than that.
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("SELECT Key, Value FROM SettingsTable"))) {
                while (query.next()) {
                    const QString key = query.value(0).toString();
                    if (keys.contains(key))
                        values.insert(key, query.value(1));
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return values;
}

// The user's copy of the collection, where the viewer keeps its settings:
// in the folder the collection names, under the user's data folder or
// beside the collection. Empty where the collection names none.
QString userCollection(const QString &collection)
{
    const QHash<QString, QVariant> settings =
        collectionSettings(collection, {cacheDirectoryKey, cacheBesideCollectionKey});
    const QString folder = settings.value(cacheDirectoryKey).toString();
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(collection);
    const QString base = settings.value(cacheBesideCollectionKey).toBool()
                             ? info.absolutePath()
                             : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(QDir(base).filePath(folder)).filePath(info.fileName());
}

// The place the viewer's window had when it closed.
struct KeptPlace
{
    QRect frame;
    QRect inside;
    bool filling = false; // maximised or full screen
};

// The place in the bytes the window saved of its geometry (Qt's own form):
// from its first version on, a mark and the version, then the frame, the
// inside, the screen's number and whether the window was maximised or full
// screen.
std::optional<KeptPlace> keptPlace(const QByteArray &saved)
{
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    const quint32 mark = 0x1D9D0CB;
    quint32 readMark = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> readMark >> major >> minor;
    KeptPlace kept;
    qint32 screen = 0;
    quint8 maximised = 0;
    quint8 fullScreen = 0;
    stream >> kept.frame >> kept.inside >> screen >> maximised >> fullScreen;
    if (stream.status() != QDataStream::Ok || readMark != mark || major < 1 || !kept.inside.isValid())
        return std::nullopt;
    kept.filling = maximised || fullScreen;
    return kept;
}

// The frame round the kept inside: as it was kept, else, where the window
// was kept unframed (no window manager then), as the window system frames
// the asking window.
QMargins keptFrame(const KeptPlace &kept, const QWidget *asking)
{
    const QMargins margins(kept.inside.left() - kept.frame.left(), kept.inside.top() - kept.frame.top(),
                           kept.frame.right() - kept.inside.right(), kept.frame.bottom() - kept.inside.bottom());
    const bool framed = !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0
                        && margins.bottom() >= 0;
    if (framed)
        return margins;
    return asking ? frameMarginsOf(asking->window()) : QMargins();
}

bool liesOnAScreen(const QRect &whole)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&whole](const QScreen *screen) { return screen->availableGeometry().contains(whole); });
}

} // namespace

QStringList helpViewerPlaceArguments(const QString &collection, const QWidget *asking)
{
    const QString copy = userCollection(collection);
    if (copy.isEmpty())
        return {};
    const std::optional<KeptPlace> kept = keptPlace(collectionSettings(copy, {windowGeometryKey})
                                                        .value(windowGeometryKey)
                                                        .toByteArray());
    // A maximised or full-screen window fills whichever screen it opens on.
    if (!kept || kept->filling)
        return {};
    const QMargins frame = keptFrame(*kept, asking);
    const QRect whole(kept->frame.topLeft(), kept->inside.size().grownBy(frame));
    if (liesOnAScreen(whole))
        return {};

    const QScreen *shown = asking ? asking->screen() : nullptr;
    if (!shown)
        shown = QGuiApplication::primaryScreen();
    if (!shown)
        return {};
    // Smaller where the screen is, and moved no further than it has to be
    // to lie within it.
    const QRect room = shown->availableGeometry();
    const QSize inside = kept->inside.size().boundedTo(room.size().shrunkBy(frame)).expandedTo(QSize(1, 1));
    const QSize outside = inside.grownBy(frame);
    const QPoint at = placeWithin(room, whole.topLeft(), outside);
    // Qt's own option of every program of its: the first window's inside
    // size and its frame's place, which an X display counts from its
    // top-left corner, never to the left of it or above it.
    if (at.x() < 0 || at.y() < 0)
        return {};
    return {QStringLiteral("-qwindowgeometry"),
            QStringLiteral("%1x%2+%3+%4").arg(inside.width()).arg(inside.height()).arg(at.x()).arg(at.y())};
}
