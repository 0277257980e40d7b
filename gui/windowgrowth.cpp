#include "gui/windowgrowth.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

QSize screenRoom(const QWidget *window)
{
    const QScreen *shown = window ? window->screen() : nullptr;
    if (!shown)
        shown = QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry().size() : QSize();
}

void growTowards(QWidget *window, const QSize &wanted, const QSize &room)
{
    if (!window || !window->isVisible())
        return;
    if (QLayout *layout = window->layout())
        layout->activate();
    window->resize(window->size().expandedTo(wanted.boundedTo(room)));
}
