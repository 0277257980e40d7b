#pragma once

// The debugger's annotation column: besides copying the commit message,
// its context menu puts breakpoints or tracepoints on every line that the
// clicked line's revision changed.

#include "gui/vcs/annotationcontroller.h"

class KyrVersionControlAnnotationController : public version_control::AnnotationController
{
    Q_OBJECT
    Q_DISABLE_COPY(KyrVersionControlAnnotationController)

public:
    using version_control::AnnotationController::AnnotationController;
    ~KyrVersionControlAnnotationController() override;

public slots:
    void addBreakpointsAtRevision(const QString &revision);
    void addTracepointsAtRevision(const QString &revision);

protected:
    void addContextMenuActions(const QModelIndex &index, QMenu *menu) override;
};
