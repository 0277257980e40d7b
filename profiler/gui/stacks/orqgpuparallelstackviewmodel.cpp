/*
 * Fills the cells, tooltips, fonts and icons of a GPU kernel tree from its nodes. Each column is
 * registered as a value function with an ascending and a descending comparator. Most of these
 * reach their data by casting the generic row to a kernel node, and leave the cell empty when the
 * cast fails. The percentage columns divide a node's weight by the sample count of the tree's
 * root, so shares at all depths have the same base. The selection and the project files index are
 * held weakly and tested before use.
 */
#include "profiler/gui/stacks/orqgpuparallelstackviewmodel.h"

#include "common/texthelpers.h"
#include "config/editorconfig.h"
#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/instructionsperlinedatamodel.h"
#include "profiler/gui/stacks/gpustackordering.h"

#include <QApplication>

using namespace GpuStackOrdering;

namespace {

using KernelTreeNode = MultiSampleGpuPSVModelItem;

// The cast gives null for a null item and for a row of another type, so callers test the result
// before using it.
const KernelTreeNode *kernelNodeOf(const PSVModelItem *item)
{
    return dynamic_cast<const KernelTreeNode *>(item);
}

// Whether a kernel below the node shows lines of its code: a row inside a
// kernel with a source position.
bool kernelsShowLines(const PSVModelItem *node, bool insideKernel)
{
    // The walk is depth first and stops at the first hit. For program, host frame, kernel, line
    // row, the flag is false for the frame and the kernel and turns true below the kernel, so the
    // line row's position is the one that answers.
    for (const PSVModelItem *child : node->children()) {
        const KernelTreeNode *kernelNode = kernelNodeOf(child);
        // The flag describes the rows above the child, not the child itself. A host frame or an
        // outermost kernel that has a source position therefore does not count as a shown line.
        if (insideKernel && hasSourcePosition(child->position()))
            return true;
        if (kernelsShowLines(child, insideKernel || (kernelNode && kernelNode->isCuda())))
            return true;
    }
    return false;
}

// A node without a root gives 0, which percentageText turns into an empty cell instead of a
// division by zero.
double kernelSampleCountOf(const KernelTreeNode *node)
{
    const MultiSampleGpuPSVModelRootItem *root = node ? node->root() : nullptr;
    return root ? root->expectedSamples() : 0;
}

double kernelSelectedWeight(const KernelTreeNode *node)
{
    return node->stallReasonCounts().value(GpuStallNone);
}

// A numeric column's ordering: the others row is the smallest row in both
// directions, whatever its weight.
ParallelStackViewModel::Comparator kernelNumericOrder(double (*weight)(const KernelTreeNode *), bool ascending)
{
    return [weight, ascending](PSVModelItem *a, PSVModelItem *b) {
        const KernelTreeNode *nodeA = kernelNodeOf(a);
        const KernelTreeNode *nodeB = kernelNodeOf(b);
        // Answering false whichever way round the two rows are passed means that neither comes
        // before the other.
        if (!nodeA || !nodeB)
            return false;
        const bool othersA = nodeA->isOthersNode();
        // An others row of weight 40 against a kernel of weight 5 comes first when ascending and
        // last when descending. Two others rows do not enter this branch and are compared by
        // weight.
        if (othersA != nodeB->isOthersNode())
            return ascending ? othersA : !othersA;
        const double weightA = weight(nodeA);
        const double weightB = weight(nodeB);
        // Both comparisons are strict, so equal weights give false in either order, as a sort
        // predicate must.
        return ascending ? weightA < weightB : weightA > weightB;
    };
}

// Wraps the node's own method in the plain function pointer form that kernelNumericOrder takes.
double kernelTotalWeight(const KernelTreeNode *node)
{
    return node->totalStallWeight();
}

double kernelBlockedWeightOf(const KernelTreeNode *node)
{
    return OrqGpuParallelStackViewModel::blockedWeight(node);
}

QVariant kernelNameValue(PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *)
{
    const KernelTreeNode *node = kernelNodeOf(item);
    return node ? QVariant(node->displayName()) : QVariant();
}

ParallelStackViewModel::Comparator kernelNameOrder(bool ascending)
{
    return [ascending](PSVModelItem *a, PSVModelItem *b) {
        const KernelTreeNode *nodeA = kernelNodeOf(a);
        const KernelTreeNode *nodeB = kernelNodeOf(b);
        if (!nodeA || !nodeB)
            return false;
        return nameBefore(a->position(), nodeA->displayName(), b->position(), nodeB->displayName(), ascending);
    };
}

// The result goes into a rich text tooltip, so the function name is escaped; the angle brackets of
// a template name would otherwise be read as tags.
QString kernelFunctionOrNoDebugInfo(const Position &position)
{
    if (hasKnownFunctionName(position))
        return OrqGpuParallelStackViewModel::tr("%1 (no debug info)").arg(htmlEscape(position.function));
    return OrqGpuParallelStackViewModel::tr("(no debug info)");
}

} // namespace

