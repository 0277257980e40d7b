/*
 * Small toolbar helpers: an action whose button can stay pressed, a tool button as low as its
 * text, and a widget that asks for no space.
 */
#include "debugger/gui/processes/docktoolbarwidgets.h"

#include <QAbstractButton>
#include <QFontMetrics>

QPlayPauseAction::QPlayPauseAction(const QIcon &icon, const QString &text, const QKeySequence &shortcut,
                                   QObject *parent, const char *name)
    : QAction(icon, text, parent)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    setShortcut(shortcut);
}

QPlayPauseAction::~QPlayPauseAction() = default;

void QPlayPauseAction::setPressed(bool pressed)
{
    // Looked up on first need, since the action has no button until it is added to a toolbar or
    // similar widget.
    if (!m_button) {
        for (QWidget *widget : associatedWidgets()) {
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                m_button = button;
                break;
            }
        }
    }
    // Disabling the action also disables its button, so the button has to be enabled again
    // afterwards. It then looks pressed instead of greyed out, while the action itself cannot be
    // triggered.
    setEnabled(!pressed);
    if (m_button) {
        m_button->setEnabled(true);
        m_button->setDown(pressed);
    }
}

QShortToolButton::QShortToolButton(QWidget *parent, const char *name) : QToolButton(parent)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
}

QShortToolButton::~QShortToolButton() = default;

QSize QShortToolButton::sizeHint() const
{
    QSize hint = QToolButton::sizeHint();
    const QString shown = text().isEmpty() ? QStringLiteral("XXXX") : text();
    // The height comes from the text alone, without icon or margins; the placeholder gives an
    // empty button the height of a line.
    hint.setHeight(fontMetrics().size(Qt::TextShowMnemonic, shown).height());
    return hint;
}

EmptyWidget::EmptyWidget(QWidget *parent) : QWidget(parent) {}

EmptyWidget::~EmptyWidget() = default;

QSize EmptyWidget::sizeHint() const
{
    // Together with the zero minimum hint below, this lets a layout shrink the widget to nothing.
    return QSize(0, 0);
}

QSize EmptyWidget::minimumSizeHint() const
{
    return QSize(0, 0);
}
