#include "gui/elidedpathfield.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFrame>

ElidedPathField::ElidedPathField(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
}

void ElidedPathField::setPath(const QString &path)
{
    m_path = path;
    setToolTip(path);
    showPath();
}

QString ElidedPathField::shownPath(const QString &path, const QFontMetrics &metrics, int room)
{
    if (room <= 0 || metrics.horizontalAdvance(path) <= room)
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString name = path.mid(slash);
        const int folderRoom = room - metrics.horizontalAdvance(name);
        const QString folder = metrics.elidedText(path.left(slash), Qt::ElideMiddle, folderRoom);
        // Something of the folders besides the ellipsis, or the name alone.
        if (folder.size() > 1)
            return folder + name;
    }
    return metrics.elidedText(path, Qt::ElideLeft, room);
}

// The width the field draws its text in: its contents less the text
// margins, the two pixels it keeps either side of the text and one for the
// cursor.
int ElidedPathField::textRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    return contents.width() - 5;
}

void ElidedPathField::showPath()
{
    const QString shown = hasFocus() ? m_path : shownPath(m_path, fontMetrics(), textRoom());
    if (text() != shown)
        setText(shown);
    // From its start, which a cut path keeps in view as it keeps the name.
    setCursorPosition(0);
}

void ElidedPathField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    showPath();
}

void ElidedPathField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        showPath();
}

void ElidedPathField::focusInEvent(QFocusEvent *event)
{
    showPath();
    QLineEdit::focusInEvent(event);
}

void ElidedPathField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Its context menu takes the focus for a while, to copy what is
    // selected of the whole path.
    if (event->reason() != Qt::PopupFocusReason)
        showPath();
}

#include "moc_elidedpathfield.cpp"
