#pragma once

// A checkable action that mirrors one flag of the debugger's configuration:
// its checked state follows the flag's change key, and triggering it writes
// the flag.

#include <QAction>

#include <functional>

class ConfigAction : public QAction
{
    Q_OBJECT

public:
    using Getter = std::function<bool()>;
    using Setter = std::function<void(bool)>;

    ConfigAction(const QString &text, const QString &key, Getter getter, Setter setter, QObject *parent);

    QString key() const { return m_key; }
    // Writes the opposite of the checked state; the state follows through
    // the configuration's change notification.
    void toggle();

public slots:
    void onOptionChanged();
    void onTriggered(bool checked);

private:
    QString m_key;
    Getter m_getter;
    Setter m_setter;
};
