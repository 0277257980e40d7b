#include "debugger/gui/kyrmaingui.h"

KyrMainGUI::KyrMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent) : MainGUI(window, parser, parent)
{
    setObjectName(QStringLiteral("KyrMainGUI"));
}

KyrMainGUI::~KyrMainGUI() = default;

#include "moc_kyrmaingui.cpp"
