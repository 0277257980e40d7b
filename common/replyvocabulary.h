#pragma once

// Process-wide constant names of the backend's replies and related records,
// the close reasons of the message streams and a few platform words. Each is
// built from its literal before main() runs and never changed, so it is read
// from any thread without locks. Groups are independent: the same text may
// appear in several of them.

#include "libs/util/qnaturalstring.h"

#include <QString>
#include <QStringList>

// every reply
namespace ReplyNames { namespace Response {
extern const QString count;  // "count"
} }

// the reply builder, copying reply attributes
namespace ReplyNames { namespace SaxHandler {
extern const QString count;  // "count"
} }

// TracepointResponse
namespace ReplyNames { namespace Tracepoint {
extern const QString seq;              // "seq"
extern const QString timeLastUpdated;  // "time_last_updated"
extern const QString variable;         // "variable"
extern const QString id;               // "id"
} }

// PositionResponse
namespace ReplyNames { namespace Position {
extern const QString address;     // "address"
extern const QString file;        // "file"
extern const QString line;        // "line"
extern const QString function;    // "function"
extern const QString isFunction;  // "is_function"
extern const QString object;      // "object"
} }

// StackResponse
namespace ReplyNames { namespace Stack {
extern const QString frame;  // "frame"
extern const QString lines;  // "lines"
} }

// GpuThreadsResponse
namespace ReplyNames { namespace GpuThreads {
extern const QString kernel;  // "kernel"
} }

// ThreadsResponse
namespace ReplyNames { namespace Threads {
extern const QString active;       // "active"
extern const QString hiddenCount;  // "hidden_count"
} }

// MemoryUsageResponse::BacktraceItem
namespace ReplyNames { namespace MemoryUsageBacktraceItem {
extern const QString backtrace;  // "backtrace"
extern const QString line;       // "line"
} }

// MemoryUsageResponse::UsageItem
namespace ReplyNames { namespace MemoryUsageUsageItem {
extern const QString backtraceItems;  // "backtraceitems"
} }

// SignalResponse
namespace ReplyNames { namespace Signal {
extern const QString address;  // "address"
extern const QString reason;   // "reason"
} }

// StatusResponse
namespace ReplyNames { namespace Status {
extern const QString breakpoints;        // "breakpoints"
extern const QString cudaKernelName;     // "cuda kernel name"
extern const QString signal;             // "signal"
extern const QString newTarget;          // "new target"
extern const QString newValue;           // "newvalue"
extern const QString oldValue;           // "oldvalue"
extern const QString pids;               // "pids"
extern const QString signalDescription;  // "signal description"
extern const QString state;              // "state"
} }

// VariablesResponse
namespace ReplyNames { namespace Variables {
extern const QString language;  // "language"
extern const QString variable;  // "variable"
} }

// message-queue message records
namespace ReplyNames { namespace MessageQueueMessage {
extern const QString message;           // "message"
extern const QString type;              // "type"
extern const QString communicator;      // "communicator"
extern const QString text;              // "text"
extern const QString pointer;           // "pointer"
extern const QString fromLocalRank;     // "from_local_rank"
extern const QString fromGlobalRank;    // "from_global_rank"
extern const QString toLocalRank;       // "to_local_rank"
extern const QString toGlobalRank;      // "to_global_rank"
extern const QString tag;               // "tag"
extern const QString length;            // "length"
extern const QString status;            // "status"
extern const QString actualLocalRank;   // "actual_local_rank"
extern const QString actualGlobalRank;  // "actual_global_rank"
extern const QString actualTag;         // "actual_tag"
extern const QString actualLength;      // "actual_length"
extern const QString systemBuffer;      // "system_buffer"
} }

// RawOutputResponse
namespace ReplyNames { namespace RawOutput {
extern const QString error;   // "error"
extern const QString output;  // "output"
} }

// GPU device descriptions (GpuDeviceResponse, the GPU device view); noDevice is the device name of a process without a device
namespace ReplyNames { namespace GpuDevice {
extern const QString cores;      // "cores"
extern const QString ids;        // "ids"
extern const QString lanes;      // "lanes"
extern const QString name;       // "name"
extern const QString ranks;      // "ranks"
extern const QString registers;  // "registers"
extern const QString sms;        // "sms"
extern const QString smType;     // "sm_type"
extern const QString threads;    // "threads"
extern const QString warps;      // "warps"
extern const QString noDevice;   // "kyr-no-device"
} }

