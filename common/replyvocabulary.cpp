/*
 * Gives the fixed texts used across the program their one definition: names found in replies,
 * placeholder values, pointer kinds, output channels, profiler names, launcher prefixes and
 * reasons for a closed connection. Code elsewhere refers to the constants, so a spelling is
 * changed here and nowhere else. Two functions work on them: isUnevaluated sorts value texts with
 * the help of three placeholders, and PointerLocationKinds::all lists the pointer kinds. Both name
 * their constants one by one, so an addition to those groups has to be considered in the function
 * as well.
 */
#include "common/replyvocabulary.h"

#include "common/processconstants.h"
#include "common/textexpansion.h"
#include "common/timinglog.h"

// Groups do not share constants, even for the same word: "count" is defined here and again for
// SaxHandler, Value and ConnectionEstablished. Changing one of them leaves the others as they are.
CORVETH_CONSTANT_TEXT(ReplyNames::Response::count, "count");

CORVETH_CONSTANT_TEXT(ReplyNames::SaxHandler::count, "count");

CORVETH_CONSTANT_TEXT(ReplyNames::Tracepoint::seq, "seq");
// The identifier is no guide to the text. Here timeLastUpdated stands for words joined by
// underscores; other groups use spaces, run the words together or keep the capitals.
CORVETH_CONSTANT_TEXT(ReplyNames::Tracepoint::timeLastUpdated, "time_last_updated");
CORVETH_CONSTANT_TEXT(ReplyNames::Tracepoint::variable, "variable");
CORVETH_CONSTANT_TEXT(ReplyNames::Tracepoint::id, "id");

CORVETH_CONSTANT_TEXT(ReplyNames::Position::address, "address");
CORVETH_CONSTANT_TEXT(ReplyNames::Position::file, "file");
CORVETH_CONSTANT_TEXT(ReplyNames::Position::line, "line");
CORVETH_CONSTANT_TEXT(ReplyNames::Position::function, "function");
// "function" is also the end of "is_function", so the two can be told apart only by comparing the
// whole name.
CORVETH_CONSTANT_TEXT(ReplyNames::Position::isFunction, "is_function");
CORVETH_CONSTANT_TEXT(ReplyNames::Position::object, "object");

CORVETH_CONSTANT_TEXT(ReplyNames::Stack::frame, "frame");
// The plural is a name of its own, distinct from "line" in the Position group. LineMap defines the
// same plural again.
CORVETH_CONSTANT_TEXT(ReplyNames::Stack::lines, "lines");

// "kernel" has four separate constants: here and in SetGpuThread, KernelProgress and
// MaxKernelDimensions.
CORVETH_CONSTANT_TEXT(ReplyNames::GpuThreads::kernel, "kernel");

CORVETH_CONSTANT_TEXT(ReplyNames::Threads::active, "active");
CORVETH_CONSTANT_TEXT(ReplyNames::Threads::hiddenCount, "hidden_count");

CORVETH_CONSTANT_TEXT(ReplyNames::MemoryUsageBacktraceItem::backtrace, "backtrace");
CORVETH_CONSTANT_TEXT(ReplyNames::MemoryUsageBacktraceItem::line, "line");

// One word in the text, although the identifier has a capital in the middle. An underscore put in
// to match names like "hidden_count" would make it a different name.
CORVETH_CONSTANT_TEXT(ReplyNames::MemoryUsageUsageItem::backtraceItems, "backtraceitems");

CORVETH_CONSTANT_TEXT(ReplyNames::Signal::address, "address");
CORVETH_CONSTANT_TEXT(ReplyNames::Signal::reason, "reason");

