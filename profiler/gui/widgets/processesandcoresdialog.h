#pragma once

// The dialog in which the user says how many cores each process of the
// profiled job used, with the node, process and total core counts, what
// the profile recorded about cores per process and what the nodes report
// about their hardware.

#include <QDialog>
#include <QString>

#include <memory>

class ProcessesAndCoresDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ProcessesAndCoresDialog)

public:
    struct Form;

    explicit ProcessesAndCoresDialog(QWidget *parent = nullptr);
    ~ProcessesAndCoresDialog() override;

    void setProgramName(const QString &path);
    void setNumProcesses(qint64 count);
    void setNumNodes(int count);
    void setCoresPerProcess(int count);
    void setMaxCoresPerProcess(int count);
    void setConfiguredCoresPerProcess(int count);
    void setCoresPerNode(int logicalCount, int physicalCount);
    void setRecordedCoresPerProcess(double count);
    // The spin box's value; read after the dialog was accepted.
    int coresPerProcess() const;

signals:
    void launchAssistant(const QString &file);

public slots:
    void helpPushButton_clicked();
    void updateNumTotalCores();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateGuessText();
    QString hardwareSentence() const;

    std::unique_ptr<Form> m_form;
    qint64 mNumProcesses = 1;
    int mMaxCoresPerProcess = 1;
    int mConfiguredCoresPerProcess = 1;
    double mRecordedCoresPerProcess = 1.0;
    int mLogicalCoresPerNode = 0;
    int mPhysicalCoresPerNode = 0;
};
