#pragma once

// The rich-text page shown as a tab of the code view when no source file
// can be shown: by default the likely causes of missing debugging
// information and how to proceed. A relative link is a help page and is
// reported through launchAssistant; web and mail links (http, https,
// mailto) are opened by the desktop; any other link (file:, a launcher's
// scheme) is ignored, since the page's text may come from outside.

#include <QWidget>

class QTextBrowser;
class QUrl;

class FindingFilesWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(FindingFilesWidget)

public:
    explicit FindingFilesWidget(QWidget *parent);
    ~FindingFilesWidget() override;

    // Replaces the page.
    void setText(const QString &text);
    QString text() const;
    QTextBrowser *textBrowser() const { return mTextBrowser; }

    static QString defaultPage();

signals:
    void launchAssistant(const QString &page);

public slots:
    void achorClicked(const QUrl &link);

private:
    QTextBrowser *mTextBrowser = nullptr;
};
