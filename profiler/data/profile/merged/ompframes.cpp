// Frame identification (runtime wrapper frames split into one copy per
// callee, so that each OpenMP parallel region gets a subtree of its own) and
// the collapsing of external code into one leaf per function.

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"

#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/functionclassifiers.h"

#include <QSet>
#include <QStringList>

#include <vector>

namespace OmpFrames {


// A child's name that shows the frame calls into an OpenMP region.
bool namesRegionCall(const QString &function)
{
    return isOpenMPOutlinedFunction(function) || function.startsWith(QLatin1String("GOMP_"))
        || function.startsWith(QLatin1String("omp_"));
}

// A function that runtimes use to start the work of several callees.
bool namesWrapper(const QString &function)
{
    return function == QLatin1String("L_kmp_invoke_pass_parms") || function.startsWith(QLatin1String("__kmp_"));
}

// The file's name is "pthread_create.c" (compared in place: no name is cut
// out of the path).
bool isThreadStartFile(const PathString &file)
{
    const QString &path = file.text();
    const QLatin1String name("pthread_create.c");
    if (!path.endsWith(name))
        return false;
    const int before = path.size() - name.size() - 1;
    return before < 0 || path.at(before) == QLatin1Char('/') || path.at(before) == QLatin1Char('\\');
}

bool callsRegion(const MultiSamplePSVModelItem &node)
{
    for (int i = 0; i < node.childCount(); ++i)
        if (namesRegionCall(node.child(i)->position().function))
            return true;
    return false;
}

// A frame that runtimes use to start the work of several callees.
bool isWrapperCandidate(const MultiSamplePSVModelItem &node)
{
    const Position &position = node.position();
    if (Restructuring::lacksSourceInformation(position) || callsRegion(node))
        return true;
    return isThreadStartFile(position.file) || namesWrapper(position.function);
}

bool maySplit(const MultiSamplePSVModelItem &parent, const MultiSamplePSVModelItem &node)
{
    const quint32 kind = node.specialKind();
    return kind != OrqSpecialProgram && !::isThreadSpecial(kind) && kind != OrqSpecialPartial && !node.isRootItem()
        && !parent.isRootItem();
}

// Steps for one node: its wrapper children are split by callee, the copies
// appended to it; a wrapper left without samples goes.
void splitWrapperChildren(MultiSamplePSVModelItem *node)
{
    // Most nodes have no child to split: they are told so without a list of
    // their children.
    const auto splits = [node](const MultiSamplePSVModelItem *child) {
        return isWrapperCandidate(*child) && maySplit(*node, *child);
    };
    bool any = false;
    for (int i = 0; !any && i < node->childCount(); ++i)
        any = splits(node->multiChild(i));
    if (!any)
        return;
    for (MultiSamplePSVModelItem *child : Restructuring::childNodes(node)) {
        if (!splits(child))
            continue;
        const QList<MultiSamplePSVModelItem *> copies = child->splitByCallee();
        for (MultiSamplePSVModelItem *copy : copies)
            node->appendNewChild(Restructuring::detach(copy));
        if (Restructuring::hasNoSamples(*child))
            Restructuring::detach(child);
    }
}

bool isCalleeOfRegionSkipped(const QString &function)
{
    return isOpenMPRuntimeFunction(function) || function.startsWith(QLatin1String("morvane_"));
}

} // namespace OmpFrames

void MultiSamplePSVModelItem::identifyOpenMpFrames(MultiSamplePSVModelProgress *progress)
{
    // A node's split touches only its children and what lies below them;
    // its caches are cleared once its subtree is done.
    using Restructuring::NodeCount;
    NodeCount counted;
    Restructuring::workTopDown(
        this, counted,
        [](MultiSamplePSVModelItem *node, std::vector<MultiSamplePSVModelItem *> &next, NodeCount &tally) {
            ++tally.nodes;
            OmpFrames::splitWrapperChildren(node);
            for (int i = 0; i < node->childCount(); ++i)
                next.push_back(node->multiChild(i));
        },
        [](MultiSamplePSVModelItem *node) { node->clearTimeCaches(); }, [](NodeCount &) {});
    if (progress)
        progress->countNodes(counted.nodes);
}

