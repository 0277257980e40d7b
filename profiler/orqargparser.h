#pragma once
// The profiler's command-line parser: the profiler's options and the
// metric, rank and target-host options it shares with its sister tool, on
// top of the interactive tools' options; the checks of their values and
// combinations, and the answers the workflow, the main GUI and start-up
// read from them.
#include "config/interactivetoolargparser.h"
#include "profiler/orqandquilletcommonargs.h"

class OrqArgParser : public InteractiveToolArgParser, public OrqAndQuilletCommonArgs
{
    Q_OBJECT
public:
    // The functions view export of an unattended run.
    struct FunctionsExport {
        QString file;   // null when none was accepted
        int format = 0; // 0 ".csv", 1 ".xml"
    };

    OrqArgParser(const QStringList &arguments, int mode, QObject *parent = nullptr);
    ~OrqArgParser() override;

    static QString helpHeaderText();

    // Both bases answer these with the same lists.
    using OrqAndQuilletCommonArgs::disabledMetrics;
    using OrqAndQuilletCommonArgs::enabledMetrics;

    // A listing or help request printed its answer: start-up ends the
    // program after argument handling, without a window.
    bool exitRequested() const { return commonExitRequested(); }
    bool isInformationOnly() const override { return exitRequested(); }
    // Neither "profile" nor "export" was given.
    bool isInteractive() const override;
    void apply() override;
    bool validate() override;

    bool isProfile() const { return isSet(QStringLiteral("profile")); }
    int startAfter() const;
    int stopAfter() const;
    // The first "export" value; empty when absent.
    QString jsonExportFile() const;
    FunctionsExport functionsExport() const { return m_functionsExport; }
    QString functionsExportFile() const { return m_functionsExport.file; }
    int functionsExportFormat() const { return m_functionsExport.format; }
    QString log2orqFile() const { return value(QStringLiteral("log2orq")); }
    // The profile file named on the command line (".orq" or ".dpd"); null
    // when none.
    QString autoLoadFile() const { return positionalFileName(); }
    bool isCudaKernelAnalysis() const { return isSet(QStringLiteral("cuda-kernel-analysis")); }
    bool isCudaTransferAnalysis() const { return isSet(QStringLiteral("cuda-transfer-analysis")); }
    bool isTorsampEnabled() const { return isSet(QStringLiteral("torsamp")); }
    bool isJsonExport() const { return isSet(QStringLiteral("export")); }
    // The backend filter name of "torsamp"; empty when none.
    QString torsampFilter() const { return m_torsampFilter; }
    // 0 when "view" was not accepted, else the view mode: 1 thread view,
    // 2 OpenMP view, 3 main thread only view.
    int viewMode() const { return m_viewMode; }

private:
    // "%1 specified %2 times, expected once" unless given exactly once.
    bool checkGivenOnce(const QString &name);
    void applyFunctionsExport();
    void applyJsonExport();
    void applyViewMode();
    void applyTorsamp();
    bool validateProfile();
    bool validateEveryRun();

    FunctionsExport m_functionsExport;
    int m_viewMode = 0;
    QString m_torsampFilter;
};
