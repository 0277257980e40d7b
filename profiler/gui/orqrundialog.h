#pragma once

// The profiler's run dialog: the debugger's run dialog without its
// debugging-only sections (CUDA and ROCm debugging, memory debugging,
// plug-ins), with five sections of its own: the sampling window, the
// metrics to collect, the perf metrics selection, the Torsamp sampling unit
// with its event filter, and the CUDA analyses. Their settings live in the
// profiler settings (OrqConfig), read each time the dialog is shown and
// written before a run. Run checks the program the profiler's way
// (statically linked programs, wrapper preloading, the stack-unwind
// section, CUDA), and each showing on a system that may have the Torsamp
// unit asks the far side's "libexec/check-torsamp" whether it can be used.

#include "debugger/gui/sessiondialogs/morphablerun.h"

#include <QIcon>
#include <QString>
#include <QStringList>

#include <memory>

class ApplicationProperties;
class DetailsWidget;
class DurationConfigurationWidget;
class MetricsEnabler;
class QCheckBox;
class QLabel;
class QRadioButton;

class OrqRunDialog : public MorphableRun
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqRunDialog)

public:
    OrqRunDialog(MainGUI *mainGUI, QWidget *parent);
    ~OrqRunDialog() override;

    void setVisible(bool visible) override;
    // The profiler debugs nothing: the configuration keeps both off.
    bool isCudaRequested() const override { return false; }
    bool isRocmRequested() const override { return false; }

    // The program check of Run, given the probed properties and the
    // program; false stops the run after a warning.
    bool checkMemoryDebuggingLinkage(const FrontendApplicationProperties &properties,
                                     const QString &program) override;
    bool checkApplication(const ApplicationProperties &properties, const QString &program);

    // Puts `section` into the dialog's column right after `after` (at the
    // end when null), its controls following the last control of `after`
    // in the tab order.
    void insertSection(QWidget *section, QWidget *after);

    // The Torsamp section's icon while it is checked and the unit is not
    // known to work: the style's warning icon, shown in full colour also
    // when the check box is disabled.
    static QIcon torsampWarningIcon();

    DetailsWidget *durationSection() const { return mDurationSection; }
    DurationConfigurationWidget *durationWidget() const { return mDurationWidget; }
    DetailsWidget *metricsSection() const { return mMetricsSection; }
    MetricsEnabler *metricsEnabler() const { return mMetricsEnabler.get(); }
    DetailsWidget *perfMetricsSection() const { return mPerfMetricsSection; }
    DetailsWidget *torsampSection() const { return mTorsampSection; }
    DetailsWidget *gpuSection() const { return mGpuSection; }
    bool isTorsampAvailable() const { return mTorsampAvailable; }
    QLabel *torsampMessage() const { return mTorsampMessage; }
    QRadioButton *cacheEventsButton() const { return mCacheEventsButton; }
    QRadioButton *tlbWalksButton() const { return mTlbWalksButton; }
    QRadioButton *branchMispredictsButton() const { return mBranchMispredictsButton; }
    QRadioButton *torvecPredicatesButton() const { return mTorvecPredicatesButton; }
    QCheckBox *kernelAnalysisBox() const { return mKernelAnalysisBox; }
    QCheckBox *memoryTransfersBox() const { return mMemoryTransfersBox; }

    // The availability program as run on the far side: its path under the
    // portal's installation, quoted for the task's command line.
    static QString torsampCheckCommand(const QString &installDirectory);

signals:
    void cpuMetricDetailsClicked();

public slots:
    void configChanged() override;
    void configChanged(const QString &what) override;
    void readConfig() override;
    void updateConfig() override;
    void updateDurationSummaryText();
    void finishedTorsampScan(const QStringList &output, int exitCode, bool normalExit);

private slots:
    void updateTorsampIcon();

private:
    void createDurationSection();
    void createMetricsSection();
    void createPerfMetricsSection();
    void createTorsampSection();
    void createGpuSection();
    void readDuration();
    void readTorsampFilter(const QString &filter);
    QString torsampFilterChoice() const;
    void updatePerfMetricsSummary();
    void startTorsampCheck();
    // Torsamp enabled in the settings, or a far side of the Tavik64 kind.
    bool torsampApplies() const;
    DetailsWidget *baseSection(const char *name) const;
    void warn(const QString &message, Qt::TextFormat format);
    // The launch is an MPI job and the MPI section is checked.
    bool isMpiInUse() const;
    // The warning about how the program is linked; empty when it may run.
    QString linkageWarning(const ApplicationProperties &properties, bool mpiInUse) const;

    DetailsWidget *mDurationSection = nullptr;
    DurationConfigurationWidget *mDurationWidget = nullptr;
    DetailsWidget *mMetricsSection = nullptr;
    std::unique_ptr<MetricsEnabler> mMetricsEnabler;
    DetailsWidget *mPerfMetricsSection = nullptr;
    DetailsWidget *mTorsampSection = nullptr;
    DetailsWidget *mGpuSection = nullptr;
    bool mTorsampAvailable = false;
    QLabel *mTorsampMessage = nullptr;
    QRadioButton *mCacheEventsButton = nullptr;
    QRadioButton *mTlbWalksButton = nullptr;
    QRadioButton *mBranchMispredictsButton = nullptr;
    QRadioButton *mTorvecPredicatesButton = nullptr;
    QCheckBox *mKernelAnalysisBox = nullptr;
    QCheckBox *mMemoryTransfersBox = nullptr;
};
