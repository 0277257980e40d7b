#pragma once

// The window of the start page that shows the previous session's program
// output: a second view of the output view's text, with Close.

#include "gui/morphable.h"

#include <QDialog>

class QVBoxLayout;
class Viewer;

class SimpleOutputView : public QDialog, public Morphable
{
    Q_OBJECT

public:
    explicit SimpleOutputView(QWidget *parent);
    ~SimpleOutputView() override;

    // Shows the text and lines of `viewer` in a new view of the same
    // document, in place of the one shown so far.
    void showOutputOf(const Viewer &viewer);
    Viewer *viewer() const { return mViewer; }

    // The start page's hooks that make, fill and clear this window.
    static void installStartPageHooks();

public slots:
    void clear();

private:
    QVBoxLayout *mLayout = nullptr;
    Viewer *mViewer = nullptr;
};
