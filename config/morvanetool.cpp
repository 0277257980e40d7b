#include "config/morvanetool.h"

#include "common/productinfo.h"
#include "common/productversion.h"

namespace {
QList<MorvaneTool *> &toolList()
{
    static QList<MorvaneTool *> tools;
    return tools;
}

MorvaneTool *s_current = nullptr;
} // namespace

MorvaneTool::~MorvaneTool() = default;

QString MorvaneTool::versionBanner() const
{
    // One pass, so that a "%" inside a value is not taken for a place marker.
    return tr("%1 %2 - %3\n")
        .arg(QString::fromLatin1(ProductInfo::productName), productVersion(), productName());
}

QIcon MorvaneTool::icon()
{
    return QIcon();
}

QString MorvaneTool::supportName() const
{
    return QString();
}

QPixmap MorvaneTool::pixmap() const
{
    return QPixmap();
}

QString MorvaneTool::startPageHelpPage() const
{
    return QString();
}

bool MorvaneTool::isDebugger() const
{
    return false;
}

bool MorvaneTool::isProfiler() const
{
    return false;
}

QColor MorvaneTool::colour() const
{
    return QColor();
}

void MorvaneTool::registerTool(MorvaneTool *tool)
{
    toolList().append(tool);
}

QList<MorvaneTool *> MorvaneTool::allTools()
{
    return toolList();
}

QStringList MorvaneTool::toolNames()
{
    QStringList names;
    for (MorvaneTool *tool : qAsConst(toolList()))
        names << tool->toolName();
    return names;
}

MorvaneTool *MorvaneTool::findTool(const QString &name)
{
    for (MorvaneTool *tool : qAsConst(toolList())) {
        if (tool->acceptsName(name))
            return tool;
    }
    return nullptr;
}

MorvaneTool *MorvaneTool::current()
{
    return s_current;
}

QString MorvaneTool::currentProductName(const QString &fallback)
{
    return s_current ? s_current->productName() : fallback;
}

QString MorvaneTool::currentShortProductName(const QString &fallback)
{
    return s_current ? s_current->shortProductName() : fallback;
}

void MorvaneTool::setCurrent(MorvaneTool *tool)
{
    s_current = tool;
}
