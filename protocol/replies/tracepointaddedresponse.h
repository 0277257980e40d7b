#pragma once

// "tracepoint added": the answer to setting a tracepoint; the same body as
// "breakpoint added", told apart by its reply name alone.

#include "protocol/replies/breakpointaddedresponse.h"

class TracepointAddedResponse : public BreakpointAddedResponse
{
public:
    TracepointAddedResponse();
    ~TracepointAddedResponse() override;
};
