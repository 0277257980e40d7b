#pragma once

// Helpers of the variable views' tests.

#include "modelsession.h"

#include <QAction>
#include <QMenu>

namespace VarViewTesting {

// The menu's entry with that text, or null.
inline QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The uid of the last command of that name, or -1.
inline int lastUid(const ModelSession &session, const QString &name)
{
    for (int i = session.far->sent.size() - 1; i >= 0; --i) {
        if (session.far->sent.at(i).name == name)
            return session.far->sent.at(i).uid;
    }
    return -1;
}

} // namespace VarViewTesting
