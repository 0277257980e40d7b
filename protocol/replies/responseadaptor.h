#pragma once

// A reply class that merges only with replies of its own class.
//
// ResponseAdaptor<T> answers merge() for T: a null other reply (or one of
// another class) is refused with the warning "Tried to merge NULL response";
// otherwise the typed merge mergeTyped() decides, and when it accepts, the
// headers merge (Response::mergeFrom). Replies built on it read their body
// with the stream reader.

#include "protocol/replies/response.h"

#include <QtGlobal>

template <typename T>
class ResponseAdaptor : public Response
{
public:
    ResponseAdaptor() = default;
    explicit ResponseAdaptor(const QString &name) : Response(name) {}
    ResponseAdaptor(const QString &rns, const QString &name) : Response(rns, name) {}
    ResponseAdaptor(const ResponseAdaptor &other) = default;

    bool merge(const Command *command, Response *other) override
    {
        T *typed = dynamic_cast<T *>(other);
        if (!typed) {
            qWarning("Tried to merge NULL response");
            return false;
        }
        if (!mergeTyped(command, typed))
            return false;
        mergeFrom(*typed);
        return true;
    }

    bool usesStreamReader() const override { return true; }

    // Merges the body of another reply of the same class; false leaves the
    // two apart.
    virtual bool mergeTyped(const Command *command, T *other) = 0;
};