// The base constructor receives the address of m_itemDelegate before that member is constructed,
// so it may keep the pointer but must not call through it. It also receives the name column's
// functions, which is why addColumns starts with the breakdown.
OrqGpuParallelStackViewModel::OrqGpuParallelStackViewModel(ProfilerDataSelection *selection,
                                                           ProjectFilesIndex *projectFiles, QObject *parent)
    : ParallelStackViewModel(parent, tr("GPU Kernels"), kernelNameValue, kernelNameOrder(true), kernelNameOrder(false),
                             &m_itemDelegate),
      m_selection(selection), m_projectFiles(projectFiles)
{
    m_programIcon = QPixmap(QStringLiteral(":/psv/exec.png"));
    m_kernelIcon = QPixmap(QStringLiteral(":/psv/openmp.png"));
    m_timeGlyphDelegate.setObjectName(QStringLiteral("OrqGpuParallelStackViewModel::mTimeGlyphDelegate"));
    m_itemDelegate.setTimeGlyphDelegate(&m_timeGlyphDelegate);
    addColumns();
    setMeasureColumnWidths(false);
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(QStringLiteral("editor")), &ConfigChanged::changed, this,
                &OrqGpuParallelStackViewModel::configChanged);
    // No change has been signalled yet, so this direct call gives the source font its first family
    // and size. It runs without a KyrConfig too, and then leaves the family at its default.
    configChanged(QStringLiteral("editor"));
}

OrqGpuParallelStackViewModel::~OrqGpuParallelStackViewModel() = default;

// The order of the calls must match ColumnIndex, with the name column from the constructor as 0
// and these as 1 to 5. The methods cellText, font and decoration pick their cells by those
// numbers.
void OrqGpuParallelStackViewModel::addColumns()
{
    addColumn(
        tr("Breakdown"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *model) -> QVariant {
            const KernelTreeNode *node = kernelNodeOf(item);
            if (!node)
                return QVariant();
            // The functions are registered on this object, so the model passed in is taken to be
            // of this class. The inner function builds the glyph data when the cache asks for it.
            return static_cast<const OrqGpuParallelStackViewModel *>(model)->m_glyphs.value(
                node, [node] { return node->gpuTimeGlyphData().toVariant(); });
        },
        &m_timeGlyphDelegate, m_timeGlyphDelegate.preferredWidth(), kernelNumericOrder(kernelTotalWeight, true),
        kernelNumericOrder(kernelTotalWeight, false));
    addColumn(
        tr("Selected"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
            const KernelTreeNode *node = kernelNodeOf(item);
            return node ? percentageText(kernelSelectedWeight(node), kernelSampleCountOf(node)) : QString();
        },
        &m_itemDelegate, QStringLiteral("MMMMMMMM"), kernelNumericOrder(kernelSelectedWeight, true),
        kernelNumericOrder(kernelSelectedWeight, false));
    addColumn(
        tr("Blocked"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
            const KernelTreeNode *node = kernelNodeOf(item);
            return node ? percentageText(blockedWeight(node), kernelSampleCountOf(node)) : QString();
        },
        &m_itemDelegate, QStringLiteral("MMMMMMM"), kernelNumericOrder(kernelBlockedWeightOf, true),
        kernelNumericOrder(kernelBlockedWeightOf, false));
    addColumn(
        tr("Source"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *model) -> QVariant {
            const KernelTreeNode *node = kernelNodeOf(item);
            // Others rows and kernels stay empty here. Programs get a message about the whole
            // profile, and the remaining rows, such as host frames and source lines, show their
            // own source text.
            if (!node || node->isOthersNode() || node->isCuda())
                return QVariant();
            if (node->isProgram())
                return programSourceText(static_cast<const OrqGpuParallelStackViewModel *>(model)->selection(), item);
            return sourceText(node->position(), node->sourceLine());
        },
        &m_itemDelegate, QString(),
        [](PSVModelItem *a, PSVModelItem *b) {
            const KernelTreeNode *nodeA = kernelNodeOf(a);
            const KernelTreeNode *nodeB = kernelNodeOf(b);
            // The order follows the stored source line and not the displayed cell, so a program
            // row is not sorted by its message.
            return nodeA && nodeB && textBefore(nodeA->sourceLine(), nodeB->sourceLine(), true);
        },
        [](PSVModelItem *a, PSVModelItem *b) {
            const KernelTreeNode *nodeA = kernelNodeOf(a);
            const KernelTreeNode *nodeB = kernelNodeOf(b);
            return nodeA && nodeB && textBefore(nodeA->sourceLine(), nodeB->sourceLine(), false);
        });
    addColumn(
        tr("Position"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
            // The position belongs to the generic row, so this column needs no cast to a kernel
            // node.
            return item ? positionText(item->position()) : QString();
        },
        &m_itemDelegate, QStringLiteral("AReasonablyLongFileName:555"),
        [](PSVModelItem *a, PSVModelItem *b) { return positionBefore(a->position(), b->position(), true); },
        [](PSVModelItem *a, PSVModelItem *b) { return positionBefore(a->position(), b->position(), false); });
}

