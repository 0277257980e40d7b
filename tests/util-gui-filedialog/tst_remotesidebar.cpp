// The places column: its URL model kept in step with the file-system model,
// drops and moves, and the sidebar's picking, highlighting and removal.

#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util-gui/remotesidebar.h"
#include "libs/util-gui/remoteurlmodel.h"

#include "tests/support/testmain.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

QUrl urlOf(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Keeps the order of the URLs. A URL that is not a local file gives an empty string, so a foreign
// place left in a model would show up in the comparison.
QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.toLocalFile());
    return paths;
}

// Makes the result of the protected initStyleOption() visible without painting anything.
class ExposedDelegate : public RemoteSideBarDelegate
{
public:
    bool drawsEnabled(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        // Enabled is set first, so a state without it can only mean that the delegate took it
        // away.
        option.state |= QStyle::State_Enabled;
        initStyleOption(&option, index);
        return option.state & QStyle::State_Enabled;
    }
};

} // namespace

// The directory is shared by all tests of the class and the model is new for each, so whatever a
// test leaves on disk is seen by the next.
class TestRemoteSidebar : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // mkpath() also succeeds for a directory that exists, so repeating this before every test
        // is harmless.
        QVERIFY(m_dir.isValid());
        for (const char *name : {"A", "B", "C"})
            QVERIFY(QDir(m_dir.path()).mkpath(QLatin1String(name)));
        QVERIFY(TestSupport::writeFile(path("plain.txt"), "x"));
        m_model = std::make_unique<RemoteFileSystemModel>();
        m_model->setRootPath(m_dir.path());
    }

    // The URL models and the sidebar are locals of the tests and are gone by now, so none of them
    // is left with a pointer to the deleted model.
    void cleanup() { m_model.reset(); }

    void resetKeepsOrderAndSkipsForeignUrls()
    {
        RemoteUrlModel urls;
        // Attached before the URLs are set, because the places are looked up in the file-system
        // model.
        urls.attachFileSystemModel(m_model.get());
        // Six URLs go in and three remain: the http address, the empty URL and the plain file are
        // left out without disturbing the order of A, B and C.
        urls.resetUrls({urlOf(path("A")), QUrl(QStringLiteral("http://host/x")), QUrl(), urlOf(path("B")),
                        urlOf(path("plain.txt")), urlOf(path("C"))});
        QCOMPARE(localPaths(urls.placeUrls()), QStringList({path("A"), path("B"), path("C")}));
        QCOMPARE(urls.index(0, 0).data().toString(), QStringLiteral("A"));
        QCOMPARE(urls.index(0, 0).data(Qt::ToolTipRole).toString(), path("A"));
        QCOMPARE(urls.index(0, 0).data(RemoteUrlModel::EnabledRole).toBool(), true);

        RemoteUrlModel full;
        full.showsFullPaths = true;
        full.attachFileSystemModel(m_model.get());
        // The path is cleaned on the way in, so A/./ is stored and shown as A.
        full.resetUrls({urlOf(path("A") + QStringLiteral("/./"))});
        QCOMPARE(full.index(0, 0).data().toString(), path("A"));
        QCOMPARE(full.placeUrls(), QList<QUrl>({urlOf(path("A"))}));
    }

    void dropsMoveAndAppend_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("order");
        // All rows start from A, B, C. The old entry leaves first, and if it stood at or before
        // the target row the target moves up by one. B leaves row 1, so target 1 becomes 0: BAC. A
        // leaves row 0, so target 3 becomes 2: BCA.
        QTest::newRow("B to row 1") << "B" << 1 << "BAC";
        QTest::newRow("A to row 3") << "A" << 3 << "BCA";
        QTest::newRow("C to the top") << "C" << 0 << "CAB";
        // Row -1 is how Qt reports a drop that is not between rows; the place goes to the end.
        QTest::newRow("A below the end") << "A" << -1 << "BCA";
        // Places are matched without regard to case, so b takes the place of B instead of standing
        // beside it.
        QTest::newRow("b, another case, replaces B") << "b" << 0 << "bAC";
    }

    void dropsMoveAndAppend()
    {
        QFETCH(QString, dropped);
        QFETCH(int, row);
        QFETCH(QString, order);
        if (dropped == QLatin1String("b"))
            QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("b")));
        RemoteUrlModel urls;
        urls.attachFileSystemModel(m_model.get());
        urls.resetUrls({urlOf(path("A")), urlOf(path("B")), urlOf(path("C"))});
        QMimeData data;
        data.setUrls({urlOf(path(dropped.toLatin1()))});
        QVERIFY(urls.dropMimeData(&data, Qt::MoveAction, row, 0, QModelIndex()));
        QString names;
        for (const QString &place : localPaths(urls.placeUrls()))
            names += QFileInfo(place).fileName();
        QCOMPARE(names, order);

        // Data without URLs is refused, even if its text happens to be the name of a place.
        QMimeData text;
        text.setText(QStringLiteral("A"));
        QVERIFY(!urls.dropMimeData(&text, Qt::MoveAction, 0, 0, QModelIndex()));
        QCOMPARE(urls.mimeTypes(), QStringList(QStringLiteral("text/uri-list")));
        // The URLs follow the order of the indexes passed in, not that of the rows. The caller
        // owns the returned object, hence the delete.
        const QMimeData *dragged = urls.mimeData({urls.index(1, 0), urls.index(0, 0)});
        QCOMPARE(dragged->urls(), QList<QUrl>({urls.placeUrls().at(1), urls.placeUrls().at(0)}));
        delete dragged;
    }

    void dragEnterAcceptsDirectoriesOnly()
    {
        RemoteUrlModel urls;
        urls.attachFileSystemModel(m_model.get());
        // The event only points to the mime data, so both are built and used within one call.
        const auto accepts = [&urls](const QList<QUrl> &list) {
            QMimeData data;
            data.setUrls(list);
            QDragEnterEvent event(QPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            return urls.acceptsDrop(&event);
        };
        QVERIFY(accepts({urlOf(path("A")), urlOf(path("B"))}));
        // A single file among the URLs is enough to refuse the whole drag.
        QVERIFY(!accepts({urlOf(path("A")), urlOf(path("plain.txt"))}));
        QMimeData text;
        text.setText(QStringLiteral("A"));
        QDragEnterEvent event(QPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!urls.acceptsDrop(&event));
    }

    void missingPlaceIsDisabledUntilItExists()
    {
        RemoteUrlModel urls;
        urls.attachFileSystemModel(m_model.get());
        const QString missing = path("later");
        // A local path that does not exist is kept as a disabled row, unlike the foreign URLs,
        // which are dropped.
        urls.resetUrls({urlOf(path("A")), urlOf(missing)});
        QCOMPARE(urls.rowCount(), 2);
        const QModelIndex place = urls.index(1, 0);
        QCOMPARE(place.data().toString(), QStringLiteral("later"));
        QCOMPARE(place.data(RemoteUrlModel::EnabledRole).toBool(), false);
        QVERIFY(!place.data(Qt::DecorationRole).isNull());
        ExposedDelegate delegate;
        QVERIFY(!delegate.drawsEnabled(place));
        QVERIFY(delegate.drawsEnabled(urls.index(0, 0)));

        // On the model's removal of rows every place is looked up again.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("later")));
        // Called by name through the meta-object system, so a renamed method fails here at run
        // time and not when compiling.
        QVERIFY(QMetaObject::invokeMethod(&urls, "layoutChanged"));
        // Fetches a new index, since the lookup may have replaced the rows behind the old one.
        QCOMPARE(urls.index(1, 0).data(Qt::ToolTipRole).toString(), missing);
        QCOMPARE(urls.index(1, 0).data(RemoteUrlModel::EnabledRole).toBool(), true);
        // Removed again because the directory outlives this test.
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("later")));
    }

    void sidebarPicksHighlightsAndRemoves()
    {
        RemoteSidebar sidebar;
        // Connected before initPlaces(), which already sends the first signal.
        QSignalSpy picked(&sidebar, &RemoteSidebar::goToUrl);
        const QUrl computer(QStringLiteral("file:"));
        sidebar.initPlaces(m_model.get(), {computer, urlOf(path("A")), urlOf(path("B"))});
        QCOMPARE(sidebar.model()->rowCount(), 3);
        QCOMPARE(sidebar.model()->index(0, 0).data().toString(), m_model->myComputer().toString());
        // Setting up makes the first place current, which picks it.
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.last().at(0).toUrl(), computer);

        sidebar.setCurrentIndex(sidebar.model()->index(2, 0));
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.last().at(0).toUrl(), urlOf(path("B")));
        QCOMPARE(sidebar.selectionModel()->selectedIndexes(), QModelIndexList({sidebar.model()->index(2, 0)}));

        // Highlighting moves the selection without picking: the count stays at 2. Otherwise a
        // dialog that highlights its current directory would be told to go there again.
        sidebar.highlightUrl(urlOf(path("A")));
        QCOMPARE(picked.count(), 2);
        QCOMPARE(sidebar.selectionModel()->selectedIndexes(), QModelIndexList({sidebar.model()->index(1, 0)}));
        // An unknown place clears the selection, so no row claims to be the current directory.
        sidebar.highlightUrl(urlOf(path("nowhere")));
        QVERIFY(sidebar.selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(picked.count(), 2);

        // The computer entry is never removed; bookmarked places are.
        sidebar.selectionModel()->select(sidebar.model()->index(0, 0), QItemSelectionModel::Select);
        // Removal acts on the release of the key, so no press is sent.
        QTest::keyRelease(&sidebar, Qt::Key_Delete);
        QCOMPARE(sidebar.model()->rowCount(), 3);
        // With all three rows selected, the removal has to pass over row 0 and still take rows 1
        // and 2.
        sidebar.setSelectionMode(QAbstractItemView::MultiSelection);
        for (int row : {0, 1, 2})
            sidebar.selectionModel()->select(sidebar.model()->index(row, 0), QItemSelectionModel::Select);
        QTest::keyRelease(&sidebar, Qt::Key_Delete);
        QCOMPARE(sidebar.urlModel()->placeUrls(), QList<QUrl>({computer}));
    }

private:
    QString path(const char *relative) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(relative); }

    QTemporaryDir m_dir;
    std::unique_ptr<RemoteFileSystemModel> m_model;
};

CORVETH_TEST_MAIN(TestRemoteSidebar)

#include "tst_remotesidebar.moc"
