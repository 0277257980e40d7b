#pragma once

// Program output in the older form of logbook files: a prefix and one
// output block. Only read from files, copied and written back.

#include "gui/logbookevent.h"
#include "protocol/replies/outputblock.h"

class LogOutput : public LogbookEvent
{
public:
    LogOutput(const QString &prefix, const OutputBlock &block);
    LogOutput();

    LogbookEvent *clone() const override;
    void accept(Visitor &visitor) const override;
    void writeAttributes(QXmlStreamWriter &writer) const override;
    void writeElements(QXmlStreamWriter &writer) const override;
    void readAttributes(const QXmlStreamAttributes &attributes) override;
    bool readElement(const QString &name, QXmlStreamReader &reader) override;

    QString prefix() const { return m_prefix; }
    OutputBlock block() const { return m_block; }

private:
    QString m_prefix;
    OutputBlock m_block;
};
