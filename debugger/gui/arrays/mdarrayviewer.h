#pragma once

// The window of the array viewer: the array expression editor, Evaluate and
// Cancel, the display options (Align Stack Frames, Auto-update, the "Only
// show if" filter), a tab widget with the table and its tool bar (Goto,
// Visualize, Export, Full Window) and the statistics panel, and Help, a
// progress bar and Close. Its actor (MDArrayActor) makes and owns it and
// does the work; the window keeps its controls' enabled states in step with
// three facts (busy, data complete, auto-update on) and turns the user's
// commands into signals.

#include "protocol/replies/arrayexpression.h"

#include <QDialog>
#include <QString>

#include <functional>

class ArrayExpressionEditor;
class MDAPreviewWidget;
class MDATable;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolBar;
class StatisticsWidget;

class MDArrayViewer : public QDialog
{
    Q_OBJECT

public:
    MDArrayViewer(QWidget *parent, const char *name);
    // Emits windowClosed.
    ~MDArrayViewer() override;

    MDATable *table() const { return m_dataTable; }
    StatisticsWidget *statisticsPanel() const { return m_statisticsList; }
    ArrayExpressionEditor *editor() const { return m_arrayExpressionEditor; }
    QString filterText() const;
    // The filter check box is checked and its text is not empty.
    bool isFilterActive() const;
    // The editor's expression as it was when Evaluate was pressed.
    const ArrayExpression &arrayExpression() const { return m_arrayExpression; }
    void goToCell(qint64 row, qint64 column);
    bool isCellValid(qint64 row, qint64 column) const;

    bool isBusy() const { return m_busyState; }
    bool isDataComplete() const { return m_dataComplete; }
    const QString &subscriptFormat() const { return m_subscriptFormat; }
    const QString &subscriptExample() const { return m_subscriptExample; }
    QAction *gotoAction() const { return m_gotoAction; }
    QAction *visualizeAction() const { return m_visualizeAction; }
    QAction *exportAction() const { return m_exportAction; }
    QAction *fullWindowAction() const { return m_fullWindowAction; }
    QTabWidget *tabWidget() const { return m_tabWidget; }
    QProgressBar *progressBar() const { return m_progressBar; }
    // The layout preview: built with the window, kept out of its tabs.
    MDAPreviewWidget *previewWidget() const { return m_previewWidget; }

    // How Go To asks for its subscript: the title and label; the answer is
    // null when cancelled. Tests put their own in.
    using TextInputFunction = std::function<QString(const QString &title, const QString &label)>;
    void setTextInputFunction(TextInputFunction function) { m_textInputFunction = std::move(function); }

signals:
    void windowClosed();
    void cancelClicked();
    void evaluateClicked();
    void autoUpdateToggled(bool on);
    // The Evaluate button's enabled state, with every update of it.
    void ready(bool ready);
    void visualiseData();
    void exportData();
    void statisticsSelected();
    void windowResized(int width, int height);
    void gotoElement(const QString &subscript);
    void launchAssistant(const QString &page);
    // For the actor's connections; the window does not emit these itself.
    void gotoElementLogic(const QString &text);
    void compareAcrossProcesses(const QString &expression);

public slots:
    void setBusy(bool busy);
    void setDataComplete(bool complete);
    void setProgress(double progress);
    void showGotoElementDialog();
    void setDimensionsExample(const QString &format, const QString &example);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void showDistributedArraysHelp();
    void showExamples();
    void updateExpressionState();
    void updateEvaluateButtonState();
    void updateVisualiseButtonState();
    void updateOptionsState();
    void onAutoUpdateToggled(bool on);
    void onEvaluateClicked();
    void onCancelClicked();
    void exportClicked();
    void visualizeClicked();
    void setStatusVisible(bool visible);
    void tabWidgetCurrentChanged(int index);
    void updateAutoUpdateCheckBoxState();
    void toggleFullWindow(bool checked);
    void saveAlignStackFrames(bool checked);
    void showHelp();
    void arrayExpressionChanged();
    void growToTable();
    bool switchToStatisticsForTest();

private:
    Q_DISABLE_COPY(MDArrayViewer)

    void setupUi();
    void retranslateUi();
    void buildToolBar();
    void connectForm();
    int statisticsTabIndex() const;
    bool autoUpdate() const;

    // The form.
    QFrame *m_top = nullptr;
    ArrayExpressionEditor *m_arrayExpressionEditor = nullptr;
    QPushButton *m_evaluateButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QCheckBox *m_alignStackFrames = nullptr;
    QCheckBox *m_autoUpdateCheckBox = nullptr;
    QCheckBox *m_filterCheckBox = nullptr;
    QLineEdit *m_filterLineEdit = nullptr;
    QLabel *m_examplesLabel = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    QWidget *m_dataTab = nullptr;
    QWidget *m_statisticsTab = nullptr;
    MDATable *m_dataTable = nullptr;
    StatisticsWidget *m_statisticsList = nullptr;
    QWidget *m_previewTab = nullptr;
    MDAPreviewWidget *m_previewWidget = nullptr;
    QPushButton *m_helpPushButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_closeButton = nullptr;
    QToolBar *m_toolBar = nullptr;

    QString m_subscriptFormat;
    QString m_subscriptExample;
    ArrayExpression m_arrayExpression;
    bool m_byteOrderWarningShown = false;
    bool m_busyState = true;
    bool m_dataComplete = false;
    bool m_visualiseAllowed = true;
    QAction *m_gotoAction = nullptr;
    QAction *m_visualizeAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_fullWindowAction = nullptr;
    TextInputFunction m_textInputFunction;
};
