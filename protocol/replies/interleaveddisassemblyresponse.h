#pragma once

// "interleaved disassembly": the debugger's mixed source-and-assembly
// listing of the current function as text lines, and the source file's
// name. Stream form: <filename>..</filename> and one <instruction> per
// listing line. Not merged.
//
// The two helpers read the field at the start of one listing line: an
// instruction address ("0x..", perhaps after the "=>" marker) or a source
// line number.

#include "protocol/replies/response.h"

class InterleavedDisassemblyResponse : public Response
{
public:
    InterleavedDisassemblyResponse();
    ~InterleavedDisassemblyResponse() override;

    QString filename() const { return m_filename; }
    // Every line followed by "\n"; never an empty line.
    QString text() const { return m_text; }
    // Appends a non-empty line; an empty one is dropped.
    void appendLine(const QString &line);

    // The address or line-number field at the start of a listing line, or
    // an empty text.
    static QString lineAddressText(const QString &line);
    // The value of a hexadecimal address text ("0x" removed); 0 when it
    // does not parse.
    static quint64 parseAddress(const QString &text);

    bool usesStreamReader() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    QString m_text;
    QString m_filename;
};
