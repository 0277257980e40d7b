// The missing-file banner (its form, the mouse's navigation buttons, the
// help page and browsing for the file) and the finding-files page with its
// links, the desktop's URL handler replaced so that nothing is started.

#include "common/productinfo.h"
#include "gui/findingfileswidget.h"
#include "gui/missingfilewidget.h"
#include "modalanswers.h"
#include "testmain.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

// Stands in for the desktop: keeps every URL it is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // The URLs are kept in the order they arrive, so a test can check both how many were opened
    // and which came first.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls the handler by its name through the meta-object system, so this must
    // stay a slot that takes a single QUrl, and its name must match the string given to
    // setUrlHandler().
    void open(const QUrl &url) { opened << url; }
};

class TestMissingFiles : public QObject
{
    Q_OBJECT

private slots:
    void bannerFormAndWidth();
    void mouseButtonsNavigate();
    void helpButtonAsksForTheLostFilesPage();
    void browseOffersOnlyTheFileName();
    void pageLinks_data();
    void pageLinks();
    void pageTextIsReplaced();
};

void TestMissingFiles::bannerFormAndWidth()
{
    MissingFileWidget banner(QStringLiteral("/src/a/x.c"), nullptr);
    QCOMPARE(banner.objectName(), QStringLiteral("MissingFileWidget"));
    QLineEdit *edit = banner.findChild<QLineEdit *>(QStringLiteral("fileLineEdit"));
    QVERIFY(edit && edit->isReadOnly() && !edit->acceptDrops());
    QCOMPARE(edit->text(), QStringLiteral("/src/a/x.c"));
    // The limit is the width of the path in the field's own font plus 50 pixels, so it grows with
    // the path and is not a fixed size.
    QCOMPARE(edit->maximumWidth(), edit->fontMetrics().horizontalAdvance(QStringLiteral("/src/a/x.c")) + 50);
    QVERIFY(banner.findChild<QPushButton *>(QStringLiteral("browsePushButton")));
    QCOMPARE(banner.findChild<QPushButton *>(QStringLiteral("helpPushButton"))->text(), QStringLiteral("&Help"));
    // However wide the banner, the field keeps to its path's width.
    banner.resize(1600, 300);
    banner.show();
    // The layout gives the field its real width only when the banner is shown, so the width is
    // compared after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&banner));
    QVERIFY(edit->width() <= edit->maximumWidth());
}

void TestMissingFiles::mouseButtonsNavigate()
{
    MissingFileWidget banner(QStringLiteral("x.c"), nullptr);
    QSignalSpy back(&banner, &MissingFileWidget::goBackInNavigationHistory);
    QSignalSpy forward(&banner, &MissingFileWidget::goForwardInNavigationHistory);
    QTest::mousePress(&banner, Qt::ForwardButton);
    QTest::mousePress(&banner, Qt::BackButton);
    // The left button is pressed last to show that it navigates nowhere: both counts must still be
    // 1 after three presses.
    QTest::mousePress(&banner, Qt::LeftButton);
    QCOMPARE(forward.count(), 1);
    QCOMPARE(back.count(), 1);
}

void TestMissingFiles::helpButtonAsksForTheLostFilesPage()
{
    MissingFileWidget banner(QStringLiteral("x.c"), nullptr);
    QSignalSpy help(&banner, &MissingFileWidget::launchAssistant);
    banner.findChild<QPushButton *>(QStringLiteral("helpPushButton"))->click();
    QCOMPARE(help.count(), 1);
    // The first argument of the first emission is the page to open, given as a relative path with
    // an anchor and not as a full URL.
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kyr/source_code/finding_lost_source_files.html#finding-lost-source-files"));
}

