#pragma once

// The debugger's summary of the launch configuration: what is debugged and
// how it is launched, the memory-debugging settings, and with "verbose"
// the leak report, the files, GPU debugging, plug-ins, queue and session.

#include "gui/configsummary.h"

class DebuggerConfigSummary : public ConfigSummary
{
public:
    DebuggerConfigSummary(KyrConfig *configuration, ArgParser *parser, MorvaneTool *tool, MainGUI *mainGUI,
                          bool detailed);

    QList<SummaryLine> lines() const override;

protected:
    // "Plugins" with the configured names, when there are any or the
    // summary is detailed.
    void addPluginsLine(QList<SummaryLine> &lines) const;

private:
    void addMemoryDebuggingLines(QList<SummaryLine> &lines) const;
    void addVerboseLines(QList<SummaryLine> &lines) const;
    QString gpuDebuggingText() const;
};
