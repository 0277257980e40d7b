#pragma once

// One piece of program output: the ranks that printed it, the channel and
// the text. XML: a "block" element with "channel", "ranks" (only when the
// set is not empty) and the text as character data.

#include "common/processset.h"

#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

class OutputBlock
{
public:
    OutputBlock() = default;
    OutputBlock(const ProcessSet &ranks, const QString &channel, const QString &text);

    ProcessSet ranks() const { return m_ranks; }
    QString channel() const { return m_channel; }
    QString text() const { return m_text; }

    void writeXml(QXmlStreamWriter &writer) const;
    // Reads the "block" element on which the reader stands, through its
    // end tag.
    void readXml(QXmlStreamReader &reader);

private:
    ProcessSet m_ranks;
    QString m_channel;
    QString m_text;
};
