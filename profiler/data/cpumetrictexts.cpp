// The texts that an information request of a perf metrics description
// prints: the usage of the option, the event lists and the template of a
// description file.

#include "profiler/data/cpumetricconfig.h"

#include "profiler/data/perfmetricsspec.h"

#include <QTextStream>

namespace {

// Line `line` of the usage text with "%1" standing for the command name.
const char *const UsageLines[] = {
    "Use Linux perf to count one or more hardware performance events.",
    "",
    "Usage:",
    "",
    "    %1 --target-host=[id|host] --perf-metrics=\"event1;event2;event3...\" ...",
    "",
    "First time setup:",
    "",
    "    Use the 'corveth-probe' tool to examine an instance of hardware you",
    "    intend to run on and copy the _probe.json file it generates to the",
    "    appropriate Corveth config directory. See --target-host=help for details.",
    "",
    "Target host CPU:",
    "",
    "    Thereafter use --target-host={id or hostname} to specify the target",
    "    system. --target-host can be omitted if there is exactly one probe file",
    "    installed or if the environment variable MORVANE_TARGET_HOST is used",
    "    in its place.",
    "",
    "    --target-host=list will display all known probed systems. Combine with",
    "    --verbose to also list the full paths of the installed probe files.",
    "",
    "Perf metrics list:",
    "",
    "    The --perf-metrics argument takes a quoted list of perf event names",
    "    out of those available on the target host CPU.",
    "",
    "    --perf-metrics=avail shows all potential events for the target host CPU.",
    "    --perf-metrics=list does the same, but with one event per line.",
    "",
    "Template file:",
    "",
    "    As an alternative to fully specifying the event list on the the command",
    "    line you can pass in the name of a file containing the event list.",
    "",
    "    --perf-metrics=template will show an template file listing all",
    "    potential events for the target host CPU (including descriptions of",
    "    each event). Redirect this text to a file, uncomment the lines for the",
    "    events you wish to count and pass the name of that file back to the",
    "    --perf-metrics. Example usage:",
    "",
    "        %1 --target-host=myhost --perf-metrics=template > mytemplate.txt",
    "        vim mytemplate.txt  # Uncomment selected lines",
    "        %1 --perf-metrics=mytemplate.txt mpirun -n 4 examples/wave_c",
    "",
    "Advanced details:",
    "",
    "    This mechanism uses perf_event_open system call to monitor events.",
    "    By default this is configured to count events on all threads, but only",
    "    in user-space. All events will be pinned to the PMU - if too many events",
    "    are specified or if the events are incompatible profiling will be ",
    "    aborted.",
    "",
    "    This default behaviour can be adjusted by placing one or more of the",
    "    following modifiers at the start of the event list:",
    "",
    "    [optional];         Do not abort profiling if the requested perf events",
    "                        cannot be simultaneously placed on the PMU.",
    "    [noinherit];        Restrict event counting to the main thread.",
    "    [noexclude=hv];     Include events on the hypervisor (requires PMU to",
    "                        support this).",
    "    [noexclude=idle];   Count software events when runing the idle task",
    "                        (ignored for hardware events).",
    "    [noexclude=kernel]; Include events in kernel space (may require",
    "                        additional permissions).",
};

// Framing line of a template heading, printed above and below the title. It is declared before
// TemplateFlagLines because that array uses it as an element, and templateText() frames each
// category name with it too. It begins with '#', so it stays a comment in the saved file.
const char *const Rule = "############################################";

// The configuration-flags block of the template, after its header lines.
const char *const TemplateFlagLines[] = {
    "## =========================================================",
    "",
    "",
    Rule,
    "##   Configuration flags (advanced)",
    Rule,
    "",
    "## Uncomment one or more of the following to modify how events are",
    "## collected.",
    "",
    "## Do not abort the program if the requested metrics cannot be",
    "## collected. Set this if you wish to continue profiling even if",
    "## the no CPU metric results will be returned.",
    "# [optional]",
    "",
    "## Disable multithreading support (new threads won't inherit",
    "## counter configurations). If specified events will only be",
    "## collected on the 'main' thread (in the case of MPI programs,",
    "## the thread that called MPI_thread_init).",
    "# [noinherit]",
    "",
    "## Disable pinning events on the PMU. If specified event counting",
    "## may be multiplexed. This is not recommended as it will interact",
    "## poorly with Corveth's sampling strategy.",
    "# [nopinned]",
    "",
    "## Don't exclude kernel events that happen in kernel space.",
    "## This may require a more permissive perf_event_paranoid level.",
    "# [noexclude=kernel]",
    "",
    "## Don't exclude events that happen in the hypervisor.",
    "## This is mainly for PMUs that have built-in support for handling",
    "## this (such as POWER).  Extra support is needed for handling",
    "## hypervisor measurements on most machines.",
    "# [noexclude=hv]",
    "",
    "## Don't exclude counting software events when the CPU is running the",
    "## idle task. Only relevant for software events.",
    "# [noexclude=idle]",
    "",
};

// Descriptions shorter than this go on the event's line.
const int ShortDescription = 50;
// Longer ones are broken into comment lines at a space at or before this.
const int CommentWidth = 100;

// Writes the text as "## " lines of at most 100 characters where its spaces allow. The parameter
// is a copy that each pass shortens from the front. With 230 characters and usable spaces at 96
// and 190, the first line takes 96 characters, the second 93 (the break is now at 190 - 97) and
// the last the remaining 39. Empty text writes nothing.
void writeCommentBlock(QTextStream &out, QString description)
{
    while (!description.isEmpty()) {
        const int space = description.lastIndexOf(QLatin1Char(' '), CommentWidth);
        // The rest goes out as it is when it fits, or when it has no space at or before index 100.
        // A long word is thus kept whole on an overlong line instead of being cut.
        if (description.size() <= CommentWidth || space < 0) {
            out << "## " << description << '\n';
            return;
        }
        out << "## " << description.left(space).trimmed() << '\n';
        // Trimming drops the space at the break. It also guarantees progress: with a break at
        // index 0, mid() alone would return the same text and the loop would not end.
        description = description.mid(space).trimmed();
    }
}

} // namespace

