// The GPU scenes: the attach dialog after a scan of the local host with a
// frame drawn round its GPU column, the GPU devices dock for a CUDA and for
// a ROCm device, the GPU thread selector, and the parallel stack view of a
// GPU kernel with a drawn tool tip. Devices, threads and stacks are canned;
// nothing needs a GPU or a backend.

#include "debugger/gui/kyrscreenshots.h"

#include "config/kyrconfig.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/gpu/gpudeviceactor.h"
#include "debugger/gui/gpu/gpudeviceview.h"
#include "debugger/gui/gpu/gputhreaddockwindow.h"
#include "debugger/gui/gpu/gputhreadwidget.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/screenshots/screenshotdockgrab.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/gui/screenshots/screenshotimages.h"
#include "debugger/gui/screenshots/screenshotwait.h"
#include "gui/customspinbox.h"
#include "gui/featuredockwidget.h"
#include "protocol/replies/gpudeviceresponse.h"
#include "protocol/replies/kyrpsvmodelitem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace {

const char gpuSceneKernelFile[] = "/tmp/test/matrixMul.cpp";
const char gpuSceneHostName[] = "comp000";

// Saves a picture grabbed without the driver's grab (full size, no title
// bar), with the driver's log line; a picture that cannot be written is
// reported by its file name.
void saveGpuSceneShot(const Screenshots &driver, const QPixmap &shot, const QString &fileName)
{
    if (driver.isVerbose())
        qDebug("  %s", qPrintable(fileName));
    if (!shot.save(fileName))
        qWarning("%s could not be saved", qPrintable(fileName));
}

// A dock shown and raised for a scene, with its body's size limits; its
// visibility and the limits come back at the end.
class GpuSceneDockShown
{
    Q_DISABLE_COPY(GpuSceneDockShown)

public:
    explicit GpuSceneDockShown(QDockWidget *dock)
        : m_dock(dock), m_bodyLimits(dock ? dock->widget() : nullptr)
    {
        if (!dock)
            return;
        m_wasHidden = dock->isHidden();
        dock->show();
        dock->raise();
    }
    ~GpuSceneDockShown()
    {
        if (m_dock)
            m_dock->setHidden(m_wasHidden);
    }

private:
    QPointer<QDockWidget> m_dock;
    bool m_wasHidden = true;
    ScreenshotDockGrab::SizeLimitsKept m_bodyLimits;
};

// The selector's boxes, labels and button as they were; written back at
// the end, after the selector is cleared.
class GpuSceneSelectorKept
{
    Q_DISABLE_COPY(GpuSceneSelectorKept)

public:
    explicit GpuSceneSelectorKept(GpuThreadWidget *selector) : m_selector(selector)
    {
        if (!selector)
            return;
        for (QWidget *child : selector->findChildren<QWidget *>())
            m_enabled.emplace_back(child, child->isEnabled());
        for (CustomSpinBox *box : selector->findChildren<CustomSpinBox *>())
            m_ranges.push_back({box, box->minimum(), box->maximum()});
    }
    ~GpuSceneSelectorKept()
    {
        if (!m_selector)
            return;
        for (const SpinnerRange &range : m_ranges) {
            if (range.box)
                range.box->setRange(range.minimum, range.maximum);
        }
        m_selector->clear();
        for (const auto &entry : m_enabled) {
            if (entry.first)
                entry.first->setEnabled(entry.second);
        }
    }

private:
    struct SpinnerRange
    {
        QPointer<CustomSpinBox> box;
        int minimum = 0;
        int maximum = 0;
    };

    QPointer<GpuThreadWidget> m_selector;
    std::vector<std::pair<QPointer<QWidget>, bool>> m_enabled;
    std::vector<SpinnerRange> m_ranges;
};

