/*
 * Fills a dock with up to three sections for the chosen lines: how their CPU time splits into
 * executing and calling, which kinds of instructions the executing part ran, and why GPU warps
 * stalled there. Each setter stores its input and calls updateModel(), which recomputes everything
 * from the current selection, so the setters may come in any order. The CPU and GPU parts fill
 * their own models and report whether they had something to show; from that follow the window
 * title, the regions note and whether the dock opens. Every model reset also realigns the columns
 * of all three sections.
 */
#include "profiler/gui/source/lineinformationwidget.h"

#include "common/position.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "editor/colorscheme.h"
#include "profiler/data/compactscalarmetric.h"
#include "profiler/data/metric.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "profiler/gui/source/instructionsperlinedatamodel.h"
#include "profiler/gui/source/instructionsperlinewidget.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

namespace {

QString fixed1(double value)
{
    return QString::number(value, 'f', 1);
}

// A metric's widget colour: a text style of the code viewer's scheme by
// name, else a colour name or "#rrggbb".
QColor metricColour(const Metric &metric)
{
    // The text is tried as a style name first. C_TEXT counts as no match, and a style the scheme
    // does not contain, or a missing configuration, also leads to reading the text as a colour.
    const QString text = metric.widgetColour();
    const Scrivel::TextStyle style = Scrivel::Constants::styleFromName(text.toLatin1().constData());
    const EditorConfig *editor = KyrConfig::instance() ? KyrConfig::instance()->editorConfig() : nullptr;
    if (style != Scrivel::C_TEXT && editor && editor->colourScheme().contains(style))
        return editor->colourScheme().formatFor(style).foreground();
    return QColor(text);
}

// The line metrics of the frames on the lines, each frame every time it is
// reached; below a frame whose category claims its callees' time nothing
// more is collected.
CompactScalarMetricMap collectLineMetrics(const MultiSamplePSVModelItem *root, const PathString &file, int first,
                                          int last, int scope)
{
    CompactScalarMetricMap result;
    // An explicit stack takes the place of recursion, so a very deep call tree cannot exhaust the
    // thread's stack.
    std::vector<const PSVModelItem *> pending{root};
    while (!pending.empty()) {
        const auto *node = static_cast<const MultiSamplePSVModelItem *>(pending.back());
        pending.pop_back();
        const CategoryRef category = node->category();
        // Children are queued before the node itself is tested, because a frame outside the lines
        // can still have callees on them. Pushing them last to first makes the first child come
        // off the stack first.
        if (!category || !category->includesCallees())
            for (int i = node->childCount() - 1; i >= 0; --i)
                pending.push_back(node->child(i));
        const Position &position = node->position();
        if (!FileProfileModel::countsForItsLine(node->specialKind()) || position.line < first
            || position.line > last || !sameSourceFile(position.file, file))
            continue;
        // Scopes 0 and 1 read the same metrics and scope 2 the other set; with a different scope
        // the result stays empty.
        if (scope == 0 || scope == 1)
            mergeCompactScalarMetrics(result, node->compactMetrics());
        else if (scope == 2)
            mergeCompactScalarMetrics(result, node->otherCompactMetrics());
    }
    return result;
}

} // namespace

// The order matters: updateCpuPart() pairs these ids by position with its list of translated row
// names, so a change here needs the same change there. The list is built once and the returned
// reference stays valid.
const QStringList &LineInformationWidget::instructionMetricIds()
{
    static const QStringList ids{QStringLiteral("instr_scalar_fp"), QStringLiteral("instr_vector_fp"),
                                 QStringLiteral("instr_scalar_int"), QStringLiteral("instr_vector_int"),
                                 QStringLiteral("instr_mem"),       QStringLiteral("instr_branch"),
                                 QStringLiteral("instr_other")};
    return ids;
}

