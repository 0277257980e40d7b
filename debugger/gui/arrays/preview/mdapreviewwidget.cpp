/*
 * Shows an array expression as two captioned pictures, one of how the processes are arranged and
 * one of how their blocks of data fit together. setArrayExpression sorts the distributed and the
 * local dimensions onto the axes X, Y and Z, each kind in its own AxisMapping with its own error
 * text. Each picture method then shows either that error with no scene, or a scene given extents,
 * starts and labels. The widget owns the six scenes and reuses them; the views receive plain
 * pointers. A change of process count runs the same path again with the stored expression.
 */
#include "debugger/gui/arrays/preview/mdapreviewwidget.h"

#include "debugger/gui/arrays/preview/scene2d2d.h"
#include "debugger/gui/arrays/preview/scene2d3d.h"
#include "debugger/gui/arrays/preview/scene3d2d.h"
#include "debugger/gui/arrays/preview/scene3d3d.h"
#include "debugger/gui/arrays/preview/sceneprocesscube.h"
#include "debugger/gui/arrays/preview/sceneprocessgrid.h"
#include "debugger/gui/arrays/preview/scenewidget.h"
#include "debugger/gui/nomenclature/nomenclature.h"

#include "ui_mdapreviewwidget.h"

#include <QHBoxLayout>
#include <QRegExp>

#include <array>
#include <limits>

namespace {

// The values index the AxisMapping arrays and the lists of error texts, so those lists must keep
// the order X, Y, Z.
enum PreviewAxis { PreviewX = 0, PreviewY = 1, PreviewZ = 2 };

// The preview axis of a dimension: display code 1 (columns) is X, 0 (rows)
// Y and 2 Z; -1 for any other code.
int previewAxisOf(const ArrayExpression &expression, int dimension)
{
    if (expression.isOnXAxis(dimension))
        return PreviewX;
    if (expression.isOnYAxis(dimension))
        return PreviewY;
    if (expression.isOnZAxis(dimension))
        return PreviewZ;
    return -1;
}

// Fills %0..%9 in one pass, so a value holding "%1" stays as it is.
QString fillPreviewText(const QString &format, const QStringList &values)
{
    QString result;
    result.reserve(format.size());
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size() && format.at(i + 1).isDigit()) {
            const int n = format.at(i + 1).digitValue();
            // One digit is read, so "%10" means value 1 followed by "0". A placeholder without a
            // value stays in the text unchanged.
            if (n < values.size()) {
                result += values.at(n);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// The operators of expressions the preview cannot picture: + / ^ % = |, a
// minus that is not part of "->", and a "*" after an operand (a leading
// "*" dereferences and is allowed).
const QRegExp &complexPreviewExpression()
{
    // "a-b" and "a[$i] * 2" match, while "p->x" and "*p" do not. The static keeps one pattern for
    // all calls.
    static const QRegExp pattern(QStringLiteral("[\\+/\\^%=|]|\\-[^>]|[\\w\\])]\\s*\\*"), Qt::CaseSensitive);
    return pattern;
}

qint64 previewProduct(qint64 a, qint64 b, qint64 c)
{
    qint64 ab = 0;
    qint64 abc = 0;
    // An overflow yields the largest qint64 instead of a wrapped number, so the comparison with
    // the process count still sees a product that is too large.
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc))
        return std::numeric_limits<qint64>::max();
    return abc;
}

QString previewProcessesWord(bool plural)
{
    return Nomenclature::processesTerm(false, plural, false, true);
}

} // namespace

// Per axis X, Y, Z: the size, start and caption of the dimension of one kind
// mapped to it.
struct MDAPreviewWidget::AxisMapping
{
    // An axis without a dimension counts as one element starting at 0, which leaves the products
    // of sizes unchanged. seen tells it apart from a real dimension of extent 1.
    std::array<qint64, 3> size{{1, 1, 1}};
    std::array<qint64, 3> start{{0, 0, 0}};
    std::array<QString, 3> caption{{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}};
    std::array<bool, 3> seen{{false, false, false}};

