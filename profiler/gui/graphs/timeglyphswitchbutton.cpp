/*
 * Shows one of two icons for the checked state and mirrors that state in m_state, both updated
 * through the toggled signal.
 */
#include "profiler/gui/graphs/timeglyphswitchbutton.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initSwitchButtonResources()
{
    Q_INIT_RESOURCE(metricgraphs);
}

TimeglyphSwitchButton::TimeglyphSwitchButton(QWidget *parent) : QPushButton(parent)
{
    // The static runs the registration once, for the first button, and before the pixmaps below
    // are loaded from resource paths.
    static const bool resourcesReady = (initSwitchButtonResources(), true);
    Q_UNUSED(resourcesReady);
    m_uncheckedPixmap = QPixmap(QStringLiteral(":/metrics/22x22/volume_green.png"));
    m_checkedPixmap = QPixmap(QStringLiteral(":/metrics/22x22/volume_red.png"));
    setIcon(m_uncheckedPixmap);
    setCheckable(true);
    setIconSize(m_uncheckedPixmap.size());
    setFixedSize(21, 21);
    setToolTip(tr("Activate regions focused view"));
    connect(this, &QPushButton::toggled, this, &TimeglyphSwitchButton::buttonAction);
}

TimeglyphSwitchButton::~TimeglyphSwitchButton() = default;

// Calling this slot directly changes the icon and m_state but not the button's own checked state.
void TimeglyphSwitchButton::buttonAction(bool checked)
{
    m_state = checked;
    setIcon(checked ? m_checkedPixmap : m_uncheckedPixmap);
}