CORVETH_CONSTANT_TEXT(ReplyNames::Status::breakpoints, "breakpoints");
// This group mixes two spellings: "cuda kernel name", "new target" and "signal description"
// contain spaces, while "newvalue" and "oldvalue" are run together. None of its texts has an
// underscore.
CORVETH_CONSTANT_TEXT(ReplyNames::Status::cudaKernelName, "cuda kernel name");
CORVETH_CONSTANT_TEXT(ReplyNames::Status::signal, "signal");
CORVETH_CONSTANT_TEXT(ReplyNames::Status::newTarget, "new target");
// No space here, although "new target" just above has one.
CORVETH_CONSTANT_TEXT(ReplyNames::Status::newValue, "newvalue");
CORVETH_CONSTANT_TEXT(ReplyNames::Status::oldValue, "oldvalue");
CORVETH_CONSTANT_TEXT(ReplyNames::Status::pids, "pids");
CORVETH_CONSTANT_TEXT(ReplyNames::Status::signalDescription, "signal description");
CORVETH_CONSTANT_TEXT(ReplyNames::Status::state, "state");

CORVETH_CONSTANT_TEXT(ReplyNames::Variables::language, "language");
CORVETH_CONSTANT_TEXT(ReplyNames::Variables::variable, "variable");

CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::message, "message");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::type, "type");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::communicator, "communicator");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::text, "text");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::pointer, "pointer");
// Six rank names follow one pattern: from, to or actual, each with local and global. Two of them
// swapped would still compile and would show only as wrong ranks, so check both words of the text
// against the identifier.
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::fromLocalRank, "from_local_rank");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::fromGlobalRank, "from_global_rank");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::toLocalRank, "to_local_rank");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::toGlobalRank, "to_global_rank");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::tag, "tag");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::length, "length");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::status, "status");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::actualLocalRank, "actual_local_rank");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::actualGlobalRank, "actual_global_rank");
// The "actual_" texts exist beside plain ones: "tag" and "actual_tag", "length" and
// "actual_length". A test on the end of a name would take one for the other.
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::actualTag, "actual_tag");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::actualLength, "actual_length");
CORVETH_CONSTANT_TEXT(ReplyNames::MessageQueueMessage::systemBuffer, "system_buffer");

// "error" and "output" are also texts in OutputChannelNames. Those are separate constants, so use
// the one of the group that is being read.
CORVETH_CONSTANT_TEXT(ReplyNames::RawOutput::error, "error");
CORVETH_CONSTANT_TEXT(ReplyNames::RawOutput::output, "output");

CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::cores, "cores");
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::ids, "ids");
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::lanes, "lanes");
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::name, "name");
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::ranks, "ranks");
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::registers, "registers");
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::sms, "sms");
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::smType, "sm_type");
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::threads, "threads");
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::warps, "warps");
// The hyphens and the prefix set this text apart from the other names of the group, which are
// plain lower-case words or, for "sm_type", joined by an underscore.
CORVETH_CONSTANT_TEXT(ReplyNames::GpuDevice::noDevice, "kyr-no-device");

// The same three words, "data", "max" and "min", are defined again in VariableEntry. A change of
// spelling that is meant for both has to be made twice.
CORVETH_CONSTANT_TEXT(ReplyNames::ValueRanges::data, "data");
CORVETH_CONSTANT_TEXT(ReplyNames::ValueRanges::max, "max");
CORVETH_CONSTANT_TEXT(ReplyNames::ValueRanges::min, "min");

CORVETH_CONSTANT_TEXT(ReplyNames::Messages::dll, "dll");
CORVETH_CONSTANT_TEXT(ReplyNames::Messages::name, "name");
CORVETH_CONSTANT_TEXT(ReplyNames::Messages::ranks, "ranks");
CORVETH_CONSTANT_TEXT(ReplyNames::Messages::size, "size");
CORVETH_CONSTANT_TEXT(ReplyNames::Messages::communicator, "communicator");
// Differs from the constant above by its last letter only, and both are in use as names of this
// group. A test for the start of a name with the singular would accept the plural too.
CORVETH_CONSTANT_TEXT(ReplyNames::Messages::communicators, "communicators");
CORVETH_CONSTANT_TEXT(ReplyNames::Messages::messages, "messages");

