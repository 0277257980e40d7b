// Every reply class of this library that registers itself with the factory.
// A class added with KYR_REGISTER_RESPONSE is added here too; otherwise a
// program that never names the class would not link it, and the factory
// would not know its reply.

#include "protocol/replies/responsecreators.h"

// The list is expanded twice below, each time with a different macro as X: first to declare one
// anchor per class, then to add the anchors up. For example, X(BlockResponse) turns into a
// declaration of kyrResponseAnchor_BlockResponse and later into a term of the sum. The names are
// pasted as plain tokens, so no class header is needed, but the spelling must match the anchor's
// name exactly. Every line except the last needs its closing backslash, and a line comment inside
// the list would swallow the entries after it.
#define KYR_BUILTIN_RESPONSES(X)                                                                   \
    X(ArrayDefinitionResponse)                                                                     \
    X(ArrayResponse)                                                                               \
    X(BlockResponse)                                                                               \
    X(BreakpointAddedResponse)                                                                     \
    X(ConditionAddedResponse)                                                                      \
    X(ConnectionClosedResponse)                                                                    \
    X(ConnectionEstablishedResponse)                                                               \
    X(DebugOutputResponse)                                                                         \
    X(DisassemblyResponse)                                                                         \
    X(EmptyResponse)                                                                               \
    X(Exception)                                                                                   \
    X(FilesResponse)                                                                               \
    X(GpuDeviceResponse)                                                                           \
    X(InitStartedResponse)                                                                         \
    X(InitSucceededResponse)                                                                       \
    X(InterleavedDisassemblyResponse)                                                              \
    X(KernelProgressResponse)                                                                      \
    X(LineMapResponse)                                                                             \
    X(LocationsResponse)                                                                           \
    X(MaxKernelDimensionsResponse)                                                                 \
    X(MemoryStatisticsResponse)                                                                    \
    X(MemoryTypesResponse)                                                                         \
    X(MemoryUsageResponse)                                                                         \
    X(MessagesResponse)                                                                            \
    X(ModuleInfoResponse)                                                                          \
    X(ModulesResponse)                                                                             \
    X(OfflinePSVResponse)                                                                          \
    X(OutputResponse)                                                                              \
    X(PSVResponse)                                                                                 \
    X(PointerDetailsResponse)                                                                      \
    X(PointerListResponse)                                                                         \
    X(PositionResponse)                                                                            \
    X(ProgressResponse)                                                                            \
    X(RawOutputResponse)                                                                           \
    X(SetGpuThreadResponse)                                                                        \
    X(SignalResponse)                                                                              \
    X(SignalsResponse)                                                                             \
    X(SourceFileResponse)                                                                          \
    X(StackResponse)                                                                               \
    X(StatisticsResponse)                                                                          \
    X(StatusResponse)                                                                              \
    X(StopResponse)                                                                                \
    X(SuccessResponse)                                                                             \
    X(ThreadResponse)                                                                              \
    X(ThreadsResponse)                                                                             \
    X(TracepointAddedResponse)                                                                     \
    X(TracepointResponse)                                                                          \
    X(TracepointsResponse)                                                                         \
    X(UdaServerRemoteResponse)                                                                     \
    X(VariablesResponse)                                                                           \
    X(VersionResponse)                                                                             \
    X(WatchAddedResponse)                                                                          \
    X(WhatisResponse)

// Without an initializer this declares the anchor and does not define it; the definition has to
// come from another source file. A const at namespace scope has internal linkage by default, so
// extern is needed here, and the definition must have external linkage too. A listed name whose
// anchor is defined nowhere fails at link time once the sum below uses it.
#define KYR_DECLARE_ANCHOR(ClassName) extern const int kyrResponseAnchor_##ClassName;
// Expanded at global scope, so the anchors are looked up in the global namespace, and ahead of the
// function because the sum names them. The semicolons come from the macro, which is why none
// follows here.
KYR_BUILTIN_RESPONSES(KYR_DECLARE_ANCHOR)
#undef KYR_DECLARE_ANCHOR

int builtinResponseCount()
{
// The leading plus lets the terms follow one another without a separator, each expansion simply
// extending the expression.
#define KYR_ADD_ANCHOR(ClassName) +kyrResponseAnchor_##ClassName
    // Expands to 0 +kyrResponseAnchor_ArrayDefinitionResponse +kyrResponseAnchor_ArrayResponse and
    // so on; the 0 gives the first plus a left operand. The result is the sum of the anchors'
    // values, so it equals the number of classes only if each anchor is 1. Since the values are
    // not visible here, the code has to refer to the anchors themselves, and that makes a linker
    // take their object files out of a static library. This works only if the present object file
    // is linked as well, so the program needs a reference to this function.
    return 0 KYR_BUILTIN_RESPONSES(KYR_ADD_ANCHOR);
#undef KYR_ADD_ANCHOR
}
