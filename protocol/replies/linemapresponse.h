#pragma once

// "line map": a set of source line numbers, carried in the text form of a
// process set (<lines>3-7,12</lines>). Not valid until lines were read or
// set. Not merged.

#include "common/processset.h"
#include "protocol/replies/response.h"

class LineMapResponse : public Response
{
public:
    LineMapResponse();
    ~LineMapResponse() override;

    const ProcessSet &lines() const { return m_lines; }
    bool isValid() const { return m_valid; }
    void setLines(const ProcessSet &lines);

    bool usesStreamReader() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    ProcessSet m_lines;
    bool m_valid = false;
};
