#include "libs/util-gui/pseudoterminal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal(QObject *parent) : QObject(parent) {}

PseudoTerminal::~PseudoTerminal()
{
    closeAll();
}

void PseudoTerminal::closeAll()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_subsidiary >= 0)
        ::close(m_subsidiary);
    if (m_manager >= 0)
        ::close(m_manager);
    m_subsidiary = -1;
    m_manager = -1;
    m_subsidiaryName.clear();
}

bool PseudoTerminal::open()
{
    if (isOpen())
        return true;
    const auto fail = [this](const char *step) {
        m_errorString = tr("Cannot open a pseudo-terminal (%1): %2")
                            .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
        closeAll();
        return false;
    };
    m_manager = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_manager < 0)
        return fail("posix_openpt");
    if (::grantpt(m_manager) != 0 || ::unlockpt(m_manager) != 0)
        return fail("unlockpt");
    char name[128];
    if (::ptsname_r(m_manager, name, sizeof name) != 0)
        return fail("ptsname");
    m_subsidiaryName = QByteArray(name);
    m_subsidiary = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_subsidiary < 0)
        return fail("open");
    termios settings {};
    if (::tcgetattr(m_subsidiary, &settings) == 0) {
        settings.c_oflag &= tcflag_t(~OPOST);
        // Typed text comes back as output, as on any terminal, so the view
        // shows an answer while it is typed; a program that reads a
        // password turns the echo off itself.
        settings.c_lflag |= tcflag_t(ECHO | ECHOE | ICANON);
        ::tcsetattr(m_subsidiary, TCSANOW, &settings);
    }
    const int flags = ::fcntl(m_manager, F_GETFL);
    ::fcntl(m_manager, F_SETFL, flags | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_manager, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PseudoTerminal::readAvailable);
    m_errorString.clear();
    return true;
}

bool PseudoTerminal::setWindowSize(int columns, int rows)
{
    if (!isOpen())
        return false;
    winsize size {};
    size.ws_col = ushort(qBound(0, columns, 0xffff));
    size.ws_row = ushort(qBound(0, rows, 0xffff));
    return ::ioctl(m_manager, TIOCSWINSZ, &size) == 0;
}

void PseudoTerminal::write(const char *data, qint64 size)
{
    while (isOpen() && size > 0) {
        const ssize_t written = ::write(m_manager, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= written;
    }
}

void PseudoTerminal::discardInput()
{
    if (m_subsidiary >= 0)
        ::tcflush(m_subsidiary, TCIFLUSH);
}

void PseudoTerminal::readAvailable()
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_manager, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, int(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // EAGAIN: all read. Anything else cannot happen while the
        // subsidiary is held open here; stop listening rather than spin.
        if (got == 0 || errno != EAGAIN)
            m_notifier->setEnabled(false);
        break;
    }
    if (!bytes.isEmpty())
        emit bytesRead(bytes);
}

void PseudoTerminal::takeAsControllingTerminal(const char *subsidiaryName)
{
    if (!subsidiaryName || !*subsidiaryName)
        return;
    ::setsid();
    const int fd = ::open(subsidiaryName, O_RDWR);
    if (fd < 0)
        return;
    ::ioctl(fd, TIOCSCTTY, 0);
    ::close(fd);
}

#include "moc_pseudoterminal.cpp"
