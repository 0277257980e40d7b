#pragma once

// The "Configure Perf Metrics" dialog: pick a probed target host, move
// perf events between the available and the selected list, and read the
// resulting command-line options. All state is in the dialog's model.

#include "profiler/cpumetrics/cpumetricconfiguration.h"

#include <QDialog>

#include <memory>

class CpuMetricConfigDialogModel;

class CpuMetricConfigDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(CpuMetricConfigDialog)

public:
    struct Form;

    CpuMetricConfigDialog(const CpuMetricConfiguration &configuration, QWidget *parent = nullptr);
    ~CpuMetricConfigDialog() override;

    // The edited configuration; meaningful once the dialog was accepted.
    CpuMetricConfiguration configuration() const;
    CpuMetricConfigDialogModel *model() const { return m_model; }

signals:
    void helpRequested();

private:
    void bindModel();

    std::unique_ptr<Form> m_form;
    CpuMetricConfigDialogModel *m_model = nullptr;
};
