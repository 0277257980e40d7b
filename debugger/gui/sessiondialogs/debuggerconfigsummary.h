#pragma once

// The debugger's summary of the launch configuration: labelled lines
// printed as aligned text. This form gives the lines every run has (what
// is debugged, the input file and the working directory); the MPI,
// OpenMP, queue, plug-in and memory-debugging lines come with the session
// dialogs.

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class ArgParser;
class KyrConfig;
class MainGUI;
class MorvaneTool;

class DebuggerConfigSummary : public QObject
{
    Q_OBJECT

public:
    using SummaryLine = QPair<QString, QString>;

    DebuggerConfigSummary(KyrConfig *configuration, ArgParser *parser, MorvaneTool *tool, MainGUI *mainGUI, int mode);

    QList<SummaryLine> lines() const;
    // The command the run starts: the program and its argument text.
    QString commandLine() const;
    // The lines with their labels aligned.
    Q_INVOKABLE QString text() const;
    bool isDetailed() const { return mDetailed; }

private:
    KyrConfig *mConfiguration = nullptr;
    ArgParser *mParser = nullptr;
    MorvaneTool *mTool = nullptr;
    QPointer<MainGUI> mMainGUI;
    bool mDetailed = false;
};