    // Maps dimensions [from, to) and returns the last error, if any.
    QString map(const ArrayExpression &expression, int from, int to, const std::array<QString, 3> &multipleTexts,
                const std::array<QString, 3> &sizeTexts)
    {
        QString error;
        // Limits the range to dimensions that exist. An empty range returns no error, so the
        // caller checks the dimension counts itself.
        const int first = qMax(from, 0);
        const int end = qMin(to, expression.dimensionCount());
        for (int i = first; i < end; ++i) {
            const int axis = previewAxisOf(expression, i);
            if (axis < 0)
                continue;
            // Two dimensions of the same kind cannot share an axis. The loop goes on, so the later
            // dimension's values replace the earlier ones and a later error replaces this text.
            if (seen[std::size_t(axis)])
                error = multipleTexts[std::size_t(axis)];
            seen[std::size_t(axis)] = true;
            const qint64 extent = expression.extent(i);
            size[std::size_t(axis)] = extent;
            start[std::size_t(axis)] = expression.zMin(i);
            caption[std::size_t(axis)] = QLatin1Char('$') + expression.replacees().value(i);
            // Checked after the values are stored, so a bad extent is in size as well; callers
            // have to look at the returned text before they rely on the sizes.
            if (extent < 1)
                error = fillPreviewText(sizeTexts[std::size_t(axis)], {QString::number(extent)});
        }
        return error;
    }
};

MDAPreviewWidget::MDAPreviewWidget(QWidget *parent)
    : QWidget(parent)
    , m_sceneProcessCube(std::make_unique<MDAPreview::SceneProcessCube>())
    , m_sceneProcessGrid(std::make_unique<MDAPreview::SceneProcessGrid>())
    , m_scene3D2D(std::make_unique<MDAPreview::Scene3D2D>())
    , m_scene3D3D(std::make_unique<MDAPreview::Scene3D3D>())
    , m_scene2D2D(std::make_unique<MDAPreview::Scene2D2D>())
    , m_scene2D3D(std::make_unique<MDAPreview::Scene2D3D>())
    , m_ui(std::make_unique<Ui::MDAPreviewWidget>())
{
    // Creates the frames and labels that the rest of the constructor uses, so it has to run first.
    m_ui->setupUi(this);
    for (QFrame *frame : {m_ui->arrayPreviewFrame, m_ui->processPreviewFrame}) {
        auto *layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        // Equal minimum and maximum fix the height at 220 pixels; only the width can grow.
        frame->setMinimumHeight(220);
        frame->setMaximumHeight(220);
        frame->setMinimumWidth(200);
    }
    m_ui->descriptionLabel->clear();

    // The views are children of the frames, so Qt's object tree deletes them.
    m_arrayView = new MDAPreview::SceneWidget(m_ui->arrayPreviewFrame);
    m_processView = new MDAPreview::SceneWidget(m_ui->processPreviewFrame);
    // Each view's drag signal drives the other's rotation, so dragging either picture turns both
    // and they stay comparable.
    connect(m_arrayView, &MDAPreview::SceneWidget::rotationDragChanged, m_processView,
            &MDAPreview::SceneWidget::setRotation);
    connect(m_processView, &MDAPreview::SceneWidget::rotationDragChanged, m_arrayView,
            &MDAPreview::SceneWidget::setRotation);
    m_arrayView->setDragRotateEnabled(false);
    m_processView->setDragRotateEnabled(false);
    m_ui->arrayPreviewFrame->layout()->addWidget(m_arrayView);
    m_ui->processPreviewFrame->layout()->addWidget(m_processView);

    // Shared by the three scenes used when a distributed dimension is on Z, so the process picture
    // and the array picture start at the same angle.
    const QVector3D turned(15.7f, -50.7f, 1.0f);
    m_sceneProcessCube->setPosition(-1, 0, 0);
    m_sceneProcessCube->setScale(1.4f);
    m_sceneProcessCube->setRotation(turned);
    m_sceneProcessGrid->setPosition(-1, 0, 0);
    m_sceneProcessGrid->setScale(1.6f);
    m_scene2D2D->setScale(0.65f);
    m_scene2D3D->setScale(0.65f);
    m_scene3D2D->setScale(1.2f);
    m_scene3D2D->setRotation(turned);
    m_scene3D3D->setScale(1.2f);
    m_scene3D3D->setRotation(turned);

    // Comes last because it takes the normal update path, which needs the views, the labels and
    // the scenes in place.
    setArrayExpression(ArrayExpression(QString()));
}

MDAPreviewWidget::~MDAPreviewWidget() = default;

void MDAPreviewWidget::setProcessCount(int numProcesses)
{
    m_processCount = numProcesses;
    // Passes a copy, because setArrayExpression assigns its argument to m_previewExpression. The
    // captions and the note about gaps depend on the count, so everything is rebuilt.
    setArrayExpression(ArrayExpression(m_previewExpression));
}

void MDAPreviewWidget::setRotation(const QVector3D &newRotation)
{
    // Both views are set directly, as the link between them is made through the drag signal.
    m_arrayView->setRotation(newRotation);
    m_processView->setRotation(newRotation);
}

