#pragma once

// The box shown when the desktop cannot open a link: it names the URL as a
// link and offers to put it on the clipboard without closing.

#include <QMessageBox>
#include <QUrl>

class NoBrowserMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    NoBrowserMessageBox(const QUrl &url, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    QAbstractButton *copyButton() const { return m_copyButton; }

private slots:
    void copyToClipboard();

private:
    QUrl m_url;
    QAbstractButton *m_copyButton = nullptr;
};