// Adds up the counts of the reasons behind the phylum's stall categories. If two such reasons were
// counted 30 and 12 times, the result is 42; counts for reasons outside those categories are left
// out. The node must not be null.
double OrqGpuParallelStackViewModel::blockedWeight(const MultiSampleGpuPSVModelItem *node)
{
    const GpuStallReasonCategoryPhylum *phylum = GpuStallReasonCategoryPhylum::instance();
    const StallReasonCounts counts = node->stallReasonCounts();
    double sum = 0;
    for (CategoryRef category : phylum->stallCategories())
        sum += counts.value(phylum->reasonForCategory(category));
    return sum;
}

QString OrqGpuParallelStackViewModel::percentageText(double weight, double sampleCount)
{
    // The negated comparisons also catch NaN, which a test for less than or equal to zero would
    // let through.
    if (!(weight > 0) || !(sampleCount > 0))
        return QString();
    const double share = weight * 100 / sampleCount;
    // The unrounded share is tested: 1 of 2000 is 0.05 and gives the "below" text, while 1 of 8
    // gives 12.5%. A share of 0.0999 also counts as below, although rounding would show it as 0.1.
    // Shares above 100 are not capped.
    if (share < 0.1)
        return QStringLiteral("<0.1%");
    return QStringLiteral("%1%").arg(share, 0, 'f', 1);
}

QString OrqGpuParallelStackViewModel::programSourceText(const ProfilerDataSelection *selection,
                                                        const PSVModelItem *program)
{
    const ProfilerData *profile = selection ? selection->profilerData() : nullptr;
    // CUDA is asked first, so a profile that used both CUDA and ROCm gets the CUDA message. That
    // answer depends on the profile alone, whereas the ROCm one depends on the rows below the
    // program.
    if (profile && profile->cudaUsed()) {
        if (profile->gpuPcSampling())
            return tr("GPU: all functions in kernels are inlined");
        return tr("GPU: line-level information requires compilation with -lineinfo & CUDA kernel analysis to be "
                  "enabled");
    }
    // ROCm kernels whose rows show their lines are described as CUDA
    // kernels with line-level information are.
    if (profile && profile->rocmUsed()) {
        // A null program cannot be searched for lines and gets the "not available" message.
        if (program && kernelsShowLines(program, false))
            return tr("GPU: all functions in kernels are inlined");
        return tr("GPU: line-level information is not available for ROCm kernels");
    }
    return tr("GPU: no kernels detected");
}

ProfilerDataSelection *OrqGpuParallelStackViewModel::selection() const
{
    return m_selection.data();
}

ProjectFilesIndex *OrqGpuParallelStackViewModel::projectFiles() const
{
    return m_projectFiles.data();
}

// The object is needed in two places: toolTip passes the model's pointer to the glyph data, and
// the delegate has its own. Setting both here keeps them in step.
void OrqGpuParallelStackViewModel::setNomenclature(OrqNomenclature *nomenclature)
{
    m_nomenclature = nomenclature;
    m_timeGlyphDelegate.setNomenclature(nomenclature);
}

void OrqGpuParallelStackViewModel::setRelativeSampleCursor(int window)
{
    m_timeGlyphDelegate.setRelativeSampleCursor(window);
}

