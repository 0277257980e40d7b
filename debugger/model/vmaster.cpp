#include "debugger/model/vmaster.h"

#include "debugger/model/vsystem2.h"
#include "protocol/commands/command.h"

#include <QSet>

namespace {

QSet<const VMaster *> &hiddenMasters()
{
    static QSet<const VMaster *> set;
    return set;
}

} // namespace

VMaster::VMaster(const QString &path) : m_path(path) {}

VMaster::~VMaster()
{
    hiddenMasters().remove(this);
}

bool VMaster::isInHiddenSet(const VMaster *master)
{
    return hiddenMasters().contains(master);
}

void VMaster::setHidden(bool hidden)
{
    if (hidden) {
        if (!m_hidden)
            m_disposition = 0;
        hiddenMasters().insert(this);
    } else {
        m_disposition = 2;
        if (m_hidden)
            hiddenMasters().remove(this);
    }
    m_hidden = hidden;
}

void VMaster::play(Action *action)
{
    Command command(QStringLiteral("play"), QStringLiteral("debugger"), action);
    command.setResponseRequired(true);
    command.setPath(m_path);
    if (VSystem2 *system = VSystem2::instance())
        system->sendCommand(&command);
}

#include "moc_vmaster.cpp"