// One word here, while Position has "file" and Files has "source_file". BreakpointAdded spells it
// as here.
CORVETH_CONSTANT_TEXT(ReplyNames::InterleavedDisassembly::filename, "filename");
CORVETH_CONSTANT_TEXT(ReplyNames::InterleavedDisassembly::instruction, "instruction");

CORVETH_CONSTANT_TEXT(ReplyNames::Value::count, "count");
CORVETH_CONSTANT_TEXT(ReplyNames::Value::language, "language");
// Ends with "location_ranks", which is a name of its own in the PointerLocation group, so the two
// need a comparison of the whole text.
CORVETH_CONSTANT_TEXT(ReplyNames::Value::pointerLocationRanks, "pointer_location_ranks");
CORVETH_CONSTANT_TEXT(ReplyNames::Value::ranks, "ranks");
// Keeps its capital letter, the only text of this group that does. Lower-casing it to match its
// neighbours would give a different name.
CORVETH_CONSTANT_TEXT(ReplyNames::Value::rttiType, "rttiType");
CORVETH_CONSTANT_TEXT(ReplyNames::Value::scalar, "scalar");
CORVETH_CONSTANT_TEXT(ReplyNames::Value::threads, "threads");
CORVETH_CONSTANT_TEXT(ReplyNames::Value::variable, "variable");
CORVETH_CONSTANT_TEXT(ReplyNames::Value::value, "value");

CORVETH_CONSTANT_TEXT(ReplyNames::Disassembly::address, "address");
CORVETH_CONSTANT_TEXT(ReplyNames::Disassembly::bits, "bits");
CORVETH_CONSTANT_TEXT(ReplyNames::Disassembly::bytes, "bytes");
// Defined separately from the "instruction" of InterleavedDisassembly, so the two groups can
// change independently.
CORVETH_CONSTANT_TEXT(ReplyNames::Disassembly::instruction, "instruction");
CORVETH_CONSTANT_TEXT(ReplyNames::Disassembly::operands, "operands");
CORVETH_CONSTANT_TEXT(ReplyNames::Disassembly::symbol, "symbol");

CORVETH_CONSTANT_TEXT(ReplyNames::Output::channel, "channel");
CORVETH_CONSTANT_TEXT(ReplyNames::Output::decoded, "decoded");
CORVETH_CONSTANT_TEXT(ReplyNames::Output::raw, "raw");
CORVETH_CONSTANT_TEXT(ReplyNames::Output::source, "source");

CORVETH_CONSTANT_TEXT(ReplyNames::LogOutput::channel, "channel");
CORVETH_CONSTANT_TEXT(ReplyNames::LogOutput::ranks, "ranks");

// The text shortens the last word to "proc", as "valid_proc" does below.
CORVETH_CONSTANT_TEXT(ReplyNames::SetGpuThread::changedOnCurrentProc, "changed_on_current_proc");
CORVETH_CONSTANT_TEXT(ReplyNames::SetGpuThread::error, "error");
CORVETH_CONSTANT_TEXT(ReplyNames::SetGpuThread::kernel, "kernel");
CORVETH_CONSTANT_TEXT(ReplyNames::SetGpuThread::validProc, "valid_proc");

CORVETH_CONSTANT_TEXT(ReplyNames::KernelProgress::kernel, "kernel");

CORVETH_CONSTANT_TEXT(ReplyNames::MaxKernelDimensions::kernel, "kernel");

CORVETH_CONSTANT_TEXT(ReplyNames::BreakpointAdded::condition, "condition");
CORVETH_CONSTANT_TEXT(ReplyNames::BreakpointAdded::error, "error");
CORVETH_CONSTANT_TEXT(ReplyNames::BreakpointAdded::filename, "filename");
CORVETH_CONSTANT_TEXT(ReplyNames::BreakpointAdded::function, "function");
CORVETH_CONSTANT_TEXT(ReplyNames::BreakpointAdded::id, "id");
CORVETH_CONSTANT_TEXT(ReplyNames::BreakpointAdded::line, "line");
CORVETH_CONSTANT_TEXT(ReplyNames::BreakpointAdded::undefined, "undefined");