// "ranges" elements of TracepointResponse and of variable entries
namespace ReplyNames { namespace ValueRanges {
extern const QString data;  // "data"
extern const QString max;   // "max"
extern const QString min;   // "min"
} }

// MessagesResponse
namespace ReplyNames { namespace Messages {
extern const QString dll;            // "dll"
extern const QString name;           // "name"
extern const QString ranks;          // "ranks"
extern const QString size;           // "size"
extern const QString communicator;   // "communicator"
extern const QString communicators;  // "communicators"
extern const QString messages;       // "messages"
} }

// InterleavedDisassemblyResponse
namespace ReplyNames { namespace InterleavedDisassembly {
extern const QString filename;     // "filename"
extern const QString instruction;  // "instruction"
} }

// evaluated values (Value)
namespace ReplyNames { namespace Value {
extern const QString count;                 // "count"
extern const QString language;              // "language"
extern const QString pointerLocationRanks;  // "pointer_location_ranks"
extern const QString ranks;                 // "ranks"
extern const QString rttiType;              // "rttiType"
extern const QString scalar;                // "scalar"
extern const QString threads;               // "threads"
extern const QString variable;              // "variable"
extern const QString value;                 // "value"
} }

// DisassemblyResponse
namespace ReplyNames { namespace Disassembly {
extern const QString address;      // "address"
extern const QString bits;         // "bits"
extern const QString bytes;        // "bytes"
extern const QString instruction;  // "instruction"
extern const QString operands;     // "operands"
extern const QString symbol;       // "symbol"
} }

// OutputResponse
namespace ReplyNames { namespace Output {
extern const QString channel;  // "channel"
extern const QString decoded;  // "decoded"
extern const QString raw;      // "raw"
extern const QString source;   // "source"
} }

// logbook output records (LogOutput)
namespace ReplyNames { namespace LogOutput {
extern const QString channel;  // "channel"
extern const QString ranks;    // "ranks"
} }

// SetGpuThreadResponse
namespace ReplyNames { namespace SetGpuThread {
extern const QString changedOnCurrentProc;  // "changed_on_current_proc"
extern const QString error;                 // "error"
extern const QString kernel;                // "kernel"
extern const QString validProc;             // "valid_proc"
} }

// KernelProgressResponse
namespace ReplyNames { namespace KernelProgress {
extern const QString kernel;  // "kernel"
} }

// MaxKernelDimensionsResponse
namespace ReplyNames { namespace MaxKernelDimensions {
extern const QString kernel;  // "kernel"
} }

// BreakpointAddedResponse
namespace ReplyNames { namespace BreakpointAdded {
extern const QString condition;  // "condition"
extern const QString error;      // "error"
extern const QString filename;   // "filename"
extern const QString function;   // "function"
extern const QString id;         // "id"
extern const QString line;       // "line"
extern const QString undefined;  // "undefined"
} }

// variable entries of VariablesResponse; changedYes is the value of "changed"
namespace ReplyNames { namespace VariableEntry {
extern const QString changed;       // "changed"
extern const QString changedYes;    // "yes"
extern const QString notEqual;      // "not_equal"
extern const QString tag;           // "tag"
extern const QString value;         // "value"
extern const QString pointerValue;  // "pointer_value"
extern const QString data;          // "data"
extern const QString max;           // "max"
extern const QString min;           // "min"
} }

// FilesResponse
namespace ReplyNames { namespace Files {
extern const QString binary;      // "binary"
extern const QString numFiles;    // "num_files"
extern const QString sourceFile;  // "source_file"
} }