void showGpuSceneDevice(KyrMainGUI *gui, const GpuDeviceResponse::Attributes &device, int maximumHeight,
                        int minimumWidth, const QString &fileName, Screenshots &driver)
{
    FeatureDockWidget *dock = gui ? gui->gpuDeviceDock() : nullptr;
    GpuDeviceView *view = gui ? gui->gpuDeviceView() : nullptr;
    if (!dock || !view)
        return;
    const bool viewWasEmpty = view->tree()->topLevelItemCount() == 0;
    const KyrScreenshots::WidgetEnabler dockEnabled(dock, true);
    const KyrScreenshots::WidgetEnabler viewEnabled(view, true);
    const GpuSceneDockShown shown(dock);
    const auto reply = std::make_unique<GpuDeviceResponse>();
    reply->addDevice(device, false);
    view->actor()->showDevices(reply.get());
    if (QWidget *body = dock->widget()) {
        body->setMaximumHeight(maximumHeight);
        if (minimumWidth > 0)
            body->setMinimumWidth(minimumWidth);
    }
    // The body at its limits, wide enough for both columns of the device.
    ScreenshotDockGrab::grab(
        driver, dock,
        [view, minimumWidth, maximumHeight] {
            return QSize(qMax(minimumWidth, ScreenshotDockGrab::wholeContent(view->tree()).width()), maximumHeight);
        },
        fileName);
    if (viewWasEmpty)
        view->clear();
}

// A box of the selector bounded as a threads reply for the scene's kernel
// bounds it (0 to the dimension's size less one), which also sizes it for
// the numbers it can hold.
void setGpuSceneSpinner(GpuThreadWidget *selector, const char *name, int size, int value, bool enabled)
{
    auto *box = selector->findChild<CustomSpinBox *>(QLatin1String(name));
    if (!box)
        return;
    box->setRange(0, qMax(value, size - 1));
    box->setValue(value);
    box->setEnabled(enabled);
    box->setChanged(false);
}

// The kernel's tree: two frames of the kernel, under them the host's
// "main" calling "MatrixMultiply"; one process with 1024 GPU threads.
std::unique_ptr<KyrPSVModelItem> gpuSceneKernelTree()
{
    const QString file = QLatin1String(gpuSceneKernelFile);
    auto root = std::make_unique<KyrPSVModelItem>();
    auto launch = std::make_unique<KyrPSVModelItem>(
        Position(QStringLiteral("MatrixMulHIPShared(float*, float*, float*, int, int, int)"), file, 16, -1, 0));
    auto shared = std::make_unique<KyrPSVModelItem>(Position(QStringLiteral("MatrixMulHIPShared"), file, 26, -1, 0));
    auto main = std::make_unique<KyrPSVModelItem>(Position(QStringLiteral("main"), file, 191, -1, 0));
    auto multiply = std::make_unique<KyrPSVModelItem>(Position(QStringLiteral("MatrixMultiply"), file, 124, -1, 0));

    shared->addProcessThread(0, 0, 1024, false, false);
    launch->addProcess(0, 0, false, false);
    launch->addProcessThread(0, 0, 1024, false, false);
    root->addProcessThread(0, 0, 1024, false, false);
    root->addProcess(0, 4, false, false);
    main->addProcess(0, 1, false, false);
    multiply->addProcess(0, 1, false, false);

    launch->appendChild(std::move(shared));
    root->appendChild(std::move(launch));
    main->appendChild(std::move(multiply));
    root->appendChild(std::move(main));
    return root;
}

QString gpuSceneToolTipText()
{
    QString text = QStringLiteral(" %1:26\n\n Kernel 2: 1024 GPU Threads\n").arg(QLatin1String(gpuSceneKernelFile));
    for (int y = 0; y < 10; y += 2) {
        text += QStringLiteral(" <<<(0,0,0),(0,%1,0)>>>...<<<(0,0,0),(31,%2,0)>>> (64 threads)\n").arg(y).arg(y + 1);
    }
    return text + QStringLiteral(" ...\n");
}

