#pragma once

// State shared by every object that follows the focus in the views. This
// form holds the process-wide thread filter, which the configuration reads
// and writes as "hide threads" of the section "thread manager".

class Morphable
{
public:
    enum ThreadFilter { HideNone = 0, HideOpenMpControl = 1, HideSystem = 2 };

    // 1 hides OpenMP control threads, 2 hides system threads, any other
    // value hides nothing (stored as 0).
    static void setThreadFilter(int filter);
    static int threadFilter();

    // The current session has more than one process: a session exists and
    // it starts more than one.
    static bool isMultiProcess();

private:
    static int s_threadFilter;
};
