#pragma once

// Waits for the debugger's answer to "where is this function" and moves the
// code viewer there; when the debugger names no line, the project's tags
// index is asked instead.

#include "common/position.h"
#include "debugger/model/action.h"
#include "gui/maingui.h"

#include <QPointer>
#include <QString>

class JumpToAction : public Action
{
    Q_OBJECT

public:
    JumpToAction(const QString &identifier, MainGUI *gui);
    ~JumpToAction() override;

    QString identifier() const { return m_identifier; }

    // Where an answer leads: the debugger's place when it names a line,
    // else the tags index's definition of the identifier; line below 1 when
    // neither knows it.
    Position destination(Response *response) const;
    void handleResponse(Command *command, Response *response) override;

private:
    QPointer<MainGUI> m_gui;
    QString m_identifier;
};
