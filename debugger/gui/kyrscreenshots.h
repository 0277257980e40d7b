#pragma once

// The debugger's documentation screenshot driver over its main controller
// (which may be null). Its scenes fill the real windows with a pretend job
// and grab them; the scope objects they set the windows up with are nested
// here and defined in screenshots/.

#include "gui/screenshots.h"

class KyrMainGUI;

class KyrScreenshots : public Screenshots
{
    Q_OBJECT

public:
    KyrScreenshots(QObject *owner, KyrMainGUI *mainGUI, QObject *extra);
    ~KyrScreenshots() override;

    KyrMainGUI *kyrMainGUI() const { return m_kyrMainGUI; }

    // Scope objects of the scenes (screenshots/screenshotguards.h).
    class WidgetEnabler;
    class WidgetDisabler;
    class SessionActive;
    class SessionWidgetsEnabled;
    class FocusModeSet;
    class CurrentProcessSet;
    class TemporaryNodeList;

private:
    KyrMainGUI *m_kyrMainGUI;
};