LineInformationWidget::LineInformationWidget(QWidget *parent) : FeatureDockWidget(parent)
{
    setObjectName(QStringLiteral("LineInformationWidget"));
    setWindowTitle(tr("Time spent on selected lines"));
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    setMinimumWidth(250);

    auto *scroll = new QScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    auto *layout = new QVBoxLayout(inner);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    m_regionsNote = new QLabel(
        tr("NB: Figures here are <i>not</i> restricted to the regions enabled under the Regions tab<br/><br/>"), inner);
    m_regionsNote->setWordWrap(true);
    m_regionsNote->setVisible(false);
    layout->addWidget(m_regionsNote);
    // Makes a model and its section and stores both through the reference parameters. The
    // connected slot touches all three sections, so no model may be reset until the last of them
    // exists; nothing here does so.
    auto section = [&](InstructionsPerLineDataModel *&model, InstructionsPerLineWidget *&widget) {
        model = new InstructionsPerLineDataModel(this);
        widget = new InstructionsPerLineWidget(model, inner);
        layout->addWidget(widget);
        connect(model, &QAbstractItemModel::modelReset, this, &LineInformationWidget::syncColumnWidths);
    };
    section(m_breakdownModel, m_breakdownSection);
    section(m_instructionModel, m_instructionSection);
    section(m_stallModel, m_stallSection);
    layout->addStretch(1);
    scroll->setWidget(inner);
    setWidget(scroll);
    // The dock stays disabled until updateModel() first has figures to show.
    setEnabled(false);
}

LineInformationWidget::~LineInformationWidget() = default;

bool LineInformationWidget::isRegionsNotIncludedMessageVisible() const
{
    // Asks whether the note itself was hidden. isVisible() would also be false whenever the dock
    // around it is not on screen.
    return !m_regionsNote->isHidden();
}

void LineInformationWidget::setLines(const QString &fileName, int startLine, int endLine)
{
    m_fileName = fileName;
    m_startLine = startLine;
    m_endLine = endLine;
    m_rowWithoutSourceLine = false;
    updateModel();
}

void LineInformationWidget::showRowWithoutSourceLine()
{
    m_fileName.clear();
    m_startLine = 0;
    m_endLine = 0;
    m_rowWithoutSourceLine = true;
    updateModel();
}

void LineInformationWidget::setProfile(ProfilerDataSelection *data)
{
    m_selection = data;
    updateModel();
}

void LineInformationWidget::setRegionsNotIncludedMessageVisible(bool visible)
{
    // Only the wish is kept here; updateModel() shows the note when there are also figures it can
    // refer to.
    m_regionsNoteRequested = visible;
    updateModel();
}

void LineInformationWidget::setLinesWindowTitle()
{
    // No line chosen (or a row without one): the dock's own title, not
    // "line 0".
    if (m_startLine <= 0) {
        setWindowTitle(tr("Time spent on selected lines"));
        return;
    }
    setWindowTitle(oneLine() ? tr("Time spent on line %1").arg(m_startLine)
                             : tr("Time spent on lines %1-%2").arg(m_startLine).arg(m_endLine));
}

void LineInformationWidget::updateModel()
{
    // Without a profile all three sections are emptied. setRows() also clears the reason, so no
    // explanation is left standing under an empty table.
    if (!m_selection || !m_selection->profilerData()) {
        for (InstructionsPerLineDataModel *model : {m_breakdownModel, m_instructionModel, m_stallModel}) {
            model->setTitle(QString());
            model->setRows({});
        }
        setLinesWindowTitle();
        return;
    }
    // Both parts run before either result is tested, since each also refreshes its own sections;
    // joining the calls with || would leave old stall rows standing whenever CPU time was found.
    const bool cpuShown = updateCpuPart();
    const bool gpuShown = updateGpuPart();
    m_regionsNote->setVisible(m_regionsNoteRequested && (cpuShown || gpuShown));
    if (cpuShown) {
        setLinesWindowTitle();
    } else if (gpuShown) {
        // Stall reasons name the window only when the lines have no CPU time; with both, the CPU
        // title wins.
        setWindowTitle(oneLine() ? tr("Warp stall reasons on line %1").arg(m_startLine)
                                 : tr("Warp stall reasons on lines %1-%2").arg(m_startLine).arg(m_endLine));
    } else {
        m_breakdownModel->setNoDataReason(m_startLine == 0 ? (m_rowWithoutSourceLine
                                                                  ? InstructionsPerLineDataModel::NoSourceLine
                                                                  : InstructionsPerLineDataModel::NoReason)
                                          : oneLine()      ? InstructionsPerLineDataModel::NoTimeOnLine
                                                           : InstructionsPerLineDataModel::NoTimeOnLines);
        setLinesWindowTitle();
        return;
    }
    show();
    setEnabled(true);
}

