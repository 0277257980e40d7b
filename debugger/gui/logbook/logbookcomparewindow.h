#pragma once

// The window that shows two logbook files side by side. This form holds
// what the main window uses: the jump requests of its two sides and the
// close request that hands the window back to the main GUI, which deletes
// it. The two logbook sides come with the logbook views.

#include <QDialog>

class LogbookCompareWindow : public QDialog
{
    Q_OBJECT

public:
    LogbookCompareWindow(QWidget *parent, const char *objectName);

signals:
    void jumpTo(const QString &file, int line);
    void jumpToFunction(const QString &function);

protected:
    void closeEvent(QCloseEvent *event) override;
};