QString OrqGpuParallelStackViewModel::cellText(const QModelIndex &index) const
{
    // The breakdown cell holds glyph data rather than text, so the delegate words it. A row
    // without such data yields a default-constructed value from the cast.
    if (index.column() == BreakdownColumn)
        return m_timeGlyphDelegate.shareText(qvariant_cast<GpuTimeGlyphData>(index.data(Qt::DisplayRole)));
    return ParallelStackViewModel::cellText(index);
}

// Builds one paragraph that identifies the row and appends the glyph's own tooltip, worded for the
// site chosen along the way. The index is not used, so the text is the same in each column.
QString OrqGpuParallelStackViewModel::toolTip(const QModelIndex &, PSVModelItem *item) const
{
    const KernelTreeNode *node = kernelNodeOf(item);
    if (!node)
        return ParallelStackViewModel::toolTip(QModelIndex(), item);
    const Position &position = node->position();
    QString first;
    // Stays in force for others rows, host frames and source lines; programs and kernels replace
    // it below.
    int site = TimeGlyphSiteLine;
    if (node->isProgram()) {
        first = htmlNoWrapSpan(tr("The program ") + htmlMonospace(position.function));
        site = TimeGlyphSiteProgram;
    } else if (node->isCuda()) {
        first = htmlNoWrapSpan(tr("The kernel ") + htmlMonospace(position.function));
        site = TimeGlyphSiteFunction;
    } else if (node->isOthersNode()) {
        const int count = node->childCount();
        // The threshold is a fraction, so 0.005 reads as 0.5%. Six significant digits hide binary
        // rounding, as when 0.07 times 100 comes out slightly above 7. One child reads "1 item
        // contributing", four read "4 items, each contributing".
        const QString threshold = QString::number(OrqConfig::configuredInsignificantNodeThreshold() * 100, 'g', 6);
        first = htmlNoWrapSpan(tr("%1 item%2 contributing &lt;%3% of the total number of warp stall samples")
                                   .arg(htmlBold(QString::number(count)),
                                        count < 2 ? QString() : tr("s, each", "plural"), threshold));
    } else if (hasSourcePosition(position) && m_projectFiles) {
        first = htmlMonospace(m_projectFiles->localPathOrDebugPath(position.file.filePath(), true)
                              + QLatin1Char(':') + QString::number(position.line));
    } else {
        first = kernelFunctionOrNoDebugInfo(position);
    }
    // Kernels sampled without their program counters carry no stall
    // reasons: their glyph would say that no warp was ever active.
    const ProfilerData *profile = m_selection ? m_selection->profilerData() : nullptr;
    // A node that does have stall weight keeps its glyph tooltip even when the profile reports no
    // program counter sampling.
    if (profile && profile->cudaUsed() && !profile->gpuPcSampling() && !(node->totalStallWeight() > 0))
        return QStringLiteral("<p>") + first + QStringLiteral("</p><p>")
               + htmlEscape(InstructionsPerLineDataModel::stallReasonsNotCollectedText()) + QStringLiteral("</p>");
    return QStringLiteral("<p>") + first + QStringLiteral("</p>")
           + node->gpuTimeGlyphData().tooltip(m_nomenclature, site);
}

QFont OrqGpuParallelStackViewModel::font(const QModelIndex &index, PSVModelItem *item) const
{
    if (index.column() != SourceColumn)
        return ParallelStackViewModel::font(index, item);
    const KernelTreeNode *node = kernelNodeOf(item);
    // A program's source cell holds a message and not code, so it keeps the usual font, set in
    // italics on a copy.
    if (node && node->isProgram()) {
        QFont italic = ParallelStackViewModel::font(index, item);
        italic.setItalic(true);
        return italic;
    }
    return m_sourceFont;
}

QVariant OrqGpuParallelStackViewModel::decoration(const QModelIndex &index, PSVModelItem *item) const
{
    const KernelTreeNode *node = kernelNodeOf(item);
    if (index.column() != NameColumn || !node)
        return QVariant();
    if (node->isProgram())
        return m_programIcon;
    if (node->isCuda())
        return m_kernelIcon;
    return QVariant();
}

void OrqGpuParallelStackViewModel::configChanged(const QString &key)
{
    if (key == QLatin1String("editor")) {
        KyrConfig *config = KyrConfig::instance();
        // Without an editor configuration the family set earlier stays. The size comes from the
        // application font, one point larger, and not from the editor settings.
        if (config && config->editorConfig())
            m_sourceFont.setFamily(config->editorConfig()->fontFamily());
        m_sourceFont.setPointSize(QApplication::font().pointSize() + 1);
    }
    // Runs for any key, not just "editor", so a caller can use this slot with another key to have
    // the rows sorted again without touching the font.
    resort();
}