// InitSucceededResponse
namespace ReplyNames { namespace InitSucceeded {
extern const QString architecture;           // "architecture"
extern const QString cudaVersion;            // "cuda version"
extern const QString debugInfo;              // "debug info"
extern const QString executable;             // "executable"
extern const QString extra;                  // "extra"
extern const QString debuggerFeatures;       // "debugger features"
extern const QString fork;                   // "fork"
extern const QString hidden;                 // "hidden"
extern const QString host;                   // "host"
extern const QString isMpiStarter;           // "is_mpi_starter"
extern const QString language;               // "language"
extern const QString manualLaunch;           // "manual launch"
extern const QString names;                  // "names"
extern const QString numberOfOpenMpThreads;  // "number of openmp threads"
extern const QString os;                     // "os"
extern const QString path;                   // "path"
extern const QString pid;                    // "pid"
extern const QString process;                // "process"
extern const QString proctable;              // "proctable"
extern const QString queueDllName;           // "queue dll name"
extern const QString rank;                   // "rank"
extern const QString safeReturnAddress;      // "safe return address"
extern const QString specialFirstInit;       // "special_first_init"
extern const QString subarchitecture;        // "subarchitecture"
} }

// the "item" elements of the "proctable" list
namespace ReplyNames { namespace ProcTableItem {
extern const QString index;       // "index"
extern const QString host;        // "host"
extern const QString pid;         // "pid"
extern const QString executable;  // "executable"
extern const QString name;        // "name"
} }

// ConnectionEstablishedResponse
namespace ReplyNames { namespace ConnectionEstablished {
extern const QString count;   // "count"
extern const QString names;   // "names"
extern const QString path;    // "path"
extern const QString reason;  // "reason"
extern const QString host;    // "host"
} }

// InitStartedResponse
namespace ReplyNames { namespace InitStarted {
extern const QString backendVersion;  // "backend_version"
extern const QString targetPid;       // "targetpid"
} }

// VersionResponse
namespace ReplyNames { namespace Version {
extern const QString fatal;  // "fatal"
extern const QString text;   // "text"
} }

// ProgressResponse
namespace ReplyNames { namespace Progress {
extern const QString text;  // "text"
} }

// ConditionAddedResponse
namespace ReplyNames { namespace ConditionAdded {
extern const QString conditionSuccess;  // "condition success"
extern const QString error;             // "error"
extern const QString oldBreakpoint;     // "old breakpoint"
} }

// WatchAddedResponse
namespace ReplyNames { namespace WatchAdded {
extern const QString error;     // "error"
extern const QString hardware;  // "hardware"
extern const QString id;        // "id"
} }

// BlockResponse
namespace ReplyNames { namespace Block {
extern const QString data;  // "data"
} }

// DebugOutputResponse
namespace ReplyNames { namespace DebugOutput {
extern const QString debug;  // "debug"
} }

// LineMapResponse
namespace ReplyNames { namespace LineMap {
extern const QString lines;  // "lines"
} }

// LocationsResponse
namespace ReplyNames { namespace Locations {
extern const QString location;  // "location"
} }

// SourceFileResponse
namespace ReplyNames { namespace SourceFile {
extern const QString fullFilePath;  // "full file path"
extern const QString sourceCode;    // "source code"
} }

// pointer locations inside a Value
namespace ReplyNames { namespace PointerLocation {
extern const QString location;       // "location"
extern const QString locationRanks;  // "location_ranks"
} }

// PointerValue
namespace ReplyNames { namespace PointerValue {
extern const QString location;      // "location"
extern const QString pointerValue;  // "pointer_value"
} }

// value texts that begin with "<" but are shown as ordinary values
namespace ValueTexts {
extern const QString unknownBounds;          // "<unknown bounds>"
extern const QString pythonNotAtBreakpoint;  // "<Python evaluations unavailable when not stopped at a Python breakpoint>"
extern const QString pythonMultipleThreads;  // "<Python evaluations unavailable due to multiple Python threads>"
// Replaces a per-process value text that is empty or contains "...".
extern const QNaturalString aggregateValue;  // "<aggregate value>"
// True for a value text that could not be evaluated: it begins with "<"
// and is none of the three ordinary texts above.
bool isUnevaluated(const QString &valueText);
}