void TestMissingFiles::browseOffersOnlyTheFileName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The copy has the same file name as the lost file but lies in another directory, so it passes
    // the name filter x.c and can be chosen in its place.
    const QString copy = dir.filePath(QStringLiteral("x.c"));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    MissingFileWidget banner(QStringLiteral("/nowhere/at/all/x.c"), nullptr);
    QSignalSpy chosen(&banner, &MissingFileWidget::localPathSelected);
    QStringList filters;
    QString title;
    // The answer has to be arranged before the click, because the title, the filters and the
    // chosen path are checked as soon as click() returns. The lambda writes to locals of this
    // function, which are still alive while the dialog is open.
    TestSupport::whenChildShown<QFileDialog>(&banner, [&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        TestSupport::answerFileDialog(dialog, copy);
    });
    banner.findChild<QPushButton *>(QStringLiteral("browsePushButton"))->click();
    QCOMPARE(title, QStringLiteral("Missing Source File x.c"));
    QCOMPARE(filters, QStringList{QStringLiteral("x.c")});
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), copy);

    // Cancelling emits nothing.
    TestSupport::whenChildShown<QFileDialog>(&banner, [](QFileDialog *dialog) { dialog->reject(); });
    banner.findChild<QPushButton *>(QStringLiteral("browsePushButton"))->click();
    // The count is still 1 from the first round, so the rejected dialog added no emission.
    QCOMPARE(chosen.count(), 1);
}

// Each row gives a link and where it should end up: with the desktop, with the help viewer, or
// nowhere. No row expects both.
void TestMissingFiles::pageLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("help");
    QTest::newRow("web") << "https://example.org/kyr" << true << false;
    QTest::newRow("plain web") << "http://example.org/" << true << false;
    QTest::newRow("mail") << "mailto:support@tavik.example" << true << false;
    // A link without a scheme is taken as a help page and must reach launchAssistant unchanged,
    // anchor included.
    QTest::newRow("help page") << "kyr/source_code/project_files.html#application-code-and-external-code" << false
                               << true;
    // These last three links have a scheme that is neither web nor mail. They must be dropped
    // altogether, so both expectations are false.
    QTest::newRow("local file") << "file:///bin/sh" << false << false;
    QTest::newRow("launcher") << "x-terminal:run?cmd=rm" << false << false;
    QTest::newRow("ftp") << "ftp://example.org/" << false << false;
}

void TestMissingFiles::pageLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    QFETCH(bool, help);
    UrlCatcher desktop;
    // The list also covers the schemes that should be refused. If the page did pass one on, the
    // catcher would record it and the size check would fail, and no real program would be started.
    const QStringList schemes = {"http", "https", "mailto", "file", "x-terminal", "ftp"};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &desktop, "open");
    FindingFilesWidget page(nullptr);
    QSignalSpy assistant(&page, &FindingFilesWidget::launchAssistant);
    page.achorClicked(QUrl(link));
    // The browser's own anchor road ends in the same place.
    page.textBrowser()->setHtml(QStringLiteral("<a href=\"%1\">link</a>").arg(link.toHtmlEscaped()));
    emit page.textBrowser()->anchorClicked(QUrl(link));
    // The handlers are removed before the first check, because a failing QCOMPARE leaves the
    // function at once and would keep them installed for later rows.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    // The link was followed twice, once by a direct call and once through the browser's signal, so
    // an accepted link counts 2 and a refused one 0.
    QCOMPARE(desktop.opened.size(), opened ? 2 : 0);
    if (opened)
        QCOMPARE(desktop.opened.first(), QUrl(link));
    QCOMPARE(assistant.count(), help ? 2 : 0);
    if (help)
        QCOMPARE(assistant.first().first().toString(), link);
}

void TestMissingFiles::pageTextIsReplaced()
{
    FindingFilesWidget page(nullptr);
    QCOMPARE(page.objectName(), QStringLiteral("FindingFilesWidget"));
    QVERIFY(page.textBrowser()->toPlainText().startsWith(QLatin1String("Missing debugging information")));
    QVERIFY(page.textBrowser()->toPlainText().contains(QLatin1String("kyr --debug --log kyr.logfile")));
    // With openLinks off, the browser does not load a clicked link itself but leaves it to the
    // receiver of anchorClicked, where the page sorts links by scheme.
    QVERIFY(!page.textBrowser()->openLinks());
    // The "support" link mails the build's support address.
    const QString supportLink = QStringLiteral("<a href=\"mailto:%1\">").arg(QLatin1String(ProductInfo::supportContact));
    QVERIFY2(page.textBrowser()->toHtml().contains(supportLink), qPrintable(page.textBrowser()->toHtml()));
    page.setText(QStringLiteral("<p>No sources for <b>rank 3</b></p>"));
    // Comparing the whole text, not just a part of it, shows that the default page is gone and
    // that the markup was read as HTML.
    QCOMPARE(page.textBrowser()->toPlainText(), QStringLiteral("No sources for rank 3"));
}

CORVETH_TEST_MAIN(TestMissingFiles)
#include "tst_missingfiles.moc"
