#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Sets or unsets environment variables for the life of the object and puts
// the previous values back afterwards.
class EnvGuard
{
public:
    EnvGuard() = default;
    ~EnvGuard()
    {
        for (int i = m_saved.size() - 1; i >= 0; --i) {
            const Saved &saved = m_saved.at(i);
            if (saved.wasSet)
                qputenv(saved.name.constData(), saved.value);
            else
                qunsetenv(saved.name.constData());
        }
    }
    void set(const char *name, const QByteArray &value)
    {
        save(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        save(name);
        qunsetenv(name);
    }
    // Unsets the switch with this suffix under all three prefixes.
    void unsetSwitch(const QByteArray &suffix)
    {
        for (const char *prefix : { "KYR_", "ORQ_", "MORVANE_" })
            unset((QByteArray(prefix) + suffix).constData());
    }

private:
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    void save(const char *name)
    {
        m_saved.append(Saved{ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
    }
    QList<Saved> m_saved;
};