QList<MultiSamplePSVModelItem *> MultiSamplePSVModelItem::splitByCallee()
{
    const bool threadRoot = isThreadSpecial();
    const bool region = specialKind() == OrqSpecialOmp;
    const QList<MultiSamplePSVModelItem *> children = Restructuring::childNodes(this);
    // The callees in the order of the children that first call them: the
    // copies come in that order, whatever the strings' hashes.
    QStringList names;
    QSet<QString> named;
    for (const MultiSamplePSVModelItem *child : children) {
        const QString &function = child->position().function;
        if (threadRoot && child->specialKind() == OrqSpecialPartial)
            continue;
        if (region && OmpFrames::isCalleeOfRegionSkipped(function))
            continue;
        if (function.isEmpty() || named.contains(function))
            continue;
        named.insert(function);
        names.append(function);
    }
    if (names.size() <= 1)
        return {};

    // The copies hang below this node until the caller moves them.
    QHash<QString, MultiSamplePSVModelItem *> copies;
    QList<MultiSamplePSVModelItem *> made;
    for (const QString &name : qAsConst(names)) {
        auto copy = std::make_unique<MultiSamplePSVModelItem>(root(), specialKind(), threadKind());
        copy->setPosition(position());
        copy->setLibrary(library());
        copy->setGroupKey(name);
        copies.insert(name, copy.get());
        made.append(copy.get());
        appendNewChild(std::move(copy));
    }
    for (MultiSamplePSVModelItem *child : children) {
        MultiSamplePSVModelItem *copy = copies.value(child->position().function);
        if (!copy)
            continue;
        copy->appendNewChild(Restructuring::detach(child));
        copy->addSampleCounts(*child, 1);
        Restructuring::addRecordsUnderNone(*copy, *child);
        subtractSampleCounts(*child, 1);
        Restructuring::subtractRecords(*this, *child);
    }
    clearTimeCaches();
    return made;
}

namespace OmpFrames {


bool isExternalFrame(const MultiSamplePSVModelItem &node, ProjectFilesIndex *index, bool noDebugIsExternal,
                     bool &decided)
{
    decided = true;
    const Position &position = node.position();
    if (Restructuring::lacksSourceInformation(position))
        return noDebugIsExternal;
    if (!index) {
        decided = false;
        return false;
    }
    return index->isExternalFile(position.file.text());
}

struct ExternalSettings
{
    bool noDebugIsExternal = false;
    bool includeExternal = true;
};

ExternalSettings externalSettings()
{
    ExternalSettings settings;
    if (KyrConfig *config = KyrConfig::instance()) {
        if (OrqConfig *orq = config->orqConfig()) {
            settings.noDebugIsExternal = orq->treatNoDebugAsExternal();
            settings.includeExternal = orq->includeExternalInPSV();
        }
    }
    return settings;
}

} // namespace OmpFrames

void MultiSamplePSVModelItem::collapseExternalCode(ProjectFilesIndex *index)
{
    const OmpFrames::ExternalSettings settings = OmpFrames::externalSettings();
    QList<MultiSamplePSVModelItem *> collapsed;
    for (MultiSamplePSVModelItem *child : Restructuring::childNodes(this)) {
        bool decided = true;
        const bool external = OmpFrames::isExternalFrame(*child, index, settings.noDebugIsExternal, decided);
        if (!decided || !external) {
            child->setExternal(false);
            continue;
        }
        if (settings.includeExternal) {
            child->setExternal(true);
            continue;
        }
        std::unique_ptr<MultiSamplePSVModelItem> taken = Restructuring::detach(child);
        const Position &position = child->position();
        MultiSamplePSVModelItem *target = nullptr;
        for (MultiSamplePSVModelItem *node : qAsConst(collapsed)) {
            if (sameSourceFile(node->position().file, position.file)
                && node->position().function == position.function) {
                target = node;
                break;
            }
        }
        if (!target) {
            target = new MultiSamplePSVModelItem(root(), OrqSpecialNone, threadKind());
            target->setPosition(Position(position.function, position.file, 0, -1, 0));
            target->setLibraryOf(*child);
            collapsed.append(target);
        }
        Restructuring::addRecordsUnderNone(*target, *child);
        if (regionsActive()) {
            target->addSampleCounts(*child, 1);
            Restructuring::absorbFootprints(child, target);
        } else {
            target->addSampleCounts(*child, 0);
        }
        // `taken` deletes the frame and its subtree here.
    }
    for (MultiSamplePSVModelItem *node : qAsConst(collapsed)) {
        const Position &position = node->position();
        node->setLabel(position.file.isEmpty() ? tr("%1 (no debug info)").arg(position.function)
                                               : tr("%1 (external code)").arg(position.function));
        node->setPosition(Position(position.function, PathString(), 0, -1, 0));
        node->setCollapsedExternal(true);
        node->setExternal(true);
        appendNewChild(std::unique_ptr<MultiSamplePSVModelItem>(node));
    }
}
