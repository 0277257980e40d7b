#pragma once
// An icon known by its base name, loaded on first use from the
// installation's icons directory in every size that has a file there.
#include <QIcon>
#include <QString>

class NamedIcon
{
public:
    explicit NamedIcon(const QString &name = QString());

    QString name() const { return m_name; }
    // Loads the icon on first use ("<size>x<size>/<name>.png" below the
    // icons directory); an icon that stays empty is searched again on the
    // next call, a loaded one is kept.
    QIcon icon();

private:
    QString m_name;
    QIcon m_icon;
};