bool LineInformationWidget::updateCpuPart()
{
    ProfilerDataSelection *selection = m_selection.data();
    ProfilerData *profile = selection->profilerData();
    const int scope = int(selection->dataScope());
    double exec = 0;
    double call = 0;
    double total = 0;
    if (FileProfileModel *model = selection->fileProfileModel(m_fileName)) {
        // A sample whose call path passes several of the lines counts once.
        const FileProfileModel::LinesTime time = model->cpuTime(m_startLine, m_endLine);
        exec = time.executing;
        call = time.calling;
        // At least 1, so that the share in the title never divides by zero. Without a file model
        // the total stays 0, but then both times are 0 too and the division is not reached.
        total = selection->psvRootItem() ? double(qMax<qint64>(1, selection->psvRootItem()->expectedSamples(scope))) : 1;
    }
    const bool flag = exec > 0 || call > 0;
    // The title gives the lines' share of the expected samples, the rows split that share. With 30
    // samples executing, 10 calling and 200 expected, the title says 20.0% and the rows 75 and 25.
    if (exec != 0 || call != 0) {
        const QString title = oneLine() ? tr("Breakdown of the %1% time spent on this line:")
                                        : tr("Breakdown of the %1% time spent on these lines:");
        m_breakdownModel->setTitle(title.arg(fixed1((exec + call) * 100 / total)));
        InstructionsPerLineRow executing;
        executing.name = tr("Executing instructions");
        executing.colour = QColor(QStringLiteral("#808080"));
        executing.percent = exec / (exec + call) * 100;
        InstructionsPerLineRow calling;
        calling.name = tr("Calling functions");
        calling.colour = executing.colour;
        calling.percent = call / (exec + call) * 100;
        m_breakdownModel->setRows({executing, calling});
    } else {
        m_breakdownModel->setTitle(QString());
        m_breakdownModel->setRows({});
    }

    bool mixShown = false;
    // Lines without CPU time lose the whole instruction section. Lines that only call keep it, but
    // with no title and no rows, as there is no executing time to divide.
    m_instructionSection->setVisible(flag);
    if (flag && exec != 0) {
        m_instructionModel->setTitle(tr("Time in instructions executed:"));
        const MetricDefinitions definitions = profile->metricDefinitions();
        // One undefined id is enough to give up the table. This is also what lets the loop below
        // use the result of findMetric() without testing it for null.
        bool defined = true;
        for (const QString &id : instructionMetricIds())
            defined = defined && definitions.findMetric(id);
        // Missing node metrics are reported first, so the platform is named as the reason only for
        // a profile that does have them.
        if (!profile->hasNodeMetrics()) {
            m_instructionModel->setNoDataReason(InstructionsPerLineDataModel::NoLineMetrics);
        } else if (!defined) {
            m_instructionModel->setNoDataReason(InstructionsPerLineDataModel::InstructionMetricsUnsupported);
        } else {
            const QStringList names{tr("Scalar floating-point"), tr("Vector floating point"), tr("Scalar integer"),
                                    tr("Vector integer"),        tr("Memory access"),         tr("Branch"),
                                    tr("Other instructions")};
            // The lines' metrics, gathered by a walk over the whole tree,
            // only where they are shown.
            CompactScalarMetricMap metrics;
            if (const MultiSamplePSVModelRootItem *root = selection->psvRootItem())
                metrics = collectLineMetrics(root, PathString(m_fileName), m_startLine, m_endLine, scope);
            // Turns a metric's value into a percentage of the executing time alone, not of all
            // time on the lines: with 40 executing samples the factor is 2.5, and a value of 10
            // becomes 25 percent.
            const double factor = 100 / exec;
            QList<InstructionsPerLineRow> rows;
            for (int i = 0; i < instructionMetricIds().size(); ++i) {
                const QString &id = instructionMetricIds().at(i);
                const Metric *metric = definitions.findMetric(id);
                InstructionsPerLineRow row;
                row.name = names.value(i, metric->displayName());
                row.colour = metricColour(*metric);
                // A kind of instruction without a value keeps its row at 0, so the table has the
                // same rows for every choice of lines.
                row.percent = metrics.contains(id) ? metrics.value(id).value().toDouble() * factor : 0;
                const QString implicitId = QStringLiteral("instr_implicit_mem");
                // The memory row's percentage includes the implicit accesses, and the footnote
                // takes it apart: with 30 percent in the row and 8 implicit, it names 22.0% and
                // 8.0%. Without an implicit value there is no footnote.
                if (id == QLatin1String("instr_mem") && metrics.contains(implicitId)) {
                    const double implicit = metrics.value(implicitId).value().toDouble() * factor;
                    row.footnote = tr("%1% memory access instructions, %2% implicit memory accesses in other "
                                      "instructions, also counted in their categories")
                                       .arg(fixed1(row.percent - implicit), fixed1(implicit));
                }
                rows.append(row);
            }
            m_instructionModel->setRows(rows);
            mixShown = true;
        }
    } else {
        m_instructionModel->setTitle(QString());
        m_instructionModel->setRows({});
    }
    return flag || mixShown;
}

