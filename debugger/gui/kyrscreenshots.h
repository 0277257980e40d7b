#pragma once

// The debugger's documentation screenshot driver over its main controller
// (which may be null). The scenes come with the debugger's views.

#include "gui/screenshots.h"

class KyrMainGUI;

class KyrScreenshots : public Screenshots
{
    Q_OBJECT

public:
    KyrScreenshots(QObject *owner, KyrMainGUI *mainGUI, QObject *extra);
    ~KyrScreenshots() override;

    KyrMainGUI *kyrMainGUI() const { return m_kyrMainGUI; }

private:
    KyrMainGUI *m_kyrMainGUI;
};
