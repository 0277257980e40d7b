#pragma once

// A stand-in tool descriptor for tests that need a current or registered
// tool. Every answer is a setting, and it records what it is asked: usage
// errors, the arguments it parses and how often it is switched to.
//
// Header-only: the test-support library does not link the configuration
// library, every test that uses this does.
//
//   SampleTool tool = SampleTool(QStringLiteral("kyr"))
//                         .withProduct(QStringLiteral("Tavik Kyr"), QStringLiteral("Kyr"))
//                         .withWork(QStringLiteral("debug"), QStringLiteral("debugging"))
//                         .asDebugger();

#include "config/morvanetool.h"

#include <QString>
#include <QStringList>

#include <optional>

class SampleTool : public MorvaneTool
{
public:
    // A tool that accepts its own name and uses it as tool, command, product
    // and short product name; it runs ("run", "running"), its main GUI is
    // ready, and it is neither debugger nor profiler unless told.
    explicit SampleTool(const QString &name)
        : m_names{name}
        , m_toolName(name)
        , m_product(name)
        , m_shortProduct(name)
        , m_command(name)
    {
    }

    // The names acceptsName() takes (exact comparison); none accepts nothing.
    SampleTool &acceptingNames(const QStringList &names)
    {
        m_names = names;
        return *this;
    }
    SampleTool &withProduct(const QString &product, const QString &shortProduct)
    {
        m_product = product;
        m_shortProduct = shortProduct;
        return *this;
    }
    SampleTool &withCommand(const QString &command)
    {
        m_command = command;
        return *this;
    }
    // The verb and the activity; the capitalised activity is the same text
    // unless given.
    SampleTool &withWork(const QString &verb, const QString &activity,
                         const QString &capitalisedActivity = QString())
    {
        m_verb = verb;
        m_activity = activity;
        m_capitalisedActivity = capitalisedActivity.isNull() ? activity : capitalisedActivity;
        return *this;
    }
    SampleTool &withOfflineHelp(const QString &help)
    {
        m_offlineHelp = help;
        return *this;
    }
    SampleTool &withHelpCollection(const QString &file)
    {
        m_helpCollection = file;
        return *this;
    }
    SampleTool &withMainGUIReady(bool ready)
    {
        m_mainGUIReady = ready;
        return *this;
    }
    // A debugger (and not a profiler), or a profiler (and not a debugger).
    // Without either the base answers stand.
    SampleTool &asDebugger()
    {
        m_debugger = true;
        m_profiler = false;
        return *this;
    }
    SampleTool &asProfiler()
    {
        m_debugger = false;
        m_profiler = true;
        return *this;
    }
    // The tool's colour; without it the base answer stands.
    SampleTool &withColour(const QColor &colour)
    {
        m_colour = colour;
        return *this;
    }

    // What the tool was asked. parseArguments() answers parseError.
    QStringList usageErrors;
    QStringList parsed;
    bool parseCalled = false;
    QString parseError;
    int switches = 0;

    bool acceptsName(const QString &name) const override { return m_names.contains(name); }
    void reportUsageError(const QString &message) override { usageErrors.append(message); }
    void printVersionInformation() override {}
    void printHelp() override {}
    bool isMainGUIReady() const override { return m_mainGUIReady; }
    void switchTo() override { ++switches; }
    QString parseArguments(const QStringList &arguments, int) override
    {
        parseCalled = true;
        parsed = arguments;
        return parseError;
    }
    QString toolName() const override { return m_toolName; }
    QString productName() const override { return m_product; }
    QString shortProductName() const override { return m_shortProduct; }
    QString helpCollectionFile() const override { return m_helpCollection; }
    QString userGuidePage() const override { return QStringLiteral("index.html"); }
    QString commandName() const override { return m_command; }
    QString verb() const override { return m_verb; }
    QString activityName(bool capitalised) const override
    {
        return capitalised ? m_capitalisedActivity : m_activity;
    }
    QString offlineOptionHelp() const override { return m_offlineHelp; }
    bool isDebugger() const override { return m_debugger ? *m_debugger : MorvaneTool::isDebugger(); }
    bool isProfiler() const override { return m_profiler ? *m_profiler : MorvaneTool::isProfiler(); }
    QColor colour() const override { return m_colour.isValid() ? m_colour : MorvaneTool::colour(); }

private:
    QStringList m_names;
    QString m_toolName;
    QString m_product;
    QString m_shortProduct;
    QString m_command;
    QString m_verb = QStringLiteral("run");
    QString m_activity = QStringLiteral("running");
    QString m_capitalisedActivity = QStringLiteral("running");
    QString m_offlineHelp;
    QString m_helpCollection;
    bool m_mainGUIReady = true;
    std::optional<bool> m_debugger;
    std::optional<bool> m_profiler;
    QColor m_colour;
};
