#include "gui/sourceviews/editormanager.h"

#include "gui/maingui.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QSaveFile>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

EditorManager::EditorManager(MainGUI *gui) : QObject(gui), mGui(gui)
{
    setObjectName(QStringLiteral("EditorManager"));
    mUndo = makeAction(tr("&Undo"));
    mUndo->setShortcut(QKeySequence::Undo);
    mRedo = makeAction(tr("&Redo"));
    mRedo->setShortcut(QKeySequence::Redo);
    mCut = makeAction(tr("Cu&t"));
    mCut->setShortcut(QKeySequence::Cut);
    mCopy = makeAction(tr("&Copy"));
    mCopy->setShortcut(QKeySequence::Copy);
    mPaste = makeAction(tr("&Paste"));
    mPaste->setShortcut(QKeySequence::Paste);
    mSelectAll = makeAction(tr("Select &All"));
    mSelectAll->setShortcut(QKeySequence::SelectAll);
    mBack = makeAction(tr("Navigate backwards in source code history"));
    mForward = makeAction(tr("Navigate forwards in source code history"));
    mFoldAll = makeAction(tr("&Fold all"));
    mUnfoldAll = makeAction(tr("&Unfold all"));
    mAutoFold = makeAction(tr("Auto-fold to show annotated code"));
    mZoomIn = makeAction(tr("&Increase code zoom"));
    mZoomOut = makeAction(tr("&Decrease code zoom"));
    mZoomReset = makeAction(tr("&Reset code zoom"));
    mWhitespace = makeAction(tr("Show &whitespace"));
    mWhitespace->setCheckable(true);
    mNoSplit = makeAction(tr("&No split"));
    mHorizontalSplit = makeAction(tr("&Horizontal split"));
    mVerticalSplit = makeAction(tr("&Vertical split"));
}

EditorManager::~EditorManager() = default;

QAction *EditorManager::makeAction(const QString &text, bool enabled)
{
    auto *action = new QAction(text, this);
    action->setEnabled(enabled);
    return action;
}

QList<QWidget *> EditorManager::codeViewContainers(QWidget *parent)
{
    if (!mContainer) {
        mContainer = new QWidget(parent);
        mContainer->setObjectName(QStringLiteral("CodeViewContainer"));
        auto *layout = new QVBoxLayout(mContainer);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *empty = new QLabel(mContainer);
        empty->setObjectName(QStringLiteral("CodeViewInformation"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        layout->addWidget(empty);
    }
    return {mContainer.data()};
}

void EditorManager::connectEditor(CodeEditor *editor)
{
    Q_UNUSED(editor);
}

void EditorManager::reloadEditorsDisplayingMissingFiles()
{
}

void EditorManager::addDocument(QTextDocument *document, const QString &path)
{
    if (!document)
        return;
    document->setParent(this);
    mDocuments.append(qMakePair(QPointer<QTextDocument>(document), path));
}

QStringList EditorManager::modifiedFiles() const
{
    QStringList files;
    for (const auto &entry : mDocuments) {
        if (entry.first && entry.first->isModified())
            files << entry.second;
    }
    return files;
}

bool EditorManager::promptToSaveModifiedFiles(QMessageBox::StandardButton alternative)
{
    const QStringList files = modifiedFiles();
    if (files.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Warning, tr("Save Changes"),
                    tr("The following files have unsaved changes:\n\n%1\n\nDo you want to save them?")
                        .arg(files.join(QLatin1Char('\n'))),
                    QMessageBox::Save | alternative | QMessageBox::Cancel, mGui ? mGui->mainWindow() : nullptr);
    box.setObjectName(QStringLiteral("saveModifiedFilesBox"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == QMessageBox::Cancel || (answer != QMessageBox::Save && answer != alternative))
        return false;
    if (answer != QMessageBox::Save)
        return true;
    for (const auto &entry : mDocuments) {
        if (!entry.first || !entry.first->isModified())
            continue;
        QSaveFile file(entry.second);
        if (!file.open(QIODevice::WriteOnly) || file.write(entry.first->toPlainText().toUtf8()) < 0 || !file.commit()) {
            QMessageBox::warning(mGui ? mGui->mainWindow() : nullptr, tr("Save Changes"),
                                 tr("The file '%1' could not be saved.").arg(entry.second));
            return false;
        }
        entry.first->setModified(false);
    }
    return true;
}

void EditorManager::closeAll()
{
    const auto documents = mDocuments;
    mDocuments.clear();
    for (const auto &entry : documents)
        delete entry.first.data();
}

#include "moc_editormanager.cpp"
