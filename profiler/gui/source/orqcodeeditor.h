#pragma once

// The profiler's source view of one file: beside each line, in annotation
// column 0, the line's time glyph from the selection's per-line model, and
// the line's background coloured by its share of the run; in column 3 the
// line's Torsamp glyph while the whole run is selected and the profile has
// Torsamp tables. The first binding can fold away code without samples.
// Its context menu offers "Find in Files..." and the definition of the
// identifier under the mouse.

#include "gui/sourceviews/codeeditor.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"
#include "profiler/gui/source/torsampglyphdelegate.h"

#include <QPointer>

class FileProfileModel;
class ProfilerDataSelection;

namespace version_control {
class Manager;
}

class OrqCodeEditor : public CodeEditor
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqCodeEditor)

public:
    // The annotation columns of the text widget.
    enum { TimeGlyphColumn = 0, TorsampColumn = 3 };
    // The model role the line colours come from.
    static constexpr int ModelRole = Qt::UserRole;
    // Longest identifier shown whole in the context menu's title.
    static constexpr int MaxMenuTitleLength = 80;

    // mode: 0 a source file. correspondingFile: its header or source pair.
    OrqCodeEditor(QObject *mainGUI, const QString &path, const QString &debugPath, int mode,
                  const QString &correspondingFile, QWidget *container, bool listed,
                  version_control::Manager *versionControlManager);
    ~OrqCodeEditor() override;

    CodeEditor *clone(QWidget *parent) override;
    void jumpToIdentifier(const QString &identifier) override;

    TimeGlyphDelegate *timeGlyphDelegate() { return &mTimeGlyphDelegate; }
    // Whether the current line is framed as the chosen one (it is from the
    // start): a stack row that names no line leaves the editor's line
    // unframed, as it is not that row's.
    void setChosenLineFramed(bool framed);
    bool isChosenLineFramed() const;
    bool annotationsBound() const { return mAnnotationsBound; }
    // The time column takes at most a quarter of the editor's width, so
    // that each pane of a side-by-side split keeps room for its code; it
    // never gets narrower than its share text with a short glyph.
    int fittedTimeColumnWidth() const;
    // The title of the identifier submenu for an identifier.
    static QString menuTitle(const QString &identifier);

public slots:
    bool open(const QString &localPath, const QString &debugPath) override;
    void profilerDataChanged(ProfilerDataSelection *selection, bool allSamplesSelected);
    void torsampTableSelectionChanged(ProfilerDataSelection *selection);
    void setRelativeSampleCursor(int relativeIndex);
    void receiveJumpToIdentifierClicked();
    void receiveFindInFilesClicked();

protected:
    void adjustFontSettings(Scrivel::FontSettings &settings) override;
    void resizeEvent(QResizeEvent *event) override;

protected slots:
    void contextMenuRequested(int line, int pos, QMenu *contextMenu) override;

private:
    bool hasDefinition(const QString &identifier) const;

    TimeGlyphDelegate mTimeGlyphDelegate;
    TorsampGlyphDelegate mTorsampGlyphDelegate{nullptr};
    bool mAnnotationsBound = false;
    bool mLastAllSamplesSelected = true;
    int mMode = 0;
    version_control::Manager *mVersionControlManager = nullptr;
    QPointer<FileProfileModel> mFileModel;
};
