#include "editor/textstyles.h"

#include <cstring>

namespace Scrivel {
namespace {

// The names of the styles, by number.
const char *const styleNames[C_LAST_STYLE_SENTINEL] = {
    "Text", "Link", "Selection", "LineNumber", "SearchResult", "SearchScope", "Parentheses", "CurrentLine",
    "CurrentLineNumber", "Occurrences", "Occurrences.Unused", "Occurrences.Rename", "Number", "String", "Type",
    "Local", "Field", "Static", "VirtualMethod", "Function", "Keyword", "Operator", "Preprocessor", "Comment",
    "Label", "DisabledCode", "DocComment", "DocCommentTag", "VisualWhitespace", "Char", "Escape", "ControlFlow",
    "Attribute", "Import", "BuiltIn", "Constant", "SpecialVariable", "RegionMarker", "ProfilerDefault",
    "AddedLine", "RemovedLine", "DiffFile", "DiffLocation", "Declaration", "Warning", "Error", "Information",
    "Annotation", "ExecutionPoint", "ActivityCompute", "ActivityMpi", "ActivityMpiCollective",
    "ProfilerHighlight", "EventVectorEmpty", "EventVectorFull", "EventL1dRefill", "EventLlcMiss", "MetricCpu",
    "MetricMemory", "MetricEnergy", "ActivityPython", "ActivityOpenMp", "ActivityOpenMpRuntime",
    "ActivityAccelerator", "ActivityPthread", "ActivityPthreadSync", "ActivityIo", "ActivityMpiOther",
    "ActivitySleeping", "ActivityTracing", "Region0", "Region1", "Region2", "Region3", "Region4", "Region5",
    "Region6", "Region7", "Region8", "Region9", "Region10", "Region11", "Region12", "Region13", "Region14",
    "Region15",
};

} // namespace

namespace Constants {

TextStyle styleFromName(const char *name)
{
    if (!name)
        return C_TEXT;
    for (int style = 1; style < C_LAST_STYLE_SENTINEL; ++style) {
        if (std::strcmp(styleNames[style], name) == 0)
            return TextStyle(style);
    }
    return C_TEXT;
}

const char *nameForStyle(TextStyle style)
{
    if (style < 0 || style >= C_LAST_STYLE_SENTINEL)
        return nullptr;
    return styleNames[style];
}

} // namespace Constants
} // namespace Scrivel
