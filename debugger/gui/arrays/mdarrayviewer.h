#pragma once

// The window of the array viewer: the array expression editor, Evaluate and
// Cancel, the display options, the table with its tool bar and the
// statistics panel, and Help, a progress bar and Close. Its actor
// (MDArrayActor) makes and owns it and does the work; the window keeps its
// controls' enabled states in step with three facts (busy, data complete,
// auto-update on) and turns the user's commands into signals.

#include "protocol/replies/arrayexpression.h"

#include <QDialog>
#include <QString>

class MDATable;
class StatisticsWidget;

class MDArrayViewer : public QDialog
{
    Q_OBJECT

public:
    MDArrayViewer(QWidget *parent, const char *name);
    ~MDArrayViewer() override;

    MDATable *table() const { return m_table; }
    StatisticsWidget *statisticsPanel() const { return m_statistics; }
    QString filterText() const;
    bool isFilterActive() const;
    // The editor's expression as it was when Evaluate was pressed.
    const ArrayExpression &arrayExpression() const { return m_arrayExpression; }
    void goToCell(qint64 row, qint64 column);
    bool isCellValid(qint64 row, qint64 column) const;

signals:
    void windowClosed();
    void cancelClicked();
    void evaluateClicked();
    void autoUpdateToggled(bool on);
    void ready(bool ready);
    void visualiseData();
    void exportData();
    void statisticsSelected();
    void windowResized(int width, int height);
    void gotoElement(const QString &subscript);
    void launchAssistant(const QString &page);
    void gotoElementLogic(const QString &text);
    void compareAcrossProcesses(const QString &expression);

public slots:
    void setBusy(bool busy);
    void setDataComplete(bool complete);
    void setProgress(double progress);
    void showGotoElementDialog();
    void setDimensionsExample(const QString &format, const QString &example);

private:
    Q_DISABLE_COPY(MDArrayViewer)

    MDATable *m_table = nullptr;
    StatisticsWidget *m_statistics = nullptr;
    ArrayExpression m_arrayExpression;
};
