#pragma once

// The debugger's argument applier: the interactive tools' applier, then
// the debugger's own options in a fixed order: break and trace points,
// expressions, CUDA, ROCm, memory debugging, dry run, no run, the attach
// targets, meta session, the snapshot interval and offline mode. Where no
// option decides, CUDA, ROCm and memory debugging follow the probe of the
// program unless an environment switch forbids it.

#include "common/proctableentry.h"
#include "gui/argumentapplier.h"

class KyrArgumentOptions;
class ProcTableEntry;
class RemoteProcessList;

class KyrArgumentApplier : public InteractiveToolArgumentApplier
{
public:
    KyrArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive, bool reset,
                       FrontendApplicationProperties *properties);
    ~KyrArgumentApplier() override;

    void apply() override;
    // Also true when attach targets were given.
    bool isInteractiveOrManual() const override;

    // The attach-mpi wait ends at the listing's end, or this long after it
    // began when the listing never reports (the far side's own limit is
    // listingLimitSeconds).
    static const int listingLimitSeconds = 600;
    static const int listingWaitMarginSeconds = 30;

private:
    // One attach target of a file line: "PID" (on localhost) or
    // "HOST:PID", the host possibly empty, blanks around the pid allowed.
    // False for any other form.
    static bool parseAttachTarget(const QString &text, ProcTableEntry *entry);

    void applyBreakpointOptions();
    void applyEvaluateOptions();
    void applyCudaOption();
    void applyRocmOption();
    void applyMemoryDebuggingOptions();
    void applyDryRunOption();
    void applyNoRunOption();
    void applyAttachOptions();
    void applyMetaSessionOption();
    void applySnapshotIntervalOption();
    void applyOfflineOptions();

    // The points of one option; false (with the error set) at the first
    // text that does not parse.
    bool recordPoints(const QString &option, const QStringList &texts, int kind);
    // Automatic GPU detection: the option's state when one was given, else
    // the probe's answer (on unless the switch is set or the other GPU kind
    // is found); nothing changes without a probe or on an express launch.
    void applyGpuOption(bool on, bool off, const char *noAutodetectSwitch, bool uses, bool usesOther,
                        void (KyrConfig::*set)(bool));
    void enableMemoryDebugging(bool on);
    void applyRequestedMemoryDebugging();

    void attachToListedProcesses(AttachList *attachList);
    void attachFromFile(AttachList *attachList);
    void attachToMpiJob(AttachList *attachList, AttachList *entireJob);
    // Waits on the event loop until the listing ends, the far side's
    // connection is lost or the deadline passes.
    void waitForListing(RemoteProcessList *listing);

    KyrArgumentOptions *m_options = nullptr; // the parser, seen as the debugger's parser
};
