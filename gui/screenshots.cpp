#include "gui/screenshots.h"

Screenshots::Screenshots(QObject *owner, MainGUI *mainGUI, QObject *extra)
    : QObject(owner), m_mainGUI(mainGUI), m_extra(extra)
{
}

Screenshots::~Screenshots() = default;

void Screenshots::start(const QString &script)
{
    Q_UNUSED(script);
}

#include "moc_screenshots.cpp"