CORVETH_CONSTANT_TEXT(ReplyNames::VariableEntry::changed, "changed");
// The text is plain "yes" in lower case, so under an exact comparison "Yes", "true" or "1" would
// not equal it. ProfilerSamplerInit has a constant of its own for the same word.
CORVETH_CONSTANT_TEXT(ReplyNames::VariableEntry::changedYes, "yes");
CORVETH_CONSTANT_TEXT(ReplyNames::VariableEntry::notEqual, "not_equal");
CORVETH_CONSTANT_TEXT(ReplyNames::VariableEntry::tag, "tag");
CORVETH_CONSTANT_TEXT(ReplyNames::VariableEntry::value, "value");
// The same text as ReplyNames::PointerValue::pointerValue, which is a separate constant. It also
// ends in "value", the name defined just above.
CORVETH_CONSTANT_TEXT(ReplyNames::VariableEntry::pointerValue, "pointer_value");
CORVETH_CONSTANT_TEXT(ReplyNames::VariableEntry::data, "data");
CORVETH_CONSTANT_TEXT(ReplyNames::VariableEntry::max, "max");
CORVETH_CONSTANT_TEXT(ReplyNames::VariableEntry::min, "min");

CORVETH_CONSTANT_TEXT(ReplyNames::Files::binary, "binary");
// Shortened to "num" here, whereas InitSucceeded spells out "number of openmp threads".
CORVETH_CONSTANT_TEXT(ReplyNames::Files::numFiles, "num_files");
CORVETH_CONSTANT_TEXT(ReplyNames::Files::sourceFile, "source_file");

CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::architecture, "architecture");
// Names of several words mostly contain spaces in this group, but "is_mpi_starter" and
// "special_first_init" use underscores and "proctable" is run together. Copy a text from its own
// line rather than from the pattern of its neighbours.
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::cudaVersion, "cuda version");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::debugInfo, "debug info");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::executable, "executable");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::extra, "extra");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::debuggerFeatures, "debugger features");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::fork, "fork");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::hidden, "hidden");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::host, "host");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::isMpiStarter, "is_mpi_starter");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::language, "language");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::manualLaunch, "manual launch");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::names, "names");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::numberOfOpenMpThreads, "number of openmp threads");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::os, "os");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::path, "path");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::pid, "pid");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::process, "process");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::proctable, "proctable");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::queueDllName, "queue dll name");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::rank, "rank");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::safeReturnAddress, "safe return address");
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::specialFirstInit, "special_first_init");
// Ends with "architecture", the first name of this group, so a search for that word inside a name
// would find both.
CORVETH_CONSTANT_TEXT(ReplyNames::InitSucceeded::subarchitecture, "subarchitecture");

CORVETH_CONSTANT_TEXT(ReplyNames::ProcTableItem::index, "index");
// "host", "pid" and "executable" are also names in InitSucceeded, but the last constant here is
// the singular "name" where that group has "names".
CORVETH_CONSTANT_TEXT(ReplyNames::ProcTableItem::host, "host");
CORVETH_CONSTANT_TEXT(ReplyNames::ProcTableItem::pid, "pid");
CORVETH_CONSTANT_TEXT(ReplyNames::ProcTableItem::executable, "executable");
CORVETH_CONSTANT_TEXT(ReplyNames::ProcTableItem::name, "name");

CORVETH_CONSTANT_TEXT(ReplyNames::ConnectionEstablished::count, "count");
CORVETH_CONSTANT_TEXT(ReplyNames::ConnectionEstablished::names, "names");
CORVETH_CONSTANT_TEXT(ReplyNames::ConnectionEstablished::path, "path");
CORVETH_CONSTANT_TEXT(ReplyNames::ConnectionEstablished::reason, "reason");
CORVETH_CONSTANT_TEXT(ReplyNames::ConnectionEstablished::host, "host");

