#pragma once

// The disassembly tab's request side: asks the debugger of the current (or
// first paused) process for the interleaved source-and-assembly listing of
// the function it stands in, and hands the answer to the assembly viewer.
//
// Also the small values the viewer keys its rows by, and the file name of
// the last listing, which the viewer matches breakpoints and banners
// against.

#include "protocol/commands/command.h"
#include "protocol/replies/response.h"

#include <QColor>
#include <QObject>
#include <QString>

class AssemblyViewer;

// The key of one row of the listing: an instruction row has an address and
// line 0, a source row a line and address 0; (0, 0) is no row at all.
struct AddressOrLine
{
    quint64 address = 0;
    qint32 line = 0;

    AddressOrLine() = default;
    AddressOrLine(quint64 a, qint32 l) : address(a), line(l) {}

    bool isNull() const { return address == 0 && line == 0; }
    bool isSourceRow() const { return line != 0; }
};

// Keys order by (address, line): an instruction address and a source line
// of the same value are different rows.
bool operator<(const AddressOrLine &a, const AddressOrLine &b);
bool operator==(const AddressOrLine &a, const AddressOrLine &b);
inline bool operator!=(const AddressOrLine &a, const AddressOrLine &b) { return !(a == b); }

// A listing line's leading field as a key: "0x.." an address (0 when it
// does not parse), a number a source line, anything else (0, 0).
AddressOrLine parseAddressOrLine(const QString &listingLine);

// "0x" and 16 lower-case hexadecimal digits; empty for 0.
QString formatAddress(quint64 address);

// The source file of the last interleaved listing; empty until one came.
QString disassemblySourceFile();
void setDisassemblySourceFile(const QString &file);

// The fade grey and the light grey of the line highlighting.
QColor fadeColour();
QColor paleBackgroundColour();

class AssemblyModel : public QObject
{
    Q_OBJECT

public:
    explicit AssemblyModel(AssemblyViewer *viewer);

    AssemblyViewer *viewer() const { return m_viewer; }

public slots:
    // Requests the listing of the current function; nothing without a
    // paused process.
    void disassemble();
    void disassemblyResponse(Command *command, Response *response);

private:
    AssemblyViewer *m_viewer = nullptr;
};
