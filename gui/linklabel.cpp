/*
 * Sends an activated link through two hooks shared by all labels: the opener gets the URL first,
 * and the box factory is used only when the opener returns false.
 */
#include "gui/linklabel.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

namespace {

bool openUrlOnDesktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

LinkLabel::UrlOpener s_linkLabelOpener = &openUrlOnDesktop;
LinkLabel::NoBrowserBoxFactory s_noBrowserBoxFactory = nullptr;

} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags) : QLabel(text, parent, flags)
{
    connect(this, &QLabel::linkActivated, this, &LinkLabel::linkActivatedSlot);
}

LinkLabel::LinkLabel(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    connect(this, &QLabel::linkActivated, this, &LinkLabel::linkActivatedSlot);
}

void LinkLabel::setUrlOpener(UrlOpener opener)
{
    // A null opener restores the default, so the slot can call the pointer unchecked.
    s_linkLabelOpener = opener ? opener : &openUrlOnDesktop;
}

void LinkLabel::setNoBrowserBoxFactory(NoBrowserBoxFactory factory)
{
    s_noBrowserBoxFactory = factory;
}

void LinkLabel::linkActivatedSlot(const QString &link)
{
    const QUrl url(link);
    if (s_linkLabelOpener(url))
        return;
    if (!s_noBrowserBoxFactory)
        return;
    // exec() runs a nested event loop in which the box may be destroyed; the pointer is then null
    // and the delete does nothing.
    QPointer<QDialog> box = s_noBrowserBoxFactory(url, this);
    if (!box)
        return;
    box->exec();
    delete box.data();
}

void LinkLabel::enterEvent(QEvent *event)
{
    // This made-up move lies outside the label, so no link is under it.
    QMouseEvent move(QEvent::MouseMove, QPointF(-1, -1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    mouseMoveEvent(&move);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    emit linkHovered(QString());
    QLabel::leaveEvent(event);
}

#include "moc_linklabel.cpp"