CORVETH_CONSTANT_TEXT(ReplyNames::InitStarted::backendVersion, "backend_version");
// Run together, although "backend_version" beside it has an underscore.
CORVETH_CONSTANT_TEXT(ReplyNames::InitStarted::targetPid, "targetpid");

CORVETH_CONSTANT_TEXT(ReplyNames::Version::fatal, "fatal");
CORVETH_CONSTANT_TEXT(ReplyNames::Version::text, "text");

CORVETH_CONSTANT_TEXT(ReplyNames::Progress::text, "text");

// Begins with "condition", which is a complete name in BreakpointAdded. Both multi-word texts of
// this group contain spaces.
CORVETH_CONSTANT_TEXT(ReplyNames::ConditionAdded::conditionSuccess, "condition success");
CORVETH_CONSTANT_TEXT(ReplyNames::ConditionAdded::error, "error");
CORVETH_CONSTANT_TEXT(ReplyNames::ConditionAdded::oldBreakpoint, "old breakpoint");

CORVETH_CONSTANT_TEXT(ReplyNames::WatchAdded::error, "error");
CORVETH_CONSTANT_TEXT(ReplyNames::WatchAdded::hardware, "hardware");
CORVETH_CONSTANT_TEXT(ReplyNames::WatchAdded::id, "id");

CORVETH_CONSTANT_TEXT(ReplyNames::Block::data, "data");

CORVETH_CONSTANT_TEXT(ReplyNames::DebugOutput::debug, "debug");

CORVETH_CONSTANT_TEXT(ReplyNames::LineMap::lines, "lines");

// "location" is defined three times: here, in PointerLocation and in PointerValue.
CORVETH_CONSTANT_TEXT(ReplyNames::Locations::location, "location");

// The words are separated by spaces, unlike "source_file" in the Files group.
CORVETH_CONSTANT_TEXT(ReplyNames::SourceFile::fullFilePath, "full file path");
CORVETH_CONSTANT_TEXT(ReplyNames::SourceFile::sourceCode, "source code");

CORVETH_CONSTANT_TEXT(ReplyNames::PointerLocation::location, "location");
CORVETH_CONSTANT_TEXT(ReplyNames::PointerLocation::locationRanks, "location_ranks");

CORVETH_CONSTANT_TEXT(ReplyNames::PointerValue::location, "location");
CORVETH_CONSTANT_TEXT(ReplyNames::PointerValue::pointerValue, "pointer_value");

// These placeholders start with "<" like the values that isUnevaluated reports, and that function
// excludes them by name. A further placeholder in angle brackets counts as unevaluated unless it
// is added to the condition there.
CORVETH_CONSTANT_TEXT(ValueTexts::unknownBounds, "<unknown bounds>");
CORVETH_CONSTANT_TEXT(ValueTexts::pythonNotAtBreakpoint, "<Python evaluations unavailable when not stopped at a Python breakpoint>");
CORVETH_CONSTANT_TEXT(ValueTexts::pythonMultipleThreads, "<Python evaluations unavailable due to multiple Python threads>");
// Built as a QNaturalString, not as a plain constant text like the placeholders above.
// isUnevaluated does not exclude it, so a value text "<aggregate value>" counts as unevaluated.
const QNaturalString ValueTexts::aggregateValue = QNaturalString(QString(QLatin1String("<aggregate value>")));

