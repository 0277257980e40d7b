#pragma once

// The base of the tools' documentation screenshot drivers. start() runs the
// named script's scenes and saves one image per view; the scenes come with
// each tool's driver.

#include <QObject>
#include <QString>

class MainGUI;

class Screenshots : public QObject
{
    Q_OBJECT

public:
    Screenshots(QObject *owner, MainGUI *mainGUI, QObject *extra);
    ~Screenshots() override;

    MainGUI *mainGUI() const { return m_mainGUI; }
    QObject *extra() const { return m_extra; }

public slots:
    // Runs the scenes of the script; this form has none to run.
    virtual void start(const QString &script);

private:
    MainGUI *m_mainGUI;
    QObject *m_extra;
};
