/*
 * Builds the shared options dialog first and then, once at construction, hides the child widgets
 * whose object names are on a fixed list.
 */
#include "profiler/gui/orqoptionsdialog.h"

#include <QStringList>

OrqOptionsDialog::OrqOptionsDialog(QWidget *parent) : OptionsDialog(parent)
{
    hideDebuggerOnlyWidgets(this);
}

const QStringList &OrqOptionsDialog::debuggerOnlyWidgetNames()
{
    static const QStringList names{
        QStringLiteral("mRootWorkersCheckBox"), QStringLiteral("groupsFileLbl"), QStringLiteral("groupsFile"),
        QStringLiteral("reqFileList"),          QStringLiteral("nodeFileLbl"),   QStringLiteral("nodeListFile"),
        QStringLiteral("reqNodeFile"),
    };
    return names;
}

void OrqOptionsDialog::hideDebuggerOnlyWidgets(QWidget *dialog)
{
    // Several children may share a name, so each match is hidden; a name without a match is passed
    // over.
    for (const QString &name : debuggerOnlyWidgetNames())
        for (QWidget *widget : dialog->findChildren<QWidget *>(name))
            widget->hide();
}

#include "moc_orqoptionsdialog.cpp"
