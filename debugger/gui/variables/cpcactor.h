#pragma once

// Compares the value of an expression across processes, for the
// comparison window it owns.

#include "common/processset.h"
#include "debugger/gui/variables/kyrcpcwidget.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>


class QWidget;

class CPCActor : public QObject
{
    Q_OBJECT

public:
    CPCActor(QWidget *window, int mode);
    ~CPCActor() override;

    KyrCPCWidget *widget() const { return m_widget.data(); }

    // 0 across processes, 1 across threads.
    int mode() const { return m_mode; }
    void compareAcrossProcs() { m_mode = 0; }
    void compareAcrossThreads() { m_mode = 1; }
    QString expressionText() const { return m_expression; }
    void setExpressionText(const QString &expression) { m_expression = expression; }
    void show();
    void hide();
    bool isVisible() const;
    // Compares the expression in the current mode; the window shows the
    // values as they arrive.
    void startComparison();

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
    QString m_expression;
};
