#pragma once

// The rich-text page shown as a tab of the code view when no source file
// can be shown. A relative link is a help page and is reported; any other
// link is opened by the desktop.

#include <QWidget>

class QTextBrowser;
class QUrl;

class FindingFilesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FindingFilesWidget(QWidget *parent);
    ~FindingFilesWidget() override;

    void setText(const QString &text);
    QString text() const;
    QTextBrowser *textBrowser() const { return mTextBrowser; }

signals:
    void launchAssistant(const QString &page);

private slots:
    void achorClicked(const QUrl &link);

private:
    QTextBrowser *mTextBrowser = nullptr;
};
