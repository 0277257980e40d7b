/*
 * Shows a rich-text page, defaultPage() until setText() replaces it, and decides for itself what a
 * click on a link does. The browser is kept from following links, so a click arrives at
 * achorClicked, which either emits launchAssistant, asks the desktop to open the link or ignores
 * it. defaultPage() puts the HTML together from small templates and translated pieces of text.
 */
#include "gui/findingfileswidget.h"

#include "common/productinfo.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The schemes the desktop may open from the page.
bool isDesktopLinkScheme(const QString &scheme)
{
    // The comparison is case-sensitive, so the caller passes the scheme in lower case.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

} // namespace

FindingFilesWidget::FindingFilesWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FindingFilesWidget"));
    resize(622, 571);
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    mTextBrowser = new QTextBrowser(this);
    mTextBrowser->setObjectName(QStringLiteral("textBrowser"));
    mTextBrowser->setOpenExternalLinks(true);
    // With this off the browser opens no link itself, whatever the setting above says, and only
    // emits anchorClicked. Turning it on would let links bypass the scheme check in achorClicked.
    mTextBrowser->setOpenLinks(false);
    mTextBrowser->setHtml(defaultPage());
    layout->addWidget(mTextBrowser);
    connect(mTextBrowser, &QTextBrowser::anchorClicked, this, &FindingFilesWidget::achorClicked);
}

FindingFilesWidget::~FindingFilesWidget() = default;

QString FindingFilesWidget::defaultPage()
{
    // These three strings are templates: arg() returns a filled copy and leaves the template
    // unchanged, so each can be used many times below.
    const QString fixed = QStringLiteral("<span style=\" font-family:'Courier New,courier';\">%1</span>");
    const QString italic = QStringLiteral("<span style=\" font-style:italic;\">%1</span>");
    const QString p = QStringLiteral("<p style=\" margin-top:12px; margin-bottom:12px;\">%1</p>");
    // Only the outer edges of a list get a margin: the first item has 12px above, the last 12px
    // below, and those between have none. The text is filled in last, so that a percent sign with
    // a digit inside it is not taken for a place to put a margin.
    auto item = [](const QString &text, bool first, bool last) {
        return QStringLiteral("<li style=\" margin-top:%1px; margin-bottom:%2px;\">%3</li>")
            .arg(first ? 12 : 0)
            .arg(last ? 12 : 0)
            .arg(text);
    };
    QString html = QStringLiteral("<html><body style=\" font-family:'Ubuntu'; font-size:11pt;\">");
    html += QStringLiteral("<p style=\" margin-top:12px; margin-bottom:12px;\"><span style=\" font-size:x-large;"
                           " font-weight:600;\">%1</span></p>")
                .arg(tr("Missing debugging information"));
    html += p.arg(tr("Normally Kyr will start a program and display the source file it's currently running in. "
                     "This time, that hasn't been possible. There are a few possible explanations for this:"));
    html += QStringLiteral("<ol style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px;\">");
    // Sentences are split around the formatted words, which keeps the tags out of the translated
    // texts. The pieces are joined directly, so the blanks at their ends are needed. Literal input
    // such as the flag is not passed through tr().
    html += item(tr("Did you compile your application with debugging support? Normally this means passing an extra ")
                     + fixed.arg(QStringLiteral("-g")) + tr(" flag to the compiler."),
                 true, false);
    html += item(tr("If your program is written in Fortran, try opening your source code from the file browser on "
                    "the left and choosing ")
                     + italic.arg(tr("Run To Here"))
                     + tr(" (from the right-click context menu) inside your program block. Some compilers create a C ")
                     + fixed.arg(QStringLiteral("main"))
                     + tr(" function and Kyr might currently be inside that, not your Fortran one."),
                 false, false);
    html += item(tr("Look at the list of source files on the left. If it is empty, Kyr couldn't find their correct "
                    "location. You can tell it where to look by right-clicking on the ")
                     + italic.arg(tr("Sources")) + tr(" folder and choosing ")
                     + italic.arg(tr("Add/View Source Directory(s)"))
                     + tr(". Once you've added your source directories, right-click and choose ")
                     + italic.arg(tr("Scan For More Files")) + QLatin1Char('.'),
                 false, false);
    // The last flag is set here, so an item added after this one has to take it over to keep the
    // space below the list.
    html += item(tr("If your source files are visible on the left, choose the one with your ")
                     + fixed.arg(QStringLiteral("main")) + tr(" function in it, or one that calls ")
                     + fixed.arg(QStringLiteral("MPI_Init")) + tr(" and put a breakpoint after the ")
                     + fixed.arg(QStringLiteral("MPI_Init"))
                     + tr(" call if you're using MPI, or on a line that all processes will be able to reach, and "
                          "click on ")
                     + italic.arg(tr("Run")) + QLatin1Char('.'),
                 false, true);
    html += QStringLiteral("</ol>");
    // The two-argument arg() fills both places in one pass, the link target and then its
    // translated label. The target is a mailto: link, one of the schemes that achorClicked lets
    // through to the desktop.
    html += p.arg(tr("Should you see this every time you try to debug a program, please contact ")
                  + QStringLiteral("<a href=\"%1\"><span style=\" text-decoration: underline; color:#0000ff;\">%2"
                                   "</span></a>")
                        .arg(QStringLiteral("mailto:") + QString::fromLatin1(ProductInfo::supportContact),
                             tr("support"))
                  + tr(" with the following information:"));
    html += QStringLiteral("<ul style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px;\">");
    // The flags start afresh for this second list, which has its own first and last item.
    html += item(tr("your compiler name and version"), true, false);
    html += item(tr("your system architecture"), false, false);
    html += item(tr("your system's OS and version"), false, false);
    // One list item on three lines, parted by line breaks; the command line stays untranslated
    // because it is to be typed as shown.
    html += item(tr("a Kyr log file") + QStringLiteral("<br />")
                     + tr("You can generate a Kyr log file by starting Kyr with these parameters:")
                     + QStringLiteral("<br />") + fixed.arg(QStringLiteral("kyr --debug --log kyr.logfile")),
                 false, true);
    html += QStringLiteral("</ul>");
    html += p.arg(tr("Happy Debugging!"));
    html += p.arg(QStringLiteral("Tavik"));
    html += QStringLiteral("</body></html>");
    return html;
}

void FindingFilesWidget::setText(const QString &text)
{
    // QTextBrowser guesses whether the text is rich or plain, so either kind can be passed. The
    // default page is not kept; showing it again takes a call with defaultPage().
    mTextBrowser->setText(text);
}

QString FindingFilesWidget::text() const
{
    // This is the HTML that Qt writes out from its document, not the string that was set, so
    // comparing it with defaultPage() or with the text given to setText() is not reliable.
    return mTextBrowser->toHtml();
}

void FindingFilesWidget::achorClicked(const QUrl &link)
{
    // A link without a scheme, such as page.html, is relative and goes out through the signal. It
    // has to be handled before the scheme test, which would drop it for its empty scheme.
    if (link.isRelative()) {
        emit launchAssistant(link.toString());
        return;
    }
    // Only web and mail links reach the desktop: the page may carry a
    // caller's text, and a file: or launcher link would start a program.
    if (isDesktopLinkScheme(link.scheme().toLower()))
        QDesktopServices::openUrl(link);
}

#include "moc_findingfileswidget.cpp"
