#include "editor/fakevimhandler.h"

#include <QWidget>

namespace Scrivel {
namespace FakeVim {

FakeVimHandler::FakeVimHandler(QWidget *widget, QObject *parent) : QObject(parent), m_widget(widget) {}

void FakeVimHandler::installEventFilter()
{
    if (m_widget && !m_installed) {
        m_widget->installEventFilter(this);
        m_installed = true;
    }
}

void FakeVimHandler::showBlackMessage(const QString &message)
{
    emit commandBufferChanged(message, -1);
}

void FakeVimHandler::startCommandInput(const QString &text)
{
    const QString contents = QLatin1Char(':') + text;
    emit commandBufferChanged(contents, contents.size());
}

} // namespace FakeVim
} // namespace Scrivel

#include "moc_fakevimhandler.cpp"
