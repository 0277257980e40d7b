/*
 * Sets up and clears the static state that the process-control tests run on. ControlWorld
 * registers the tool, the configuration, the parser and the GUI in that order, then sets the
 * Morphable flags and ends with one morphNow(), so that they take effect together. Its destructor
 * undoes the registrations in reverse. Because these registrations are global, worlds have to
 * follow one another and not overlap. DepthListener is separate: a test places it beside a world
 * when it needs a known stack depth.
 */
#pragma once

// What the process-control tests share: a tool whose main GUI is ready (so
// that session state reaches the widgets), a configuration in a temporary
// home, the debugger's main GUI whose session the test switches on, a main
// window, and a listener that knows the current frame's depth.

#include "config/interactivetoolargparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/model/vprocesslistener.h"
#include "gui/morphable.h"
#include "sampletool.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <memory>

class ControlTestParser : public InteractiveToolArgParser
{
public:
    ControlTestParser() : InteractiveToolArgParser(QStringList{QStringLiteral("/inst/libexec/corveth.bin")}, 0)
    {
        postProcess();
    }
    bool isInteractive() const override { return true; }
};

class ControlTestGUI : public KyrMainGUI
{
public:
    explicit ControlTestGUI(ArgParser *parser) : KyrMainGUI(nullptr, parser) {}
    void setActive(bool on) { mSessionStarted = on; }
};

class DepthListener : public VProcessListener
{
public:
    DepthListener() { VProcess::setListener(this); }
    ~DepthListener() override { VProcess::setListener(nullptr); }
    // The fixed 2 is what appears as depth=2 in the commands expected under group focus.
    int getStackDepthOfCurrentFrame() override { return 2; }
};

class ControlWorld
{
public:
    ControlWorld() : tool(QStringLiteral("corveth"))
    {
        tool.withMainGUIReady(true);
        MorvaneTool::setCurrent(&tool);
        config = std::make_unique<KyrConfig>(home.path() + QStringLiteral("/system.conf"),
                                             home.path() + QStringLiteral("/user.conf"));
        config->setSharedDirectory(home.path());
        parser = new ControlTestParser();
        ArgParser::setInstance(parser);
        gui = std::make_unique<ControlTestGUI>(parser);
        Morphable::setMultiProcess(true);
        Morphable::setCoreMode(false);
        Morphable::setFocusMode(Morphable::GroupFocus);
        Morphable::setSchedulerLockingSupported(true);
        Morphable::morphNow();
    }
    ~ControlWorld()
    {
        // Morphable's settings are static and outlive this object, so stepping together and the
        // focus go back to their start values for the next world. The window goes before the GUI,
        // so widgets placed in it are destroyed while the GUI they were given still exists.
        Morphable::setStepThreadsTogether(false);
        Morphable::setFocusMode(Morphable::GroupFocus);
        Morphable::morphNow();
        window.reset();
        gui.reset();
        ArgParser::setInstance(nullptr);
        config.reset();
        MorvaneTool::setCurrent(nullptr);
        QCoreApplication::processEvents();
    }

    TestSupport::TemporaryHome home;
    SampleTool tool;
    std::unique_ptr<KyrConfig> config;
    ControlTestParser *parser = nullptr;
    std::unique_ptr<ControlTestGUI> gui;
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
};