// Every kind defined in this group is also listed in all(), in the same order. A new kind needs
// both entries; with only the constant it would compile but be absent from the list.
CORVETH_CONSTANT_TEXT(PointerLocationKinds::nullPointer, "null pointer");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::beforeHeap, "before heap");
// "heap" occurs inside "before heap", "after heap", "freed heap" and "GPU heap", so a kind has to
// be compared as a whole text.
CORVETH_CONSTANT_TEXT(PointerLocationKinds::heap, "heap");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::afterHeap, "after heap");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::beforeFreedHeap, "before freed heap");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::freedHeap, "freed heap");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::afterFreedHeap, "after freed heap");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::stack, "stack");
// The leading dot belongs to the text here and in the next two kinds; "other section" has none.
CORVETH_CONSTANT_TEXT(PointerLocationKinds::textSection, ".text section");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::dataSection, ".data section");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::bssSection, ".bss section");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::otherSection, "other section");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::mapped, "mapped");
// Capitals are part of the text in "GPU heap" and "PMEM", while "memkind" is all lower case.
CORVETH_CONSTANT_TEXT(PointerLocationKinds::gpuHeap, "GPU heap");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::memkind, "memkind");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::pmem, "PMEM");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::notPointer, "not pointer");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::invalid, "invalid");
CORVETH_CONSTANT_TEXT(PointerLocationKinds::notInScope, "not in scope");

CORVETH_CONSTANT_TEXT(OutputChannelNames::output, "output");
CORVETH_CONSTANT_TEXT(OutputChannelNames::error, "error");
CORVETH_CONSTANT_TEXT(OutputChannelNames::input, "input");
CORVETH_CONSTANT_TEXT(OutputChannelNames::unexpected, "unexpected");

CORVETH_CONSTANT_TEXT(ProfilerNames::ProfilerProgress::loading, "loading");
CORVETH_CONSTANT_TEXT(ProfilerNames::ProfilerProgress::stopped, "stopped");
// Spelt with an "s"; the form with a "z" would be a different text.
CORVETH_CONSTANT_TEXT(ProfilerNames::ProfilerProgress::analysing, "analysing");
CORVETH_CONSTANT_TEXT(ProfilerNames::ProfilerProgress::finished, "finished");
CORVETH_CONSTANT_TEXT(ProfilerNames::ProfilerProgress::progress, "progress");
CORVETH_CONSTANT_TEXT(ProfilerNames::ProfilerProgress::sysMemUsage, "sys_mem_usage");

// Camel case in the text itself, as in "minRank" and "maxRank" below, whereas "sys_mem_usage"
// above uses underscores.
CORVETH_CONSTANT_TEXT(ProfilerNames::ProfilerSamplerInit::wrappedMpi, "wrappedMpi");
CORVETH_CONSTANT_TEXT(ProfilerNames::ProfilerSamplerInit::wrappedMpiYes, "yes");

CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::num, "num");
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::min, "min");
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::max, "max");
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::minRank, "minRank");
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::maxRank, "maxRank");
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::sum, "sum");
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::mean, "mean");
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::var, "var");
// The text has a capital M although the identifier starts with a small one.
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::m2, "M2");
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::exact, "exact");
// The three dashes on each side are part of the text, so it does not equal a plain "unnamed".
CORVETH_CONSTANT_TEXT(ProfilerNames::MetricStatistics::unnamed, "---unnamed---");

CORVETH_CONSTANT_TEXT(ProfilerNames::EventArchitectures::tavik64, "tavik64");
CORVETH_CONSTANT_TEXT(ProfilerNames::EventArchitectures::ppc64le, "ppc64le");
CORVETH_CONSTANT_TEXT(ProfilerNames::EventArchitectures::x86_64, "x86_64");

// The spelling that systemArchitectureName returns, which also turns "amd64" into it.
// EventArchitectures holds a second constant with the same text.
CORVETH_CONSTANT_TEXT(PlatformWords::architectureX86_64, "x86_64");
// processorVariant returns the same word from a literal of its own, so changing it in one place
// leaves the two out of step.
CORVETH_CONSTANT_TEXT(PlatformWords::processorKnl, "knl");
// The trailing dot is part of the prefix: three of an address's four numbers are fixed, and the
// last one follows directly.
CORVETH_CONSTANT_TEXT(PlatformWords::pseudoHostPrefix, "127.42.42.");

// The square brackets are part of both prefixes. In a regular expression they would have to be
// escaped, or they would be read as a set of characters.
CORVETH_CONSTANT_TEXT(LauncherPrefixes::pals, "[pals]");
CORVETH_CONSTANT_TEXT(LauncherPrefixes::pmix, "[pmix]");

