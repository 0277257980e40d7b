#pragma once

// Applies the command line's options to the configuration and the run
// dialog of an interactive tool. This form keeps what it was made with;
// the option rules come with the session dialogs.

#include <QObject>

class ArgParser;
class KyrConfig;
class QDialog;
class QWidget;

class InteractiveToolArgumentApplier : public QObject
{
    Q_OBJECT

public:
    InteractiveToolArgumentApplier(KyrConfig *config, ArgParser *parser, QDialog *runDialog, bool interactive,
                                   QWidget *parent);

    KyrConfig *config() const { return mConfig; }
    ArgParser *parser() const { return mParser; }
    QDialog *runDialog() const { return mRunDialog; }
    bool isInteractive() const { return mInteractive; }
    QWidget *parentWidget() const { return mParentWidget; }

private:
    KyrConfig *mConfig = nullptr;
    ArgParser *mParser = nullptr;
    QDialog *mRunDialog = nullptr;
    bool mInteractive = true;
    QWidget *mParentWidget = nullptr;
};
