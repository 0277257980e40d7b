#include "gui/findingfileswidget.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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
    mTextBrowser->setOpenLinks(false);
    layout->addWidget(mTextBrowser);
    connect(mTextBrowser, &QTextBrowser::anchorClicked, this, &FindingFilesWidget::achorClicked);
}

FindingFilesWidget::~FindingFilesWidget() = default;

void FindingFilesWidget::setText(const QString &text)
{
    mTextBrowser->setHtml(text);
}

QString FindingFilesWidget::text() const
{
    return mTextBrowser->toHtml();
}

void FindingFilesWidget::achorClicked(const QUrl &link)
{
    if (link.isRelative())
        emit launchAssistant(link.toString());
    else
        QDesktopServices::openUrl(link);
}

#include "moc_findingfileswidget.cpp"