// Includes the blank after the comma. Splitting "a, b" at it gives "a" and "b" with nothing left
// to trim, while "a,b" stays in one piece.
CORVETH_CONSTANT_TEXT(ReplyNames::exceptionSeparator, ", ");
CORVETH_CONSTANT_TEXT(ReplyNames::ignoreMarker, "ignore");

CORVETH_CONSTANT_TEXT(CloseReasons::clientProcessCrashed, "the client process crashed");
CORVETH_CONSTANT_TEXT(CloseReasons::clientProcessExitedWithError, "the client process exited with an error");
// This text is also the beginning of the one above: "the client process exited with an error"
// starts with it. A test for the start of a message must try the longer text first, or compare the
// whole.
CORVETH_CONSTANT_TEXT(CloseReasons::clientProcessExited, "the client process exited");
CORVETH_CONSTANT_TEXT(CloseReasons::clientClosedReadPipe, "the client closed the read pipe");
CORVETH_CONSTANT_TEXT(CloseReasons::clientClosedWritePipe, "the client closed the write pipe");
CORVETH_CONSTANT_TEXT(CloseReasons::serverRejectedConnection, "the server rejected the connection");
// "refused" and "rejected" are two different reasons here, told apart by that one word.
CORVETH_CONSTANT_TEXT(CloseReasons::serverRefusedConnection, "the server refused the connection");
CORVETH_CONSTANT_TEXT(CloseReasons::remoteHostClosedConnection, "remote host closed the connection");
CORVETH_CONSTANT_TEXT(CloseReasons::hostNotFound, "the host name / address was not found");
CORVETH_CONSTANT_TEXT(CloseReasons::badServerResponse, "client failed to authenticate server: bad server response");
// The side named first is the one that did the checking: here the server turned down the client,
// in the text above the client turned down the server. This text and the next agree up to the
// colon, so only the part after it separates them.
CORVETH_CONSTANT_TEXT(CloseReasons::badClientResponse, "server failed to authenticate client: bad client response");
CORVETH_CONSTANT_TEXT(CloseReasons::junkFromClient, "server failed to authenticate client: junk from client during authentication");

// Looks at the first character only and does not ask for a closing bracket. "<aggregate value>"
// gives true; "<unknown bounds>" gives false because it is excluded by name; "42" and an empty
// text give false because they do not start with "<".
bool ValueTexts::isUnevaluated(const QString &valueText)
{
    return valueText.startsWith(QLatin1Char('<')) && valueText != unknownBounds && valueText != pythonNotAtBreakpoint
        && valueText != pythonMultipleThreads;
}

const QStringList &PointerLocationKinds::all()
{
    // Filled on the first call and kept for the rest of the run, so each caller gets a reference
    // to the same list. The language makes the first call safe between threads, and the list is
    // const afterwards.
    static const QStringList kinds{
        PointerLocationKinds::nullPointer,
        PointerLocationKinds::beforeHeap,
        PointerLocationKinds::heap,
        PointerLocationKinds::afterHeap,
        PointerLocationKinds::beforeFreedHeap,
        PointerLocationKinds::freedHeap,
        PointerLocationKinds::afterFreedHeap,
        PointerLocationKinds::stack,
        PointerLocationKinds::textSection,
        PointerLocationKinds::dataSection,
        PointerLocationKinds::bssSection,
        PointerLocationKinds::otherSection,
        PointerLocationKinds::mapped,
        PointerLocationKinds::gpuHeap,
        PointerLocationKinds::memkind,
        PointerLocationKinds::pmem,
        PointerLocationKinds::notPointer,
        PointerLocationKinds::invalid,
        PointerLocationKinds::notInScope};
    return kinds;
}

namespace {
// The standard escape map and the start-up timing log are built in the same
// block of load-time initialisers, so linking the vocabulary builds them too.
[[maybe_unused]] const bool s_sharedInitialisers = (standardEscapeMap(), TimingLog::instance(), true);
} // namespace