void MDAPreviewWidget::setDragRotateEnabled(bool enabled)
{
    m_dragRotateEnabled = enabled;
    m_arrayView->setDragRotateEnabled(enabled);
    m_processView->setDragRotateEnabled(enabled);
}

void MDAPreviewWidget::showNoPreview()
{
    m_ui->arrayPreviewLabel->setText(tr("Unable to display preview for current expression"));
    m_ui->processPreviewLabel->clear();
    // Detaches the scenes but does not destroy them; a later expression can show them again.
    m_arrayView->setScene(nullptr);
    m_processView->setScene(nullptr);
}

void MDAPreviewWidget::setArrayExpression(const ArrayExpression &expression)
{
    // Stored before any check, since the picture methods and setProcessCount read the member, not
    // the argument.
    m_previewExpression = expression;
    const ArrayExpression &e = m_previewExpression;
    // Without a local dimension there is no block to draw, so neither picture is attempted, even
    // if there are distributed dimensions.
    if (!e.isValid() || e.localDimensionCount() == 0) {
        showNoPreview();
        return;
    }

    // Kept apart from the array mapping, so a distributed and a local dimension may both lie on
    // the same axis.
    AxisMapping distributed;
    QString processError = distributed.map(
        e, e.firstDistributedDimension(), e.distributedDimensionEnd(),
        {tr("Unable to preview as multiple distributed dimensions are mapped to the X-axis"),
         tr("Unable to preview as multiple distributed dimensions are mapped to the Y-axis"),
         tr("Unable to preview as multiple distributed dimensions are mapped to the Z-axis")},
        {tr("Unable to preview as the distributed dimension mapped to the X-axis has an invalid size (%0)"),
         tr("Unable to preview as the distributed dimension mapped to the Y-axis has an invalid size (%0)"),
         tr("Unable to preview as the distributed dimension mapped to the Z-axis has an invalid size (%0)")});
    // Tested after map, which reports nothing for an empty range; this text replaces any other.
    if (e.distributedDimensionCount() < 1)
        processError = tr("No distributed dimensions");

    AxisMapping array;
    QString arrayError =
        array.map(e, e.firstLocalDimension(), e.localDimensionEnd(),
                  {tr("Unable to preview as multiple array dimensions are mapped to the X-axis"),
                   tr("Unable to preview as multiple array dimensions are mapped to the Y-axis"),
                   tr("Unable to preview as multiple array dimensions are mapped to the Z-axis")},
                  {tr("Unable to preview as the array dimension mapped to the X-axis has an invalid size (%0)"),
                   tr("Unable to preview as the array dimension mapped to the Y-axis has an invalid size (%0)"),
                   tr("Unable to preview as the array dimension mapped to the Z-axis has an invalid size (%0)")});
    if (e.localDimensionCount() < 1)
        arrayError = tr("Unable to preview array expressions without replacees (i.e. <tt>$i</tt>)");
    // Tested last, so this message wins over an axis or size error. It affects the array picture
    // only, and the process picture can still appear.
    if (complexPreviewExpression().indexIn(e.expression()) >= 0)
        arrayError = tr("Unable to preview complex array expressions (those including operators i.e. + - * / ^ % = |)");

    // The two errors are independent: one picture can be drawn while the other shows its message.
    showProcessPicture(distributed, array, processError);
    showArrayPicture(distributed, array, arrayError);

    m_ui->descriptionLabel->setText(
        fillPreviewText(tr("How data from multiple %0 is laid out in the visualization - each cell represents the "
                           "%1 of data from its labelled rank."),
                        {Nomenclature::ranksTerm(false, true, false, true),
                         array.seen[PreviewZ] ? tr("cuboid") : tr("rectangle")}));
}

