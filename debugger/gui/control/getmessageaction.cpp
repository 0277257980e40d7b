/*
 * Keeps the hit's ranks so the reply handler can read them back.
 */
#include "debugger/gui/control/getmessageaction.h"

GetMessageAction::GetMessageAction(const ProcessSet &ranks, QObject *parent) : Action(parent), m_ranks(ranks) {}

GetMessageAction::~GetMessageAction() = default;
