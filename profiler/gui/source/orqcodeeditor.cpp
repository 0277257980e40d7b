/*
 * Paints profile data beside the lines of one source file and offers look-ups for the identifier
 * under the mouse. A new selection enters through profilerDataChanged, which binds the per-line
 * model for the file's debug path to the time column and refreshes the Torsamp column on the first
 * call or when the all-samples flag flips. The delegates are members of the editor, while the text
 * widget holds only pointers to them. Look-ups go through the main window's project index and end
 * in emitted requests, so the editor itself opens no other file.
 */
#include "profiler/gui/source/orqcodeeditor.h"

#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "editor/editorsettings.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/maingui.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "profiler/gui/source/torsampfileprofilemodel.h"

#include <QMenu>

// The base class learns only whether mode is 0; mMode keeps the value itself so that clone can
// pass it on.
OrqCodeEditor::OrqCodeEditor(QObject *mainGUI, const QString &path, const QString &debugPath, int mode,
                             const QString &correspondingFile, QWidget *container, bool listed,
                             version_control::Manager *versionControlManager)
    : CodeEditor(mainGUI, mode == 0, container, QStringLiteral("OrqCodeEditor(%1)").arg(path).toLatin1().constData(),
                 listed, versionControlManager),
      mTimeGlyphDelegate(nullptr, nullptr), mMode(mode), mVersionControlManager(versionControlManager)
{
    CodeEditorBaseWidget *text = textWidget();
    text->setMarksVisible(false);
    mTimeGlyphDelegate.setObjectName(QStringLiteral("OrqCodeEditor::mTimeGlyphDelegate"));
    mTimeGlyphDelegate.setWindowColours(true);
    // With any other kind of main window the delegate keeps the null nomenclature it was
    // constructed with.
    if (auto *orq = qobject_cast<OrqMainGUI *>(mainGUI))
        mTimeGlyphDelegate.setNomenclature(orq->nomenclature());
    text->setLineAnnotationVisible(true);
    text->setLineAnnotationClicksRequestMarks(false);
    text->setHighlightLinesEnabled(true);
    // The line shown for a chosen stack row is framed: its share's colour
    // stays in view inside the frame.
    text->setCurrentLineFramed(true);
    // The window may be laid out again after the jump to the chosen line.
    keepJumpedLinesCentred();
    text->setSelectedLineBracketsVisible(true);
    text->setMarksVisible(false);
    // The editor may not have its final size yet, so this width is provisional: resizeEvent fits
    // it again.
    text->setLineAnnotationDelegate(TimeGlyphColumn, &mTimeGlyphDelegate, fittedTimeColumnWidth());
    // A virtual call made in a constructor stops at this class, so an override in a derived class
    // would not run here.
    open(path, debugPath);
    setPairedFile(correspondingFile);
    configChanged(QStringLiteral("editor"));
}

OrqCodeEditor::~OrqCodeEditor()
{
    // The text widget outlives this part of the editor: it must not paint
    // with the delegate that goes with it.
    textWidget()->setLineAnnotationDelegate(TimeGlyphColumn, nullptr, 0);
}

// The copy opens the file by its paths in its own constructor and only then shares this editor's
// document. Its mAnnotationsBound starts false, so it needs a profilerDataChanged call of its own
// before it shows any profile data.
CodeEditor *OrqCodeEditor::clone(QWidget *parent)
{
    auto *copy = new OrqCodeEditor(owner(), getLocalPath(), getDebugPath(), mMode, getPairedFile(), parent,
                                   savedInSession(), mVersionControlManager);
    copy->shareDocumentOf(this);
    placeCopy(copy);
    return copy;
}

void OrqCodeEditor::setChosenLineFramed(bool framed)
{
    textWidget()->setCurrentLineFramed(framed);
}

bool OrqCodeEditor::isChosenLineFramed() const
{
    return textWidget()->currentLineFramed();
}

