#pragma once

// Receives every reply of one response namespace (the profiler's "orq")
// instead of the debugger's process model. Registered with
// VSystem2::registerResponseListener; the system model does not own it,
// and a listener destroyed before the system model leaves it at once.

#include <QString>

class Response;

class ResponseListener
{
public:
    virtual ~ResponseListener();
    virtual QString responseNamespace() const = 0;
    virtual void responseReceived(Response *response) = 0;
};
