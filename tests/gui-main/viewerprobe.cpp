// A plug-in that the help viewer loads (Qt's generic plug-ins: the viewer
// started with QT_PLUGIN_PATH naming the folder above this one's "generic"
// folder and QT_QPA_GENERIC_PLUGINS=viewerprobe). It reports what the
// viewer's contents pane shows into the file CORVETH_VIEWER_PROBE_FILE
// names, a tenth of a second apart, as one line:
//   CURRENT<TAB>SELECTED<TAB>OPEN
// CURRENT is the address of the contents entry that is current (empty for
// none), SELECTED 1 when that entry is selected, OPEN 1 when every entry
// above it is expanded, so that the pane shows it. The file is replaced
// whole each time.

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QHelpContentModel>
#include <QItemSelectionModel>
#include <QTimer>
#include <QTreeView>

namespace {

class ContentsReport : public QObject
{
public:
    ContentsReport() : m_file(QString::fromLocal8Bit(qgetenv("CORVETH_VIEWER_PROBE_FILE")))
    {
        connect(&m_timer, &QTimer::timeout, this, &ContentsReport::report);
        m_timer.start(100);
    }

private:
    static QTreeView *contentsTree()
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *tree = qobject_cast<QTreeView *>(widget);
            if (tree && qobject_cast<QHelpContentModel *>(tree->model()))
                return tree;
        }
        return nullptr;
    }

    void report()
    {
        QByteArray line;
        if (QTreeView *tree = contentsTree()) {
            auto *model = static_cast<QHelpContentModel *>(tree->model());
            const QModelIndex current = tree->currentIndex();
            bool open = current.isValid();
            for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
                open = open && tree->isExpanded(above);
            const QHelpContentItem *item = current.isValid() ? model->contentItemAt(current) : nullptr;
            const bool selected = current.isValid() && tree->selectionModel()
                && tree->selectionModel()->isSelected(current);
            line = (item ? item->url().toString().toUtf8() : QByteArray()) + '\t' + (selected ? '1' : '0') + '\t'
                + (open ? '1' : '0') + '\n';
        }
        if (line == m_last || m_file.isEmpty())
            return;
        QFile file(m_file + QStringLiteral(".new"));
        if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size())
            return;
        file.close();
        QFile::remove(m_file);
        if (file.rename(m_file))
            m_last = line;
    }

    QString m_file;
    QTimer m_timer;
    QByteArray m_last;
};

} // namespace

class ViewerProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "viewerprobe.json")

public:
    QObject *create(const QString &, const QString &) override { return new ContentsReport; }
};

#include "viewerprobe.moc"
