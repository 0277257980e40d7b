#pragma once

// One line of job output: the processes that wrote it, the channel
// ("output" or "error") and the text with its "\n" when it had one.
//
// XML: <block channel="output" ranks="0-3">text</block>; "ranks" only when
// the process set is not empty.

#include "common/processset.h"

#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

struct OutputLine
{
    ProcessSet processes;
    QString channel;
    QString text;

    bool operator==(const OutputLine &other) const
    {
        return processes == other.processes && channel == other.channel && text == other.text;
    }

    // The reader stands on the "block" start element and ends on its end
    // element. False (with *errorText) when the element holds a child
    // element or the input is malformed.
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    void writeXml(QXmlStreamWriter &writer) const;
};