bool LineInformationWidget::updateGpuPart()
{
    QMap<int, double> weights;
    quint64 hits = 0;
    const MultiSampleGpuPSVModelRootItem *root = m_selection->gpuPsvRootItem();
    if (root) {
        const PathString file(m_fileName);
        std::vector<const PSVModelItem *> pending{root};
        while (!pending.empty()) {
            const auto *node = static_cast<const GpuProfilePSVModelItem *>(pending.back());
            pending.pop_back();
            const Position &position = node->position();
            // A node on the lines is taken with its own counts and the walk does not go below it,
            // so a further frame on the same lines deeper in that call path adds nothing a second
            // time. Only nodes elsewhere pass the walk on to their children.
            if (position.line >= m_startLine && position.line <= m_endLine && sameSourceFile(position.file, file)) {
                const StallReasonCounts counts = node->stallReasonCounts();
                const QMap<int, double> &own = counts.weights();
                for (auto it = own.cbegin(); it != own.cend(); ++it)
                    weights[it.key()] += it.value();
                hits += node->processHits();
                continue;
            }
            for (int i = node->childCount() - 1; i >= 0; --i)
                pending.push_back(node->child(i));
        }
    }
    // Hits decide whether the lines have GPU time at all, not the weights, because samples can
    // exist without stall reasons.
    if (hits == 0) {
        m_stallModel->setTitle(QString());
        m_stallModel->setRows({});
        return false;
    }
    double sum = 0;
    for (double weight : qAsConst(weights))
        sum += weight;
    // Kernels sampled without their program counters: their samples carry
    // no stall reasons, and a table of zeros would say they never stalled.
    if (sum <= 0 && !m_selection->profilerData()->gpuPcSampling()) {
        m_stallModel->setTitle(QString());
        m_stallModel->setNoDataReason(InstructionsPerLineDataModel::NoStallReasons);
        return true;
    }
    // The root cannot be null here, since hits are only counted while walking it. The lower bound
    // of 1 keeps the division below defined.
    const double threads = qMax(1.0, root->expectedSamples());
    const QString title = oneLine() ? tr("Warp stalls on this line (%1% of the time):")
                                    : tr("Warp stalls on these lines (%1% of the time):");
    // The title measures the stalls against the expected samples, the rows against each other:
    // weights of 6 and 2 with 40 expected give 20.0% in the title and rows of 75 and 25.
    m_stallModel->setTitle(title.arg(fixed1(sum * 100 / threads)));
    const GpuStallReasonCategoryPhylum *phylum = GpuStallReasonCategoryPhylum::instance();
    const TimeGlyphDataCategoryInfo *info = GpuTimeGlyphDataCategoryInfo::instance();
    QList<InstructionsPerLineRow> rows;
    // The display table sets the order of the rows, and its null entries are skipped. A reason
    // without samples still gets a row, at 0.
    for (CategoryRef category : phylum->displayTable()) {
        if (!category)
            continue;
        InstructionsPerLineRow row;
        row.name = category->name();
        row.colour = info->colour(category);
        row.percent = sum > 0 ? weights.value(phylum->reasonForCategory(category)) * 100 / sum : 0;
        row.toolTip = category->toolTip();
        rows.append(row);
    }
    m_stallModel->setRows(rows);
    return true;
}

// Gives the three tables common widths, each column as wide as its widest contents in any section.
// Hints of 120 and 50 beside 140 and 45 become 145 and 50, with the 5 pixels of extra room after
// the names.
void LineInformationWidget::syncColumnWidths()
{
    QList<int> widths = m_breakdownSection->columnWidths();
    for (InstructionsPerLineWidget *section : {m_instructionSection, m_stallSection}) {
        const QList<int> other = section->columnWidths();
        for (int i = 0; i < other.size(); ++i) {
            if (i < widths.size())
                widths[i] = qMax(widths[i], other[i]);
            else
                widths.append(other[i]);
        }
    }
    // The extra room is added to fresh size hints, not to the widths now in use, so repeated calls
    // do not widen the column step by step. Setting widths resets no model and therefore does not
    // lead back here.
    if (!widths.isEmpty())
        widths[0] += 5;
    for (InstructionsPerLineWidget *section : {m_breakdownSection, m_instructionSection, m_stallSection})
        section->setColumnWidths(widths);
}
