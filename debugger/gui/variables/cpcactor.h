#pragma once

// Compares the value of an expression across processes, for the
// comparison window it owns.

#include "common/processset.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class KyrCPCWidget;
class QWidget;

class CPCActor : public QObject
{
    Q_OBJECT

public:
    CPCActor(QWidget *window, int mode);
    ~CPCActor() override;

    KyrCPCWidget *widget() const { return m_widget.data(); }

public slots:
    // Passes a change of focus or stack to the window while it is shown.
    void updateProcessInfo();
    void ranksChanged(const QString &ranks);

signals:
    // Groups a comparison proposes, by name.
    void addGroups(const QMap<QString, ProcessRankSet> &groups);
    void launchAssistant(const QString &page);

private:
    QPointer<KyrCPCWidget> m_widget;
    int m_mode = 0;
};
