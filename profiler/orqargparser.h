#pragma once
// The profiler's command-line parser: the profiler's options, its metric,
// rank and target-host options, on top of the interactive tools' options.
// This form registers the options (so that they are accepted and listed in
// the help) and answers whether the run is interactive; the checks of the
// values and combinations come with the profiler's workflow.
#include "config/interactivetoolargparser.h"

class OrqArgParser : public InteractiveToolArgParser
{
    Q_OBJECT
public:
    OrqArgParser(const QStringList &arguments, int mode, QObject *parent = nullptr);
    ~OrqArgParser() override;

    static QString helpHeaderText();

    // Neither "profile" nor "export" was given.
    bool isInteractive() const override;
    bool isInformationOnly() const override;

    bool isProfile() const { return isSet(QStringLiteral("profile")); }
    bool isJsonExport() const { return isSet(QStringLiteral("export")); }
};