bool OrqCodeEditor::open(const QString &localPath, const QString &debugPath)
{
    const bool opened = CodeEditor::open(localPath, debugPath);
    // The profiler's editor never shows margin marks.
    textWidget()->setMarksVisible(false);
    return opened;
}

void OrqCodeEditor::adjustFontSettings(Scrivel::FontSettings &settings)
{
    // The delegate must have the new font before the width is fitted, as both bounds of that width
    // are asked from the delegate.
    mTimeGlyphDelegate.setFont(settings.font(), mTimeGlyphDelegate.expectedBinCount());
    textWidget()->setLineAnnotationWidth(TimeGlyphColumn, fittedTimeColumnWidth());
    // The glyph colours follow the editor's theme.
    if (EditorConfig *config = KyrConfig::instance() ? KyrConfig::instance()->editorConfig() : nullptr)
        CpuTimeGlyphDataCategoryInfo::instance()->setColourScheme(config->colourScheme());
}

int OrqCodeEditor::fittedTimeColumnWidth() const
{
    // With a least width of 60 and a preferred width of 200, an editor 1000 wide gives 250, cut to
    // 200; one 400 wide gives 100; one 200 wide gives 50, raised to 60.
    return qBound(mTimeGlyphDelegate.leastWidth(), width() / 4, mTimeGlyphDelegate.preferredWidth());
}

void OrqCodeEditor::resizeEvent(QResizeEvent *event)
{
    CodeEditor::resizeEvent(event);
    const int fitted = fittedTimeColumnWidth();
    CodeEditorBaseWidget *text = textWidget();
    // Many resizes leave the fitted width as it was, for example once the column has reached its
    // preferred width, and then the text widget is left alone.
    if (text->lineAnnotationWidth(TimeGlyphColumn) != fitted)
        text->setLineAnnotationWidth(TimeGlyphColumn, fitted);
}

bool OrqCodeEditor::hasDefinition(const QString &identifier) const
{
    MainGUI *gui = mainGUI();
    ProjectFilesIndex *index = gui ? gui->projectFilesIndex() : nullptr;
    if (!index)
        return false;
    const Position found = index->findFunctionDefinition(identifier);
    // Either a function name or a file counts as a find. jumpToIdentifier applies the same test,
    // so both agree on whether an identifier can be jumped to.
    return !found.function.isEmpty() || !found.file.isEmpty();
}

void OrqCodeEditor::jumpToIdentifier(const QString &identifier)
{
    MainGUI *gui = mainGUI();
    ProjectFilesIndex *index = gui ? gui->projectFilesIndex() : nullptr;
    if (identifier.isEmpty() || !index)
        return;
    const Position found = index->findFunctionDefinition(identifier);
    if (!found.function.isEmpty() || !found.file.isEmpty())
        emit requestJumpTo(found.file.filePath(), found.line);
}

QString OrqCodeEditor::menuTitle(const QString &identifier)
{
    // An identifier of exactly 80 characters stays whole; one of 81 becomes its first 80 and three
    // dots.
    if (identifier.size() <= MaxMenuTitleLength)
        return identifier;
    return identifier.left(MaxMenuTitleLength) + QStringLiteral("...");
}

void OrqCodeEditor::contextMenuRequested(int line, int pos, QMenu *contextMenu)
{
    Q_UNUSED(line);
    const QString identifier = identifierAt(pos);
    if (!identifier.isEmpty()) {
        // The shortened title is for display only: the slots read currentWord(), so a cut name
        // never reaches a search.
        const QString title = menuTitle(identifier);
        // The context menu is the parent and deletes the submenu with itself.
        auto *submenu = new QMenu(title, contextMenu);
        submenu->addAction(tr("Find in Files..."), this, &OrqCodeEditor::receiveFindInFilesClicked);
        if (mainGUI()) {
            QAction *view = submenu->addAction(tr("View source for \"%1\"").arg(title), this,
                                               &OrqCodeEditor::receiveJumpToIdentifierClicked);
            view->setEnabled(hasDefinition(identifier));
        }
        contextMenu->addMenu(submenu);
    }
    if (!contextMenu->isEmpty())
        contextMenu->addSeparator();
    addStandardContextMenuItems(contextMenu);
}

