/*
 * Turns one attach job into a column of labels and a one-line title. setJob copies the job first,
 * because the text helpers read that copy and not their caller's object. Host names pass through
 * two static steps: compressHostNames folds numbered names into ranges, then elideHostList bounds
 * the length. The helpers for plain text leave escaping to setJob, which escapes names before
 * placing them in rich text.
 */
#include "debugger/gui/sessiondialogs/jobdisplay.h"

#include "common/texthelpers.h"
#include "config/sharedhelpers.h"

#include <QHash>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

JobDisplay::JobDisplay(QWidget *parent) : QWidget(parent) {}

JobDisplay::JobDisplay(QWidget *parent, const AttachJob &job) : QWidget(parent)
{
    setJob(job);
}

void JobDisplay::setJob(const AttachJob &job)
{
    mJob = job;
    // A widget holds one layout, which is why the labels are built once.
    auto *layout = new QVBoxLayout(this);
    // The directory keeps its final slash so that joining it to the bold file name restores the
    // path: "/opt/bin/app" splits into "/opt/bin/" and "app". Without a slash the directory is
    // empty.
    const int slash = mJob.application.lastIndexOf(QLatin1Char('/'));
    const QString directory = slash < 0 ? QString() : mJob.application.left(slash + 1);
    layout->addWidget(new QLabel(tr("Application: %1<strong>%2</strong>")
                                     .arg(htmlEscape(directory), htmlEscape(applicationFileName())),
                                 this));
    layout->addWidget(new QLabel(tr("Number of processes: <strong>%1</strong>").arg(mJob.numProcesses), this));
    layout->addWidget(new QLabel(tr("Processes per node: %1").arg(processesPerNodeText()), this));
    auto *nodes = new QLabel(
        tr("Nodes used: <strong>%1</strong> (%2)").arg(mJob.hosts.size()).arg(htmlEscape(nodesText())), this);
    nodes->setWordWrap(true);
    layout->addWidget(nodes);
    // The expanding spacer takes the spare height and keeps the labels together at the top.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

QString JobDisplay::applicationFileName() const
{
    return mJob.application.section(QLatin1Char('/'), -1);
}

QString JobDisplay::title() const
{
    const QString processes = pluralText(mJob.numProcesses, tr("%1 process"), tr("%1 processes"));
    const QString nodes = pluralText(mJob.hosts.size(), tr("%1 node"), tr("%1 nodes"));
    if (mJob.label.isEmpty())
        return tr("%1 (%2 on %3)").arg(applicationFileName(), processes, nodes);
    return tr("%1 (%2 on %3) [%4]").arg(applicationFileName(), processes, nodes, mJob.label);
}

QString JobDisplay::processesPerNodeText() const
{
    // Two counting passes: first processes per host, then hosts per process count. Hosts with 4, 4
    // and 2 processes give {2: 1, 4: 2}.
    QHash<QString, int> perHost;
    for (const ProcTableEntry &entry : mJob.processes)
        ++perHost[entry.host()];
    QMap<int, int> hostsPerCount;
    for (const int count : perHost)
        ++hostsPerCount[count];

    auto part = [&](int count) {
        return tr("<strong>%1</strong> on %2")
            .arg(count)
            .arg(pluralText(hostsPerCount.value(count), tr("%1 node"), tr("%1 nodes")));
    };
    // An even spread needs no node count, so the bare number is enough.
    if (hostsPerCount.size() == 1)
        return QStringLiteral("<strong>%1</strong>").arg(hostsPerCount.firstKey());

    int common = 0;
    int commonHosts = -1;
    int maximum = 0;
    int minimum = mJob.numProcesses;
    // The map runs in ascending order and the comparison is strict, so on a tie the smaller
    // process count is the common one. For {2: 1, 4: 2} the common and maximum counts are 4 and
    // the minimum is 2, giving "4 on 2 nodes, 2 on 1 node".
    for (auto it = hostsPerCount.constBegin(); it != hostsPerCount.constEnd(); ++it) {
        if (it.value() > commonHosts) {
            common = it.key();
            commonHosts = it.value();
        }
        maximum = std::max(maximum, it.key());
        minimum = std::min(minimum, it.key());
    }
    QString text = part(common);
    if (maximum != common)
        text += QStringLiteral(", ") + part(maximum);
    if (minimum != common)
        text += QStringLiteral(", ") + part(minimum);
    return text;
}

QString JobDisplay::nodesText() const
{
    return elideHostList(compressHostNames(mJob.hosts));
}

namespace {

// The numbers of one prefix, with their width when they are written with
// leading zeros (0 for numbers written without).
struct NumberGroup
{
    QString prefix;
    int width = 0;
};

bool operator<(const NumberGroup &a, const NumberGroup &b)
{
    return a.prefix < b.prefix || (a.prefix == b.prefix && a.width < b.width);
}

QString numberText(qint64 number, int width)
{
    // A width of 0 adds no padding; width 3 writes 99 as "099".
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// Ascending runs, comma-separated, each "first-last" or a single number.
QString rangesText(std::vector<qint64> &numbers, int width)
{
    std::sort(numbers.begin(), numbers.end());
    // Equal numbers must go before the run search, since a repeat is not one more than its
    // neighbour and would break a run.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList runs;
    size_t i = 0;
    while (i < numbers.size()) {
        size_t j = i;
        // Extends j to the end of the run starting at i: 1, 2, 3, 5 becomes "1-3,5".
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        runs << (j == i ? numberText(numbers[i], width)
                        : numberText(numbers[i], width) + QLatin1Char('-') + numberText(numbers[j], width));
        i = j + 1;
    }
    return runs.join(QLatin1Char(','));
}

} // namespace

QString JobDisplay::compressHostNames(const QSet<QString> &hosts)
{
    // The non-digit right before the second group makes that group take the whole trailing number:
    // "rack2n015" gives "rack2n" and "015". A name of digits alone does not match and is listed as
    // it is.
    static const QRegularExpression numbered(QStringLiteral("\\A(.*\\D+)(\\d+)\\z"));
    struct Numbered
    {
        QString prefix;
        int number;
        int digits;
        bool padded;
    };
    QStringList others;
    std::vector<Numbered> numberedHosts;
    std::set<NumberGroup> paddedGroups;
    for (const QString &host : hosts) {
        const QRegularExpressionMatch match = numbered.match(host);
        bool ok = false;
        const QString digits = match.hasMatch() ? match.captured(2) : QString();
        const int number = digits.toInt(&ok, 10);
        // A number too long to read is listed as the name it is.
        if (!match.hasMatch() || !ok) {
            others << host;
            continue;
        }
        // A lone "0" counts as unpadded, since it has no leading zero in front of another digit.
        const bool padded = digits.size() > 1 && digits.startsWith(QLatin1Char('0'));
        numberedHosts.push_back(Numbered{match.captured(1), number, int(digits.size()), padded});
        if (padded)
            paddedGroups.insert(NumberGroup{match.captured(1), int(digits.size())});
    }
    // A number without leading zeros joins the padded numbers of its own
    // width (cn099 and cn100), else the plain numbers of its prefix.
    std::map<NumberGroup, std::vector<qint64>> groups;
    // This needs a second pass: the set iterates in no fixed order, so the padded widths must all
    // be known before an unpadded number can pick its group.
    for (const Numbered &host : numberedHosts) {
        const NumberGroup padded{host.prefix, host.digits};
        const bool joinsPadded = host.padded || paddedGroups.count(padded) != 0;
        groups[joinsPadded ? padded : NumberGroup{host.prefix, 0}].push_back(host.number);
    }
    // A group must stand for at least three hosts on average to be folded. cn1 and cn2 give 2 < 3
    // and stay listed; with cn3 the test is 3 < 3, and the result is "cn1-3".
    if (hosts.size() < others.size() + 3 * int(groups.size())) {
        QStringList all(hosts.begin(), hosts.end());
        all.sort();
        return all.join(QStringLiteral(", "));
    }
    others.sort();
    QStringList parts = others;
    for (auto &group : groups)
        parts << group.first.prefix + rangesText(group.second, group.first.width);
    return parts.join(QStringLiteral(", "));
}

QString JobDisplay::elideHostList(const QString &text)
{
    if (text.size() <= 80)
        return text;
    // Starting at 77 leaves room for the three dots within the 80 characters.
    const int comma = text.lastIndexOf(QLatin1Char(','), 77);
    return (comma < 0 ? QString() : text.left(comma)) + QStringLiteral("...");
}

#include "moc_jobdisplay.cpp"
