#pragma once

// What the debugger's source views ask of the debugger main window that
// owns them. The main window implements it beside its QObject base; a view
// finds it by casting its owner, and does without when the owner is gone or
// is something else.

#include "gui/sourceviews/linebuffer.h"

#include <QString>

class IdentifierMenu;
class QMenu;

class KyrSourceViewHost
{
public:
    virtual ~KyrSourceViewHost();

    // The line buffer of a source file (looked up by its canonical path);
    // null when no stack passes through the file.
    virtual LineBuffer *lineBufferFor(const QString &path) = 0;

    // The words of the session's programming model for processes, ranks
    // and threads.
    virtual QString processesTerm(bool capitalised, bool plural) const = 0;
    virtual QString ranksTerm(bool capitalised, bool plural) const = 0;
    virtual QString threadsTerm(bool capitalised, bool plural) const = 0;

    // The HTML that a line tool tip shows for the GPU threads at the line.
    virtual QString gpuThreadsText(const GpuThreadMap &threads) const = 0;

    // The submenu of actions on an identifier of a file, a child of
    // `parent`; null when the window offers none.
    virtual IdentifierMenu *createIdentifierSubmenu(QMenu *parent, const QString &identifier,
                                                    const QString &fileName) = 0;
};