void MDAPreviewWidget::showProcessPicture(const AxisMapping &distributed, const AxisMapping &array,
                                          const QString &error)
{
    if (!error.isEmpty()) {
        m_ui->processPreviewLabel->setText(error);
        m_processView->setScene(nullptr);
        return;
    }
    const ArrayExpression &e = m_previewExpression;
    QString arrangement;
    // One distributed dimension is described in words, and several by their shape. Zero does not
    // get here, because setArrayExpression turns it into an error.
    if (e.distributedDimensionCount() == 1)
        arrangement = tr("in a line");
    else if (e.distributedDimensionCount() > 1)
        arrangement = e.distributedShape();
    // A single process has no arrangement to describe, so the phrase is dropped and %2 becomes
    // empty. The sentence built below ends in a space so that the note about gaps can follow.
    const QString arranged =
        m_processCount > 1 ? fillPreviewText(tr(" arranged <tt>%0</tt>"), {arrangement}) : QString();
    QString text = fillPreviewText(tr("<tt>%0</tt> %1%2. "), {QString::number(m_processCount),
                                                               previewProcessesWord(m_processCount > 1), arranged});
    const auto &n = distributed.size;
    // Ten processes on a 4 x 3 layout leave 2 of its 12 places empty, so the note is added; twelve
    // processes fill it and it is not.
    if (previewProduct(n[PreviewX], n[PreviewY], n[PreviewZ]) > m_processCount)
        text += tr("There will be gaps.");
    m_ui->processPreviewLabel->setText(text);

    // The choice rests on seen, not on the size, so a Z dimension of extent 1 still gets the cube.
    MDAPreview::Scene *scene = distributed.seen[PreviewZ]
        ? static_cast<MDAPreview::Scene *>(m_sceneProcessCube.get())
        : static_cast<MDAPreview::Scene *>(m_sceneProcessGrid.get());
    const auto caption = [&](int axis) {
        const auto i = std::size_t(axis);
        // The word is plural only for a size above 1. An unmapped axis has size 1 and caption "1",
        // so it reads "1" and the singular word.
        return distributed.caption[i] + QLatin1Char(' ') + previewProcessesWord(n[i] > 1);
    };
    setSceneValues(scene, distributed, array);
    // The three distributed captions come first and the three array captions after them, the same
    // order that setExtents and setStarts take.
    scene->setLabels(caption(PreviewX), caption(PreviewY), caption(PreviewZ), array.caption[PreviewX],
                     array.caption[PreviewY], array.caption[PreviewZ]);
    m_processView->setScene(scene);
}

void MDAPreviewWidget::showArrayPicture(const AxisMapping &distributed, const AxisMapping &array,
                                        const QString &error)
{
    if (!error.isEmpty()) {
        m_ui->arrayPreviewLabel->setText(error);
        m_arrayView->setScene(nullptr);
        return;
    }
    const ArrayExpression &e = m_previewExpression;
    const auto &a = array.size;
    // Cells count from 0, so a block of 4 x 3 x 1 ends at cell 11. Mapped extents below 1 have
    // already led to an error, so the result is not negative.
    const qint64 lastCell = previewProduct(a[PreviewX], a[PreviewY], a[PreviewZ]) - 1;
    m_ui->arrayPreviewLabel->setText(
        fillPreviewText(tr("Each %0 is a block of <tt>%1</tt> values from <tt>%2</tt> to <tt>%3</tt>."),
                        {previewProcessesWord(false), e.localShape(), e.blockExpressionForCell(0),
                         e.blockExpressionForCell(lastCell)}));

    MDAPreview::Scene *scene = nullptr;
    // The first number in a scene's name follows the distributed dimensions and the second the
    // array's. Processes on X and Y with an array dimension on Z therefore use m_scene2D3D.
    if (distributed.seen[PreviewZ])
        scene = array.seen[PreviewZ] ? static_cast<MDAPreview::Scene *>(m_scene3D3D.get()) : m_scene3D2D.get();
    else
        scene = array.seen[PreviewZ] ? static_cast<MDAPreview::Scene *>(m_scene2D3D.get()) : m_scene2D2D.get();
    setSceneValues(scene, distributed, array);
    // Here the distributed captions stay bare, without the word for processes that
    // showProcessPicture adds.
    scene->setLabels(distributed.caption[PreviewX], distributed.caption[PreviewY], distributed.caption[PreviewZ],
                     array.caption[PreviewX], array.caption[PreviewY], array.caption[PreviewZ]);
    m_arrayView->setScene(scene);
}

void MDAPreviewWidget::setSceneValues(MDAPreview::Scene *scene, const AxisMapping &distributed,
                                      const AxisMapping &array)
{
    const auto &n = distributed.size;
    const auto &a = array.size;
    // Both pictures go through this method, so they show the same sizes and starts for one
    // expression. It runs before setScene, which hands over a scene that is already filled in.
    scene->setExtents(n[PreviewX], n[PreviewY], n[PreviewZ], a[PreviewX], a[PreviewY], a[PreviewZ]);
    const auto &s = distributed.start;
    const auto &t = array.start;
    scene->setStarts(s[PreviewX], s[PreviewY], s[PreviewZ], t[PreviewX], t[PreviewY], t[PreviewZ]);
}
