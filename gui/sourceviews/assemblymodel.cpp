/*
 * Asks a paused process for its disassembly and passes the answer to the viewer. The answer's file
 * name goes into a store shared by the whole process before the text is handed on, because the
 * viewer reads that store while it lays the text out. The key functions turn listing lines into
 * the values by which the viewer looks up its rows.
 */
#include "gui/sourceviews/assemblymodel.h"

#include "debugger/model/action.h"
#include "debugger/model/vprocess.h"
#include "gui/sourceviews/assemblyviewer.h"
#include "protocol/replies/interleaveddisassemblyresponse.h"

#include <QCoreApplication>

#include <tuple>

namespace {

QString &disassemblySourceFileStore()
{
    static QString file;
    return file;
}

} // namespace

bool operator<(const AddressOrLine &a, const AddressOrLine &b)
{
    // Source rows have address 0, so they sort ahead of the instruction rows.
    return std::tie(a.address, a.line) < std::tie(b.address, b.line);
}

bool operator==(const AddressOrLine &a, const AddressOrLine &b)
{
    return a.address == b.address && a.line == b.line;
}

// "0x401000" gives (0x401000, 0) and "42" gives (0, 42). A number that toInt refuses, such as one
// beyond the int range, ends as (0, 0).
AddressOrLine parseAddressOrLine(const QString &listingLine)
{
    const QString token = InterleavedDisassemblyResponse::lineAddressText(listingLine);
    if (token.isEmpty())
        return AddressOrLine();
    if (token.startsWith(QLatin1String("0x")))
        return AddressOrLine(InterleavedDisassemblyResponse::parseAddress(token), 0);
    bool ok = false;
    const int line = token.toInt(&ok);
    return AddressOrLine(0, ok ? line : 0);
}

QString formatAddress(quint64 address)
{
    if (address == 0)
        return QString();
    // Padded to a fixed width: 0x401000 becomes 0x0000000000401000.
    return QCoreApplication::translate("AssemblyModel", "0x%1").arg(address, 16, 16, QLatin1Char('0'));
}

QString disassemblySourceFile()
{
    return disassemblySourceFileStore();
}

void setDisassemblySourceFile(const QString &file)
{
    disassemblySourceFileStore() = file;
}

QColor fadeColour()
{
    return QColor(192, 192, 192);
}

QColor paleBackgroundColour()
{
    return QColor(240, 240, 240);
}

AssemblyModel::AssemblyModel(AssemblyViewer *viewer) : m_viewer(viewer) {}

void AssemblyModel::disassemble()
{
    VProcess *process = VProcess::currentOrFirstPaused();
    if (!process)
        return;
    // The system model deletes the action once its answer is in.
    auto *action = new Action();
    // Connected before the request goes out, so that no answer can come unheard.
    connect(action, &Action::newResponse, this, &AssemblyModel::disassemblyResponse);
    process->disassemble(QString(), action, true);
}

void AssemblyModel::disassemblyResponse(Command *, Response *response)
{
    // An error answer carries no listing: the shown text stays.
    auto *listing = dynamic_cast<InterleavedDisassemblyResponse *>(response);
    if (!listing)
        return;
    setDisassemblySourceFile(listing->filename());
    if (m_viewer)
        m_viewer->openDisassembly(listing->text());
}
