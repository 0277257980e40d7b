#pragma once

// A reply that carries nothing but its header, such as the backend's "ack"
// of a command. Its XML form is the <response> element with the header
// attributes and no content; it is read as a document (the base reads the
// header and finds no body to refuse).

#include "protocol/replies/response.h"

#include <QString>

class EmptyResponse : public Response
{
public:
    explicit EmptyResponse(const QString &name);
    ~EmptyResponse() override;

    // Two replies that both name their processes merge into one for all of
    // them; a reply without processes merges with nothing.
    bool merge(const Command *command, Response *other) override;
};
