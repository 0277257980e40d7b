#pragma once

// A label whose links open in the desktop's browser. When the desktop
// cannot open a link, the no-browser box is shown modally instead (the
// error reporting layer, which owns that box, installs its factory). The
// hovered link is cleared when the mouse enters or leaves the label.

#include <QLabel>

class QDialog;

class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit LinkLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Opens a URL; false when the desktop could not.
    typedef bool (*UrlOpener)(const QUrl &url);
    // Makes the no-browser box for a URL; installed by the error reporting
    // layer, which owns that box.
    typedef QDialog *(*NoBrowserBoxFactory)(const QUrl &url, QWidget *parent);
    static void setUrlOpener(UrlOpener opener);
    static void setNoBrowserBoxFactory(NoBrowserBoxFactory factory);

public slots:
    void linkActivatedSlot(const QString &link);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
