#pragma once

// The text styles of the editor's colour schemes: one number per kind of
// text or marking a scheme can colour, and the names style files and metric
// definitions use for them. Style 0 is plain text; the styles from
// ActivityCompute on colour the profiler's activity categories, events and
// regions.

namespace Scrivel {

enum TextStyle : int {
    C_TEXT = 0,
    C_LINK = 1,
    C_SELECTION = 2,
    C_LINE_NUMBER = 3,
    C_SEARCH_RESULT = 4,
    C_SEARCH_SCOPE = 5,
    C_PARENTHESES = 6,
    C_CURRENT_LINE = 7,
    C_CURRENT_LINE_NUMBER = 8,
    C_OCCURRENCES = 9,
    C_OCCURRENCES_UNUSED = 10,
    C_OCCURRENCES_RENAME = 11,
    C_NUMBER = 12,
    C_STRING = 13,
    C_TYPE = 14,
    C_LOCAL = 15,
    C_FIELD = 16,
    C_STATIC = 17,
    C_VIRTUAL_METHOD = 18,
    C_FUNCTION = 19,
    C_KEYWORD = 20,
    C_OPERATOR = 21,
    C_PREPROCESSOR = 22,
    C_COMMENT = 23,
    C_LABEL = 24,
    C_DISABLED_CODE = 25,
    C_DOXYGEN_COMMENT = 26,
    C_DOXYGEN_TAG = 27,
    C_VISUAL_WHITESPACE = 28,
    C_CHAR = 29,
    C_ESCAPE = 30,
    C_CONTROL_FLOW = 31,
    C_ATTRIBUTE = 32,
    C_IMPORT = 33,
    C_BUILTIN = 34,
    C_CONSTANT = 35,
    C_SPECIAL_VARIABLE = 36,
    C_REGION_MARKER = 37,
    C_PROFILER_DEFAULT = 38,
    C_ADDED_LINE = 39,
    C_REMOVED_LINE = 40,
    C_DIFF_FILE = 41,
    C_DIFF_LOCATION = 42,
    C_DECLARATION = 43,
    C_WARNING = 44,
    C_ERROR = 45,
    C_INFORMATION = 46,
    C_ANNOTATION = 47,
    C_EXECUTION_POINT = 48,
    C_ACTIVITY_COMPUTE = 49,
    C_ACTIVITY_MPI = 50,
    C_ACTIVITY_MPI_COLLECTIVE = 51,
    C_PROFILER_HIGHLIGHT = 52,
    C_EVENT_VECTOR_EMPTY = 53,
    C_EVENT_VECTOR_FULL = 54,
    C_EVENT_L1D_REFILL = 55,
    C_EVENT_LLC_MISS = 56,
    C_METRIC_CPU = 57,
    C_METRIC_MEMORY = 58,
    C_METRIC_ENERGY = 59,
    C_ACTIVITY_PYTHON = 60,
    C_ACTIVITY_OPENMP = 61,
    C_ACTIVITY_OPENMP_RUNTIME = 62,
    C_ACTIVITY_ACCELERATOR = 63,
    C_ACTIVITY_PTHREAD = 64,
    C_ACTIVITY_PTHREAD_SYNC = 65,
    C_ACTIVITY_IO = 66,
    C_ACTIVITY_MPI_OTHER = 67,
    C_ACTIVITY_SLEEPING = 68,
    C_ACTIVITY_TRACING = 69,
    // Sixteen region colours, C_REGION_0 + n for n from 0 to 15.
    C_REGION_0 = 70,
    C_REGION_15 = 85,
    C_LAST_STYLE_SENTINEL = 86
};

namespace Constants {

// The style a name stands for ("Comment", "ActivityMpi", "Region3"), exact
// and case-sensitive; C_TEXT (0) for a null or unknown name, so that 0 reads
// as "no style".
TextStyle styleFromName(const char *name);
// The name of a style; null for a number outside the enumeration.
const char *nameForStyle(TextStyle style);

} // namespace Constants

} // namespace Scrivel
