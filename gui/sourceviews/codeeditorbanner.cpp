// The banner stack and the line notes of a code editor.

#include "gui/codeeditorbasewidget.h"
#include "gui/marginicons.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/vcs/annotationcontroller.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

const char fileEditedKey[] = "file-edited-key";
const int noticeIconIndex = 12;
const int noticeIconHeight = 16;

} // namespace

void CodeEditor::pushBanner(const QString &key, const QString &title, const QString &toolTip, const QIcon &icon,
                            bool dismissible)
{
    BannerEntry entry;
    entry.key = key;
    entry.title = title;
    entry.toolTip = toolTip;
    entry.icon = icon;
    entry.dismissible = dismissible;
    mBanners.prepend(entry);
    updateBanner();
}

void CodeEditor::updateBanner()
{
    if (mBanners.isEmpty()) {
        mBannerIcon->clear();
        mBannerText->clear();
        mBannerDismissButton->hide();
        mBanner->setToolTip(QString());
        mBanner->hide();
        return;
    }
    const BannerEntry &top = mBanners.first();
    mBannerIcon->setPixmap(top.icon.pixmap(mBannerIcon->size(), QIcon::Normal, QIcon::Off));
    mBannerText->setText(top.title);
    mBannerDismissButton->setVisible(top.dismissible);
    mBanner->setToolTip(top.toolTip);
    mBanner->show();
}

void CodeEditor::bannerCloseButtonClicked()
{
    dismissBanner();
}

void CodeEditor::dismissBanner()
{
    if (!mBanners.isEmpty())
        mBanners.removeFirst();
    updateBanner();
}

void CodeEditor::removeBanner(const QString &key)
{
    for (int i = mBanners.size() - 1; i >= 0; --i) {
        if (mBanners.at(i).key == key)
            mBanners.removeAt(i);
    }
    updateBanner();
}

bool CodeEditor::hasBanner(const QString &key) const
{
    for (const BannerEntry &entry : mBanners) {
        if (entry.key == key)
            return true;
    }
    return false;
}

bool CodeEditor::isBannerVisible() const
{
    return !mBanner->isHidden();
}

void CodeEditor::receiveContentsChanged()
{
    if (mTextWidget->isReadOnly())
        return;
    const QString key = QString::fromLatin1(fileEditedKey);
    if (!isEdited()) {
        removeBanner(key);
        return;
    }
    showFileEditedMessages();
    mAnnotationController->setEnabled(false);
}

void CodeEditor::showFileEditedMessages()
{
    const QString key = QString::fromLatin1(fileEditedKey);
    if (hasBanner(key)) {
        updateBanner();
        return;
    }
    const QIcon icon(marginIconsForHeight(noticeIconHeight).value(noticeIconIndex));
    pushBanner(key, tr("This file has been edited."), tr("The source file will not match the current executable."),
               icon, false);
}

// --- Line notes ---------------------------------------------------------------------

// The note joins the first mark of the line, made when there is none.
void CodeEditor::addNoteMark(int line, const QString &text)
{
    Scrivel::MarkableInterface *marks = mTextWidget->markableInterface();
    Scrivel::TextMarks onLine = marks->marksAt(line);
    if (onLine.isEmpty()) {
        auto *mark = new BreakpointTextMark(line);
        marks->addMark(mark);
        onLine.append(mark);
    }
    if (auto *mark = dynamic_cast<BreakpointTextMark *>(onLine.first()))
        mark->addNote(text);
}

void CodeEditor::addLineNote(int line, const QString &text)
{
    addNoteMark(line, text);
    mLineNotes.insert(line, text);
}

void CodeEditor::refreshMarks()
{
    // The marks are made again from the notes kept: a line's mark that
    // still holds its notes from before gives them up first, so that a
    // refresh (each process, thread or focus change in the debugger) does
    // not list them twice. A multi-map gives a line's values newest first;
    // the marks take them in the order they were added.
    followNoteMarks();
    clearNoteMarks();
    const QList<int> lines = mLineNotes.uniqueKeys();
    for (int line : lines) {
        QList<QString> texts = mLineNotes.values(line);
        std::reverse(texts.begin(), texts.end());
        for (const QString &text : qAsConst(texts))
            addNoteMark(line, text);
    }
}

// An edit moves a mark with its line: the notes kept go to the lines their
// marks stand on now, so that a refresh marks them there and only there. A
// note whose mark has gone with its text (the text read again, a document
// shared) keeps the line it was given.
QMultiMap<int, QString> CodeEditor::lineNotes() const
{
    QMultiMap<int, QString> left = mLineNotes;
    QMultiMap<int, QString> followed;
    const Scrivel::TextMarks marks = mTextWidget->markableInterface()->marks();
    for (Scrivel::ITextMark *mark : marks) {
        auto *noted = dynamic_cast<BreakpointTextMark *>(mark);
        if (!noted)
            continue;
        const QStringList notes = noted->notes();
        for (const QString &note : notes) {
            const auto kept = std::find(left.begin(), left.end(), note);
            if (kept == left.end())
                continue;
            left.erase(kept);
            followed.insert(noted->lineNumber(), note);
        }
    }
    const QList<int> lines = left.uniqueKeys();
    for (int line : lines) {
        QList<QString> texts = left.values(line);
        std::reverse(texts.begin(), texts.end());
        for (const QString &text : qAsConst(texts))
            followed.insert(line, text);
    }
    return followed;
}

void CodeEditor::followNoteMarks()
{
    mLineNotes = lineNotes();
}

void CodeEditor::clearNoteMarks()
{
    Scrivel::MarkableInterface *marks = mTextWidget->markableInterface();
    const QList<int> lines = mLineNotes.uniqueKeys();
    for (int line : lines) {
        const Scrivel::TextMarks onLine = marks->marksAt(line);
        if (onLine.isEmpty())
            continue;
        if (auto *mark = dynamic_cast<BreakpointTextMark *>(onLine.first()))
            mark->clearNotes();
    }
}

void CodeEditor::clearLineNotes()
{
    clearNoteMarks();
    mLineNotes.clear();
}
