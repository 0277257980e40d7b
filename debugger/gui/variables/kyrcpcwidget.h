#pragma once

// The window of cross-process and cross-thread comparison: an expression,
// optional rounding to significant figures and a filter condition, the
// Compare and Cancel buttons, a table of the distinct values with their
// processes or threads beside a statistics panel, and a toolbar to use the
// values as ranks, make groups of them and export them. It holds no
// comparison logic: it asks the comparison actor through its signals and
// shows the states the actor sets.

#include <QDialog>
#include <QMessageBox>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableView;
class QToolBar;
class StatisticsWidget;

class KyrCPCWidget : public QDialog
{
    Q_OBJECT

public:
    // How the window asks and tells: the box's icon, title, text and
    // buttons; the answer is the button chosen. Tests put their own in.
    using MessageBoxFunction =
        std::function<int(QMessageBox::Icon, const QString &, const QString &, QMessageBox::StandardButtons)>;

    explicit KyrCPCWidget(QWidget *parent = nullptr);
    ~KyrCPCWidget() override;

    virtual QString expression() const;
    virtual bool isRounded() const;
    // The figures asked for when rounding, else 0.
    virtual int significantFigures() const;

    bool isInteractionEnabled() const { return m_interactionEnabled; }
    bool isComparingThreads() const { return m_threads; }
    bool isFilterChecked() const;
    QString filterText() const;
    bool isAlignStackFramesChecked() const;

    QTableView *tableView() const { return m_tableView; }
    StatisticsWidget *statisticsWidget() const { return m_statisticsWidget; }
    QComboBox *expressionField() const { return m_expression; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *useAsRankAction() const { return m_useAsRankAction; }
    QAction *createGroupsAction() const { return m_createGroupsAction; }
    QAction *exportAction() const { return m_exportAction; }
    QAction *fullWindowAction() const { return m_fullWindowAction; }
    QPushButton *compareButton() const { return m_compareButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QLabel *subjectLabel() const { return m_subjectLabel; }

    void setMessageBoxFunction(MessageBoxFunction function) { m_messageBox = std::move(function); }
    int messageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok);

signals:
    void doComparison(const QString &expression);
    void cancelled();
    void createCPCGroups();
    void compareRightButton(const QPoint &globalPosition, const QModelIndex &index);
    void assignNewRanks();
    void exportRequested(const QString &fileName);
    void closed();
    void launchAssistant(const QString &page);

public slots:
    virtual void compareClicked();
    virtual void cancelClicked();
    virtual void comparisonDone();
    virtual void clear();
    virtual void returnPressedOnExpression();
    virtual void roundNumbers(bool rounded);
    virtual void useAsRankClicked();
    // A null text restores the usual tip; any other becomes the tip and is
    // shown in a warning box.
    virtual void setUseAsRankToolTip(const QString &text);
    virtual void alignStackFramesToggled(bool align);
    virtual void setCompareAcrossProcs();
    virtual void setCompareAcrossThreads();
    virtual void updateProcessInfo();

    // A fraction of the work done, shown as a percentage from 0 to 100.
    void setProgress(double fraction);
    void enableInteraction();
    void disableInteraction();
    void setInteractionEnabled(bool enabled);
    void setIdle();
    void setBusy(bool busy, bool showProgressBar = true);
    void exportClicked();
    void showExamples();
    void createCPCGroupsPressed();
    void tableContextMenuRequested(const QPoint &position);
    void toggleFullWindow(bool checked);
    void nomenclatureChanged();
    void showHelp();

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void createToolBar();
    void setInputsEnabled(bool enabled);
    QString useAsRankTip() const;

    // The form.
    QFrame *m_top = nullptr;
    QLabel *m_expressionLabel = nullptr;
    QComboBox *m_expression = nullptr;
    QLabel *m_subjectLabel = nullptr;
    QCheckBox *m_rounded = nullptr;
    QSpinBox *m_numsf = nullptr;
    QLabel *m_figuresLabel = nullptr;
    QCheckBox *m_filterCheckBox = nullptr;
    class QLineEdit *m_filterLineEdit = nullptr;
    QLabel *m_examplesLabel = nullptr;
    QCheckBox *m_alignStackFrames = nullptr;
    QPushButton *m_compareButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QFrame *m_frame = nullptr;
    QSplitter *m_splitter = nullptr;
    QTableView *m_tableView = nullptr;
    QGroupBox *m_groupBox = nullptr;
    StatisticsWidget *m_statisticsWidget = nullptr;
    QPushButton *m_helpButton = nullptr;
    QFrame *m_progressBarContainer = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QPushButton *m_closeButton = nullptr;

    QAction *m_useAsRankAction = nullptr;
    QAction *m_createGroupsAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_fullWindowAction = nullptr;
    QToolBar *m_toolBar = nullptr;
    bool m_threads = false;
    bool m_interactionEnabled = true;
    bool m_fitted = false;
    MessageBoxFunction m_messageBox;
};
