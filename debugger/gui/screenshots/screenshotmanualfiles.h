#pragma once

// The files a scene adds to the project files index by hand taken out
// again when it ends; clearing the index keeps such files, and they would
// show in the project files of every later scene. Files the index held
// before stay.

#include "gui/projectfiles/projectfilesindex.h"

#include <QPointer>
#include <QStringList>

class ScreenshotManualFilesRemoved
{
    Q_DISABLE_COPY(ScreenshotManualFilesRemoved)

public:
    explicit ScreenshotManualFilesRemoved(ProjectFilesIndex *index)
        : m_index(index), m_before(index ? index->manualFilePaths() : QStringList())
    {
    }
    ~ScreenshotManualFilesRemoved()
    {
        if (!m_index)
            return;
        for (const QString &path : m_index->manualFilePaths()) {
            if (!m_before.contains(path))
                m_index->removeManualFile(path);
        }
    }

private:
    QPointer<ProjectFilesIndex> m_index;
    QStringList m_before;
};
