#pragma once

// The debugger's half of a find-file-or-function search: asks where the
// debugger finds a function of the search text and hands the place to the
// dialog. The busy cursor shows for the action's whole life.

#include "debugger/model/action.h"

#include <QPointer>

class FindFileOrFunction;

class FindFileOrFunctionAction : public Action
{
    Q_OBJECT
    Q_DISABLE_COPY(FindFileOrFunctionAction)

public:
    explicit FindFileOrFunctionAction(FindFileOrFunction *dialog);
    ~FindFileOrFunctionAction() override;

    void handleResponse(Command *command, Response *response) override;

private:
    QPointer<FindFileOrFunction> mDialog;
};
