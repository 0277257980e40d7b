#include "gui/morvanetoolwithlogic.h"

#include "config/argparser.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace {

bool s_switchPending = false;
MorvaneToolWithLogic *s_switchTarget = nullptr;
QByteArray s_switchSlot;

} // namespace

MorvaneToolWithLogic::MorvaneToolWithLogic() = default;

MorvaneToolWithLogic::~MorvaneToolWithLogic()
{
    deleteMainGUI();
}

MorvaneToolWithLogic *MorvaneToolWithLogic::current()
{
    return dynamic_cast<MorvaneToolWithLogic *>(MorvaneTool::current());
}

bool MorvaneToolWithLogic::isMainGUIReady() const
{
    return m_mainGUI && m_mainGUI->isActive();
}

void MorvaneToolWithLogic::switchTo()
{
    switchLater(this, nullptr);
}

QString MorvaneToolWithLogic::parseArguments(const QStringList &arguments, int mode)
{
    ArgParser *parser = createArgParser(arguments, mode);
    if (!parser)
        return QString();
    if (parser->hasError()) {
        const QString error = parser->errorText();
        delete parser;
        return error;
    }
    ArgParser::setInstance(parser);
    return QString();
}

MainGUI *MorvaneToolWithLogic::startCurrent(ArgParser *parser)
{
    MorvaneToolWithLogic *tool = current();
    if (!tool)
        return nullptr;
    if (!tool->m_mainGUI)
        tool->m_mainGUI = tool->createMainGUI(MainWindow::instance(), parser);
    return tool->m_mainGUI.data();
}

void MorvaneToolWithLogic::deleteMainGUI()
{
    MainGUI *gui = m_mainGUI.data();
    m_mainGUI.clear();
    delete gui;
}

void MorvaneToolWithLogic::switchLater(MorvaneToolWithLogic *tool, const char *slot)
{
    if (s_switchPending)
        return;
    s_switchPending = true;
    s_switchTarget = tool;
    s_switchSlot = slot ? QByteArray(slot) : QByteArray();
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, &MorvaneToolWithLogic::performSwitch);
}

bool MorvaneToolWithLogic::isSwitchPending()
{
    return s_switchPending;
}

void MorvaneToolWithLogic::performSwitch()
{
    MorvaneToolWithLogic *target = s_switchTarget;
    const QByteArray slot = s_switchSlot;
    s_switchPending = false;
    s_switchTarget = nullptr;
    s_switchSlot.clear();

    MorvaneToolWithLogic *old = current();
    if (old == target && (!target || target->m_mainGUI))
        return;
    if (old && old != target)
        old->deleteMainGUI();
    MorvaneTool::setCurrent(target);
    if (!target)
        return;
    MainGUI *gui = startCurrent(ArgParser::instance());
    if (gui && !slot.isEmpty()) {
        // A SLOT() signature starts with the method code digit.
        QByteArray name = slot.startsWith('1') ? slot.mid(1) : slot;
        const int paren = name.indexOf('(');
        if (paren > 0)
            name.truncate(paren);
        QMetaObject::invokeMethod(gui, name.constData(), Qt::QueuedConnection);
    }
}
