#include "launch/proctablereply.h"

#include <QDomDocument>
#include <QFileInfo>

namespace launch {
namespace internal {

namespace {

QDomElement procTableParameter(QDomDocument *document, const QString &name, const QString &type, const QString &value)
{
    QDomElement parameter = document->createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), name);
    parameter.setAttribute(QStringLiteral("type"), type);
    if (!value.isNull())
        parameter.appendChild(document->createTextNode(value));
    return parameter;
}

QString procTableYesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

void ProcTableInitSucceededResponse::addProcTableEntry(int index, const QString &host, int pid,
                                                       const QString &executable)
{
    m_procTable.append(ProcTableEntry(pid, 0, QFileInfo(executable).fileName(), executable, host, QString(), index));
}

QDomDocument *ProcTableInitSucceededResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), name());
    document->appendChild(root);
    for (const InitProcessEntry &entry : processEntries()) {
        QDomElement process = document->createElement(QStringLiteral("process"));
        process.setAttribute(QStringLiteral("path"), entry.path);
        process.setAttribute(QStringLiteral("names"), entry.names.join(QLatin1Char(',')));
        process.setAttribute(QStringLiteral("pid"), QString::number(entry.pid));
        process.setAttribute(QStringLiteral("rank"), QString::number(entry.rank));
        process.setAttribute(QStringLiteral("executable"), entry.executable);
        if (!entry.extra.isNull())
            process.setAttribute(QStringLiteral("extra"), entry.extra);
        root.appendChild(process);
    }
    if (!m_procTable.isEmpty()) {
        QDomElement table = procTableParameter(document, QStringLiteral("proctable"), QStringLiteral("pair list"), QString());
        for (const ProcTableEntry &entry : m_procTable) {
            QDomElement item = document->createElement(QStringLiteral("item"));
            item.setAttribute(QStringLiteral("index"), QString::number(entry.index()));
            item.setAttribute(QStringLiteral("host"), entry.host());
            item.setAttribute(QStringLiteral("pid"), QString::number(entry.pid()));
            item.setAttribute(QStringLiteral("executable"), entry.executable());
            item.setAttribute(QStringLiteral("name"), entry.name());
            table.appendChild(item);
        }
        root.appendChild(table);
    }
    root.appendChild(procTableParameter(document, QStringLiteral("debug info"), QStringLiteral("bool"), procTableYesNo(false)));
    root.appendChild(procTableParameter(document, QStringLiteral("hidden"), QStringLiteral("bool"), procTableYesNo(false)));
    if (!m_tableExecutable.isEmpty())
        root.appendChild(procTableParameter(document, QStringLiteral("executable"), QStringLiteral("QString"), m_tableExecutable));
    root.appendChild(procTableParameter(document, QStringLiteral("is_mpi_starter"), QStringLiteral("bool"),
                                        procTableYesNo(m_isMpiStarter)));
    root.appendChild(procTableParameter(document, QStringLiteral("fork"), QStringLiteral("bool"), procTableYesNo(false)));
    root.appendChild(procTableParameter(document, QStringLiteral("special_first_init"), QStringLiteral("bool"),
                                        procTableYesNo(specialFirstInit())));
    root.appendChild(procTableParameter(document, QStringLiteral("manual launch"), QStringLiteral("bool"), procTableYesNo(false)));
    root.appendChild(procTableParameter(document, QStringLiteral("os"), QStringLiteral("QString"), QString()));
    root.appendChild(procTableParameter(document, QStringLiteral("debugger version"), QStringLiteral("QString"), QString()));
    root.appendChild(procTableParameter(document, QStringLiteral("cuda version"), QStringLiteral("int"), QStringLiteral("0")));
    // No "debugger features": an empty text would read back as a set holding
    // one empty word, which turns every feature off for the reader.
    root.appendChild(procTableParameter(document, QStringLiteral("architecture"), QStringLiteral("QString"), QString()));
    return document;
}

} // namespace internal
} // namespace launch
