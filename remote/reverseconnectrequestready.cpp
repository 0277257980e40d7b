#include "remote/reverseconnectrequestready.h"

#include <QFile>

#include <unistd.h>

void ReverseConnectRequestReady::removeFile()
{
    if (m_fileName.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(m_fileName);
    (void)::unlink(name.constData());
}