void OrqCodeEditor::receiveFindInFilesClicked()
{
    emit requestFindInFiles(currentWord());
}

void OrqCodeEditor::receiveJumpToIdentifierClicked()
{
    jumpToIdentifier(currentWord());
}

void OrqCodeEditor::setRelativeSampleCursor(int relativeIndex)
{
    mTimeGlyphDelegate.setRelativeSampleCursor(relativeIndex);
    // The cursor lives in the delegate, not in the model, so no model signal would bring the
    // repaint.
    textWidget()->forceUpdateAnnotations();
}

void OrqCodeEditor::profilerDataChanged(ProfilerDataSelection *selection, bool allSamplesSelected)
{
    CodeEditorBaseWidget *text = textWidget();
    // A null selection gives a null model, which unbinds the time column below.
    FileProfileModel *model = selection ? selection->fileProfileModel(getDebugPath()) : nullptr;
    // Only the link to this text widget is cut, as the old model may serve other receivers. If
    // that model has been deleted, the QPointer is null and there is nothing to cut.
    if (mFileModel && mFileModel != model)
        disconnect(mFileModel, nullptr, text, nullptr);
    mFileModel = model;
    text->setLineAnnotationModel(TimeGlyphColumn, model, ModelRole);
    // The same model can arrive again and again; without the unique connection each call would add
    // another repaint per toggle.
    if (model)
        connect(model, &FileProfileModel::regionFocusedTimeGlyphModeToggled, text,
                &CodeEditorBaseWidget::forceUpdateAnnotations, Qt::UniqueConnection);
    // The first call needs its own branch: mLastAllSamplesSelected starts true, so comparing flags
    // alone would miss a first call made with the whole run selected. Folding comes after the
    // model is bound, because it goes by the annotations.
    if (!mAnnotationsBound) {
        // The folding is the document's: a document another pane shows was
        // folded when it was first shown, and the user may have opened
        // blocks since.
        const OrqConfig *orq = KyrConfig::instance() ? KyrConfig::instance()->orqConfig() : nullptr;
        if (orq && orq->autoFoldUnsampledBlocks() && !text->documentShownElsewhere())
            foldUnannotated();
        torsampTableSelectionChanged(selection);
        mLastAllSamplesSelected = allSamplesSelected;
    } else if (allSamplesSelected != mLastAllSamplesSelected) {
        torsampTableSelectionChanged(selection);
        mLastAllSamplesSelected = allSamplesSelected;
    }
    mAnnotationsBound = true;
}

// The Torsamp column shows the whole run only; its width fits the glyphs of
// the file's lines.
void OrqCodeEditor::torsampTableSelectionChanged(ProfilerDataSelection *selection)
{
    CodeEditorBaseWidget *text = textWidget();
    ProfilerData *profile = selection ? selection->profilerData() : nullptr;
    TorsampFileProfileModel *model = nullptr;
    // A profile that is not null implies a selection that is not null, so the selection needs no
    // test of its own here.
    if (profile && profile->hasTorsampTables() && selection->allSamplesSelected())
        model = selection->torsampFileProfileModel(getDebugPath());
    if (model) {
        QList<QModelIndex> indexes;
        for (int row = 0; row < model->rowCount(); ++row)
            indexes.append(model->index(row, 0));
        text->setLineAnnotationDelegate(TorsampColumn, &mTorsampGlyphDelegate,
                                        mTorsampGlyphDelegate.preferredWidth(indexes));
    } else {
        // Without a model the column loses its delegate and shrinks to width 0, leaving its room
        // to the code.
        text->setLineAnnotationDelegate(TorsampColumn, nullptr, 0);
    }
    text->setLineAnnotationModel(TorsampColumn, model, ModelRole);
}
