#pragma once

// The action of the session's debugger-version check: every answer goes to
// VSystem2::showVersionWarning.

#include "debugger/model/action.h"

class VSystem2;

class VersionAction : public Action
{
    Q_OBJECT

public:
    explicit VersionAction(VSystem2 *system) : m_system(system) {}

    void handleResponse(Command *command, Response *response) override;

private:
    VSystem2 *m_system = nullptr; // not owned
};
