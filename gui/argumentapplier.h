#pragma once

// Applies the command line (and a few environment switches) to the launch
// configuration before the run dialog is filled or an unattended run
// begins: program, arguments, MPI, processes, nodes, input file, working
// directory, OpenMP and MPC tasks; the interactive tools' applier adds
// run once, plug-ins, queue and silent. The program named on the command
// line is probed once, when the applier is made.
//
// Errors of a run without a user (a queue without a process or node
// count, processes without an MPI implementation) end the program with
// status 1 after writing their message to standard error; in an
// interactive run they are recorded (hasError, errorText; a later one
// replaces an earlier one) and applying goes on.

#include <QString>

class ArgParser;
class FrontendApplicationProperties;
class InteractiveToolArgParser;
class KyrConfig;

class ArgumentApplier
{
public:
    ArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive, bool reset,
                    FrontendApplicationProperties *properties);
    virtual ~ArgumentApplier();

    virtual void apply();
    // An express launch, a manual launch or an interactive run.
    virtual bool isInteractiveOrManual() const;

    bool hasError() const { return m_hasError; }
    QString errorText() const { return m_errorText; }
    bool isProbed() const { return m_probed; }

protected:
    void setError(const QString &text);
    // Writes the message and a line break to standard error and ends the
    // program with status 1.
    [[noreturn]] static void failUnattended(const QString &message);
    bool isExpressLaunch() const;
    bool isQueueMode() const;

    ArgParser *m_parser = nullptr;
    KyrConfig *m_config = nullptr;
    bool m_nonInteractive = false;
    bool m_reset = false;
    QString m_program;
    int m_processes = 0;
    FrontendApplicationProperties *m_properties = nullptr;
    bool m_probed = false;

private:
    void applyApplication();
    void applyMpi();
    void applyProcesses();
    void applyNodes();
    void applyInputAndDirectory();
    void applyOpenMP();
    void applyMpcTasks();

    bool m_hasError = false;
    QString m_errorText;
};

class InteractiveToolArgumentApplier : public ArgumentApplier
{
public:
    InteractiveToolArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive, bool reset,
                                   FrontendApplicationProperties *properties);
    ~InteractiveToolArgumentApplier() override;

    void apply() override;

protected:
    // The parser as the interactive tools' parser; null for another one.
    InteractiveToolArgParser *m_interactiveParser = nullptr;

private:
    void applyQueue();
};