void drawGpuSceneToolTip(QPixmap &shot)
{
    const QRect box(82, 82, 450, 140);
    const QPalette palette = QToolTip::palette();
    const int flags = Qt::AlignLeft | Qt::AlignTop;
    const QString text = gpuSceneToolTipText();
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    // The default size, or smaller where the lines would run past the box
    // (the box keeps its size; the text stays off its border).
    const QRect room = box.adjusted(2, 2, -4, -2);
    while (font.pointSizeF() > 6
           && !room.contains(QFontMetrics(font).boundingRect(room, flags, text)))
        font.setPointSizeF(font.pointSizeF() - 0.5);
    QPainter painter(&shot);
    painter.fillRect(box, palette.color(QPalette::ToolTipBase));
    painter.setPen(palette.color(QPalette::ToolTipText));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setFont(font);
    painter.drawText(room, flags, text);
}

// The Stacks dock showing another view for a scene; its own view, enabled
// state and size limits come back at the end. The dock stays raised.
class GpuSceneStacksDockBody
{
    Q_DISABLE_COPY(GpuSceneStacksDockBody)

public:
    GpuSceneStacksDockBody(QDockWidget *dock, QWidget *body) : m_dock(dock)
    {
        if (!dock)
            return;
        m_previous = dock->widget();
        m_previousHidden = m_previous && m_previous->isHidden();
        m_minimum = dock->minimumSize();
        m_maximum = dock->maximumSize();
        m_title = dock->windowTitle();
        dock->setWidget(body);
    }
    ~GpuSceneStacksDockBody()
    {
        if (!m_dock)
            return;
        m_dock->setWidget(m_previous);
        if (m_previous)
            m_previous->setHidden(m_previousHidden);
        m_dock->setMinimumSize(m_minimum);
        m_dock->setMaximumSize(m_maximum);
        if (!m_title.isNull())
            m_dock->setWindowTitle(m_title);
    }

private:
    QPointer<QDockWidget> m_dock;
    QPointer<QWidget> m_previous;
    bool m_previousHidden = false;
    QSize m_minimum;
    QSize m_maximum;
    QString m_title;
};

} // namespace

void KyrScreenshots::gpuAttachDialog()
{
    const QString fileName = QStringLiteral("kyr_gpu_attach_dialog.png");
    const TemporaryNodeList nodes;
    const auto dialog = std::make_unique<AttachDialog>(targetWidget(), nullptr, false, Qt::WindowFlags());
    dialog->show();
    ScreenshotWait::scanAndShowProcesses(dialog.get(), fileName);
    QGuiApplication::sync();
    settle(dialog.get());
    QPixmap shot = grabDrawn(dialog.get());
    // The frame round the "Debug GPU:" box, wherever the layout put it.
    ScreenshotImages::drawFrameAround(shot, dialog.get(),
                                      dialog->findChild<QGroupBox *>(QStringLiteral("mGpuAttachGroup")));
    saveGpuSceneShot(*this, shot, fileName);
}

void KyrScreenshots::gpuThreadSelector()
{
    KyrMainGUI *gui = kyrMainGUI();
    GpuThreadDockWindow *dock = gui ? gui->gpuThreadDock() : nullptr;
    GpuThreadWidget *selector = gui ? gui->gpuThreadWidget() : nullptr;
    if (!dock || !selector)
        return;
    const WidgetEnabler dockEnabled(dock, true);
    const WidgetEnabler selectorEnabled(selector, true);
    const GpuSceneSelectorKept kept(selector);
    const GpuSceneDockShown shown(dock);
    // The kernel the bar names: a grid of 8 x 1 x 1 blocks of 64 x 1 x 1
    // threads.
    const int grid[3] = {8, 1, 1};
    const int block[3] = {64, 1, 1};
    setGpuSceneSpinner(selector, "ThreadX", block[0], 15, true);
    setGpuSceneSpinner(selector, "ThreadY", block[1], 0, false);
    setGpuSceneSpinner(selector, "ThreadZ", block[2], 0, false);
    setGpuSceneSpinner(selector, "BlockX", grid[0], 0, true);
    setGpuSceneSpinner(selector, "BlockY", grid[1], 0, false);
    setGpuSceneSpinner(selector, "BlockZ", grid[2], 0, false);
    if (auto *label = selector->findChild<QLabel *>(QStringLiteral("gpuThreadsLabel")))
        label->setText(QStringLiteral("GPU Threads (%1)").arg(QLatin1String(gpuSceneHostName)));
    if (auto *info = selector->findChild<QLabel *>(QStringLiteral("InfoLabel")))
        info->setText(QStringLiteral("Grid size: %1x%2x%3 Block size: %4x%5x%6")
                          .arg(grid[0]).arg(grid[1]).arg(grid[2]).arg(block[0]).arg(block[1]).arg(block[2]));
    if (auto *go = selector->findChild<QPushButton *>(QStringLiteral("ChangeThreadButton")))
        go->setEnabled(false);
    QWidget *body = dock->widget();
    if (body)
        body->setMaximumWidth(1000);
    // The bar at its limit, whatever width the window gave the dock: the
    // boxes and texts at their sizes, the host's title whole.
    ScreenshotDockGrab::grab(
        *this, dock, [body] { return QSize(1000, body ? body->sizeHint().height() : 0); },
        QStringLiteral("kyr_gpu_thread_selector.png"));
}

