#pragma once

// The backend reply "init succeeded": what a backend master learned of its
// debugged processes at session start. This form carries what the start-up
// handlers read: the "special_first_init" flag, which marks the reply that
// completes the initialisation of a debugged MPI starter. The process
// records, the process table and the debugger properties come with the
// system model.

#include "protocol/replies/response.h"

class InitSucceededResponse : public Response
{
public:
    // Name "init succeeded", every flag false.
    InitSucceededResponse();
    ~InitSucceededResponse() override;

    bool specialFirstInit() const { return m_specialFirstInit; }
    void setSpecialFirstInit(bool special) { m_specialFirstInit = special; }

    // A root "response" element named "init succeeded" (else false); a
    // parameter is taken only when its name and type match exactly
    // ("special_first_init", "bool": true exactly for the text "yes").
    bool fromDocument(QDomElement element) override;
    // The document form: the root element named "init succeeded" and its
    // parameters ("yes"/"no" for flags).
    QDomDocument *toDocument() const override;

private:
    bool m_specialFirstInit = false;
};
