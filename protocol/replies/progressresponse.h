#pragma once

// "progress": how far one process has got with a long request. Always a
// partial reply unless its header says otherwise; merging adds the values.
// Read and written in the document form: a "text" parameter (QString) and
// a "progress" parameter (float).

#include "protocol/replies/response.h"

class ProgressResponse : public Response
{
public:
    ProgressResponse();
    ~ProgressResponse() override;

    QString text() const { return m_text; }
    float progress() const { return m_progress; }
    void setProgress(float progress) { m_progress = progress; }

    bool merge(const Command *command, Response *other) override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    QString m_text;
    float m_progress = 0;
};