// Chooses the text by the kind of request that the parsed description holds, so the description
// must have been set before. The product name matters to the template only. An ordinary event
// selection ends in the default branch, and its empty result tells the caller that there is
// nothing to print.
QString CpuMetricConfig::informationText(const QString &productName, const QString &commandName) const
{
    switch (m_specification->requestKind()) {
    case PerfMetricsRequest::Help:
        return usageText(commandName);
    case PerfMetricsRequest::List:
        return eventListText(false);
    case PerfMetricsRequest::Avail:
        return eventListText(true);
    case PerfMetricsRequest::Template:
        return templateText(productName, commandName);
    default:
        return QString();
    }
}

QString CpuMetricConfig::usageText(const QString &commandName) const
{
    QString text;
    // The placeholder is filled with replace() and not with arg(), because most lines have no "%1"
    // and arg() would log a warning for each of those.
    for (const char *line : UsageLines)
        text += QString::fromLatin1(line).replace(QLatin1String("%1"), commandName) + QLatin1Char('\n');
    return text;
}

// Lays the names out so that they read downwards. For 12 names, the longest of 13 characters, and
// a total width of 80, a column is 16 wide, 5 columns fit and 3 rows are needed. Row 0 then holds
// names 0, 3, 6 and 9, so only 4 of the 5 columns are filled. The last name of a row is padded as
// well, and an empty list gives empty text.
QString CpuMetricConfig::columnsText(const QStringList &names, int totalWidth)
{
    int longest = 0;
    for (const QString &name : names)
        longest = std::max(longest, int(name.size()));
    // At least two blanks follow the longest name, and the width is rounded up to a multiple of 8,
    // with 8 as the minimum: 13 + 2 = 15 becomes 16, and 6 + 2 stays 8.
    const int width = longest + 2 <= 8 ? 8 : (longest + 2 + 7) / 8 * 8;
    // The result must never be 0, since the next line divides by it.
    const int columns = totalWidth > width ? totalWidth / width : 1;
    // Rounded up so that a last, partly filled column still gets its names printed: (12 + 5 - 1) /
    // 5 = 3.
    const int rows = (int(names.size()) + columns - 1) / columns;
    QString text;
    for (int row = 0; row < rows; ++row) {
        // Stepping by the number of rows moves one column to the right. The bound on the index
        // leaves out the places that the last column does not fill.
        for (int index = row; index < names.size(); index += rows)
            text += names.at(index).leftJustified(width);
        text += QLatin1Char('\n');
    }
    return text;
}