void KyrScreenshots::gpuRocmDevicesTab()
{
    const GpuDeviceResponse::Attributes device{{QStringLiteral("ranks"), QStringLiteral("0")},
                                               {QStringLiteral("name"), QStringLiteral("vega20")},
                                               {QStringLiteral("ids"), QStringLiteral("0-1")},
                                               {QStringLiteral("cores"), QStringLiteral("240")},
                                               {QStringLiteral("threads"), QStringLiteral("2400")}};
    showGpuSceneDevice(kyrMainGUI(), device, 200, 0, QStringLiteral("kyr_rocm_gpu_devices_tab.png"), *this);
}

void KyrScreenshots::gpuCudaDevicesTab()
{
    const GpuDeviceResponse::Attributes device{
        {QStringLiteral("ranks"), QStringLiteral("0")},     {QStringLiteral("name"), QStringLiteral("GV100GL-A")},
        {QStringLiteral("ids"), QStringLiteral("0-1")},     {QStringLiteral("sm_type"), QStringLiteral("sm_70")},
        {QStringLiteral("sms"), QStringLiteral("80")},      {QStringLiteral("warps"), QStringLiteral("64")},
        {QStringLiteral("lanes"), QStringLiteral("32")},    {QStringLiteral("registers"), QStringLiteral("256")}};
    showGpuSceneDevice(kyrMainGUI(), device, 300, 350, QStringLiteral("kyr_cuda_gpu_devices_tab.png"), *this);
}

void KyrScreenshots::rocm_psv()
{
    KyrMainGUI *gui = kyrMainGUI();
    FeatureDockWidget *dock = gui ? gui->parallelStackViewDock() : nullptr;
    if (!dock)
        return;
    KyrConfig *config = KyrConfig::instance();
    const int configuredMode = config ? config->parallelStackPreferredMode() : -1;
    const std::unique_ptr<KyrPSVModelItem> tree = gpuSceneKernelTree();
    {
        const WidgetEnabler dockEnabled(dock, true);
        auto view = std::make_unique<KyrParallelStackView>(dock);
        const GpuSceneStacksDockBody body(dock, view.get());
        view->setModeCurrentThread();
        view->setPsvData(tree.get(), true);
        view->resizeColumnToContents(3);
        dock->show();
        dock->raise();
        dock->setWindowTitle(QStringLiteral("Stacks"));
        dock->setFixedSize(700, 250);
        QGuiApplication::sync();
        settle(dock);
        QPixmap shot = grabDrawn(dock);
        drawGpuSceneToolTip(shot);
        saveGpuSceneShot(*this, shot, QStringLiteral("kyr_rocm_psv.png"));
        view->setPsvData(nullptr, true);
    }
    if (config && configuredMode >= 0)
        config->setParallelStackPreferredMode(configuredMode);
}
