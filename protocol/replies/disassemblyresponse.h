#pragma once

// "disassembly": the instructions of one function, each with its address,
// symbol, encoding bytes, name and operands. Read and written in the stream
// form:
//
//   <response name="disassembly" bits="64">
//     <instruction><address>0x400526</address><symbol>main+0</symbol>
//       <bytes>55 48 89 e5</bytes><name>push</name><operands>%rbp</operands>
//     </instruction> ...
//   </response>
//
// Replies of several processes are not merged.

#include "protocol/replies/response.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

class DisassemblyResponse : public Response
{
public:
    struct Instruction
    {
        quint64 address = 0;
        QString symbol;
        QByteArray bytes;
        QString name;
        QString operands;
    };

    DisassemblyResponse();
    ~DisassemblyResponse() override;

    QList<Instruction> instructions() const { return m_instructions; }
    bool hasInstructions() const { return !m_instructions.isEmpty(); }
    // Address width in bits; 0 when the backend gave none.
    int bits() const { return m_bits; }

    bool usesStreamReader() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    bool readInstruction(QXmlStreamReader &reader, Instruction *instruction);

    QList<Instruction> m_instructions;
    int m_bits = 0;
};

Q_DECLARE_METATYPE(DisassemblyResponse::Instruction)
Q_DECLARE_METATYPE(QList<DisassemblyResponse::Instruction>)
