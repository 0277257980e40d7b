#include "debugger/gui/variables/configaction.h"

#include "config/kyrconfig.h"

ConfigAction::ConfigAction(const QString &text, const QString &key, Getter getter, Setter setter,
                           QObject *parent)
    : QAction(text, parent), m_key(key), m_getter(std::move(getter)), m_setter(std::move(setter))
{
    setCheckable(true);
    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(key, this, "onOptionChanged()");
    onOptionChanged();
    connect(this, &QAction::triggered, this, &ConfigAction::onTriggered);
}

void ConfigAction::onOptionChanged()
{
    setChecked(m_getter());
}

void ConfigAction::onTriggered(bool checked)
{
    m_setter(checked);
}

void ConfigAction::toggle()
{
    m_setter(!isChecked());
}
