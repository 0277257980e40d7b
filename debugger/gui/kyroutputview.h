#pragma once

// The program output view inside the input/output dock: the debugged
// program's standard output and error, the input the user sent and notes
// from the front end, in one read-only text view with a find bar over it
// and the program input panel under it. It keeps at most KYR_OUTPUT_LIMIT
// lines (everything when unset or negative), and marks its dock modified
// when output arrives while the dock is not visible.

#include "debugger/gui/targetinputview.h"
#include "gui/morphable.h"

#include <QColor>
#include <QWidget>

class InputOutputFindWidget;
class IOSummary;
class OutputResponse;
class Viewer;

class KyrOutputView : public QWidget, public Morphable
{
    Q_OBJECT

public:
    // Line kinds of the lines the front end adds itself.
    enum LineKind { InputLine = 0, OutputLine = 1, ErrorLine = 2, NoteLine = 3 };

    explicit KyrOutputView(QWidget *parent);
    ~KyrOutputView() override;

    static QColor kindColour(int kind);

    void appendOutput(OutputResponse *response);
    void appendMessage(const QString &text, int kind);
    void appendFrontendMessage(int kind, const QString &text);
    // Replaces the content by a stored summary; a summary without lines
    // shows a note that no output was recorded.
    void showIOSummary(const IOSummary &summary);

    TargetInputView *targetInputView() const { return mTargetInputView; }
    TargetInputView *stdinPanel() const { return mTargetInputView; }
    Viewer *viewer() const { return mViewer; }
    InputOutputFindWidget *findWidget() const { return mFindWidget; }
    QString outputText() const;
    QString text() const { return outputText(); }
    int outputLimit() const { return mOutputLimit; }
    bool isDockModified() const;

signals:
    void modifiedChanged(bool modified);

public slots:
    void visibilityChanged(bool visible);
    void setTargetInputViewVisible(bool visible);
    bool isTargetInputViewVisible() const;
    void showFindWidget();
    void clearOutput();
    void clear() { clearOutput(); }
    // The front end's lines by channel: 0 the program's input, 3 a note,
    // others a line of the given kind.
    void append(const QString &text, int channel);

private:
    static bool isOutputShown();
    void applyOutputLimit();
    void setModified(bool modified);

    TargetInputView *mTargetInputView = nullptr;
    Viewer *mViewer = nullptr;
    InputOutputFindWidget *mFindWidget = nullptr;
    bool mVisible = false;
    int mOutputLimit = -1;
};
