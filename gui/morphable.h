#pragma once

// State shared by every object that follows the focus in the views. This
// form holds the process-wide thread filter, which the configuration reads
// and writes as "hide threads" of the section "thread manager", and whether
// the session is a multi-process one.

class Morphable
{
public:
    enum ThreadFilter { HideNone = 0, HideOpenMpControl = 1, HideSystem = 2 };

    // 1 hides OpenMP control threads, 2 hides system threads, any other
    // value hides nothing (stored as 0).
    static void setThreadFilter(int filter);
    static int threadFilter();

    // Whether the current session has more than one process; false outside
    // a session. Set by the session state as it changes mode.
    static bool isMultiProcess() { return s_multiProcess; }
    static void setMultiProcess(bool on) { s_multiProcess = on; }

    // The session state of the command line's single-process option: true
    // puts it into single-process mode, false into multi-process mode; core
    // file mode is cleared, and watches and signal dispositions count as
    // supported. The views that follow the state come with the debugger.
    static void applySingleProcessOption(bool singleProcess);
    static bool isCoreFileMode() { return s_coreFileMode; }
    static bool areWatchesSupported() { return s_watchesSupported; }
    static bool areSignalDispositionsSupported() { return s_signalDispositionsSupported; }

private:
    static int s_threadFilter;
    static bool s_multiProcess;
    static bool s_coreFileMode;
    static bool s_watchesSupported;
    static bool s_signalDispositionsSupported;
};