// names of the region a pointer points into, in kind order
namespace PointerLocationKinds {
extern const QString nullPointer;      // "null pointer"
extern const QString beforeHeap;       // "before heap"
extern const QString heap;             // "heap"
extern const QString afterHeap;        // "after heap"
extern const QString beforeFreedHeap;  // "before freed heap"
extern const QString freedHeap;        // "freed heap"
extern const QString afterFreedHeap;   // "after freed heap"
extern const QString stack;            // "stack"
extern const QString textSection;      // ".text section"
extern const QString dataSection;      // ".data section"
extern const QString bssSection;       // ".bss section"
extern const QString otherSection;     // "other section"
extern const QString mapped;           // "mapped"
extern const QString gpuHeap;          // "GPU heap"
extern const QString memkind;          // "memkind"
extern const QString pmem;             // "PMEM"
extern const QString notPointer;       // "not pointer"
extern const QString invalid;          // "invalid"
extern const QString notInScope;       // "not in scope"
// All kinds, in order.
const QStringList &all();
}

// standard output and error of the debugged processes, input sent to them, output no channel claims
namespace OutputChannelNames {
extern const QString output;      // "output"
extern const QString error;       // "error"
extern const QString input;       // "input"
extern const QString unexpected;  // "unexpected"
}

// ProfilerProgressResponse
namespace ProfilerNames { namespace ProfilerProgress {
extern const QString loading;      // "loading"
extern const QString stopped;      // "stopped"
extern const QString analysing;    // "analysing"
extern const QString finished;     // "finished"
extern const QString progress;     // "progress"
extern const QString sysMemUsage;  // "sys_mem_usage"
} }

// ProfilerSamplerInitResponse; wrappedMpiYes is the value of "wrappedMpi"
namespace ProfilerNames { namespace ProfilerSamplerInit {
extern const QString wrappedMpi;     // "wrappedMpi"
extern const QString wrappedMpiYes;  // "yes"
} }

// ScalarMetric, read and written as a "metric" element; unnamed names a metric without a name
namespace ProfilerNames { namespace MetricStatistics {
extern const QString num;      // "num"
extern const QString min;      // "min"
extern const QString max;      // "max"
extern const QString minRank;  // "minRank"
extern const QString maxRank;  // "maxRank"
extern const QString sum;      // "sum"
extern const QString mean;     // "mean"
extern const QString var;      // "var"
extern const QString m2;       // "M2"
extern const QString exact;    // "exact"
extern const QString unnamed;  // "---unnamed---"
} }

// target architectures of the hardware-event catalogue
namespace ProfilerNames { namespace EventArchitectures {
extern const QString tavik64;  // "tavik64"
extern const QString ppc64le;  // "ppc64le"
extern const QString x86_64;   // "x86_64"
} }

// the system layer: architecture name, processor variant, pseudo-host prefix
namespace PlatformWords {
extern const QString architectureX86_64;  // "x86_64"
extern const QString processorKnl;        // "knl"
extern const QString pseudoHostPrefix;    // "127.42.42."
}

// launcher address prefixes
namespace LauncherPrefixes {
extern const QString pals;  // "[pals]"
extern const QString pmix;  // "[pmix]"
}

// single constants: the separator of exception texts; the marker the system model compares backend messages with
namespace ReplyNames {
extern const QString exceptionSeparator;  // ", "
extern const QString ignoreMarker;        // "ignore"
}

// close reasons of the message streams (stored only while a stream has no reason yet)
namespace CloseReasons {
extern const QString clientProcessCrashed;          // "the client process crashed"
extern const QString clientProcessExitedWithError;  // "the client process exited with an error"
extern const QString clientProcessExited;           // "the client process exited"
extern const QString clientClosedReadPipe;          // "the client closed the read pipe"
extern const QString clientClosedWritePipe;         // "the client closed the write pipe"
extern const QString serverRejectedConnection;      // "the server rejected the connection"
extern const QString serverRefusedConnection;       // "the server refused the connection"
extern const QString remoteHostClosedConnection;    // "remote host closed the connection"
extern const QString hostNotFound;                  // "the host name / address was not found"
extern const QString badServerResponse;             // "client failed to authenticate server: bad server response"
extern const QString badClientResponse;             // "server failed to authenticate client: bad client response"
extern const QString junkFromClient;                // "server failed to authenticate client: junk from client during authentication"
}