// Goes through the category index, whose QMap order makes the categories come out sorted by name.
// For an unrecognised CPU the note comes first, so that the reader sees it before a possibly long
// list.
QString CpuMetricConfig::eventListText(bool avail) const
{
    QString text;
    if (!m_recognised)
        text += QStringLiteral("NB: ") + notRecognisedText() + QLatin1Char('\n');
    // Puts the blank line between categories only, not before the first or after the last.
    bool first = true;
    for (auto category = m_categoryIndex.cbegin(); category != m_categoryIndex.cend(); ++category) {
        if (!first)
            text += QLatin1Char('\n');
        first = false;
        text += QStringLiteral("-------- %1 --------\n").arg(category.key());
        if (avail) {
            text += columnsText(category.value(), 0);
        } else {
            for (const QString &name : category.value())
                text += name + QLatin1Char('\n');
        }
    }
    return text;
}

// Builds a description file in which everything but the target line is commented out. As the
// target is written into the file, passing the file back selects the same CPU without a
// --target-host option. The user then only has to remove the leading "# " from the wanted flags
// and events.
QString CpuMetricConfig::templateText(const QString &productName, const QString &commandName) const
{
    QString text;
    QTextStream out(&text);
    out << "## Perf metrics specification file for " << productName << '\n'
        << '\n'
        << "## The target platform the following metrics apply to:\n"
        << "[target='" << m_targetCpuId << "']\n"
        << '\n';
    if (!m_recognised)
        out << "## NB: This CPU id is not recognised. Only the generalized metrics\n"
            << "## known to Linux Perf will be listed.\n"
            << '\n';
    // This paragraph stays open at its end: the first element of TemplateFlagLines is the line
    // that closes it, so the two must be kept together.
    out << "## Uncomment the lines for Linux perf events that should be recorded\n"
        << "## then pass the name of this file to " << productName << " e.g.\n"
        << "##   " << commandName << " --perf-metrics=my_events.txt ...\n"
        << "##\n";
    for (const char *line : TemplateFlagLines)
        out << line << '\n';

    for (auto category = m_categoryIndex.cbegin(); category != m_categoryIndex.cend(); ++category) {
        out << '\n' << Rule << '\n' << "##   " << category.key() << '\n' << Rule << '\n';
        // Tells whether a blank line is still needed before a long entry. It starts as true to set
        // the first long entry apart from the category heading. A long entry ends with a blank
        // line of its own, so a second one after it would be doubled.
        bool previousWasShort = true;
        for (const QString &name : category.value()) {
            const QString description = eventBriefDescription(catalogueEntry(name));
            // A description of 49 characters still goes beside the name, one of 50 gets a block
            // above it. An event without a description counts as short.
            if (description.size() < ShortDescription) {
                // The first '#' disables the event. The second one stays when the user removes the
                // first, so the description remains a comment on the active line. Names longer
                // than 40 characters are not cut; they only push their description to the right.
                out << "# " << name.leftJustified(40) << " \t# " << description << '\n';
                previousWasShort = true;
                continue;
            }
            if (previousWasShort)
                out << '\n';
            // The description comes before the name it belongs to, so uncommenting the line below
            // the block enables the event just described.
            writeCommentBlock(out, description);
            out << "# " << name << '\n' << '\n';
            previousWasShort = false;
        }
    }
    out.flush();
    return text;
}
