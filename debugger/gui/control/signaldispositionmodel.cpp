/*
 * Keeps a flat table of signals and a map of the actions chosen for them, and provides the
 * delegate that edits the action column with a combo box. The view reads cells through data(), and
 * a pick in the combo box travels through commitData() and setModelData() to setData(), which
 * changes the map. The known signals are a static list filled by loadKnownSignals(), while each
 * model sorts its own list. The map is keyed by short name, so sorting rows does not disturb it.
 */
#include "debugger/gui/control/signaldispositionmodel.h"

#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <iterator>

namespace {

QVector<Signal> &knownSignalList()
{
    static QVector<Signal> list;
    return list;
}

// The order is the column order; the dialog sets its delegate on column 2 by number, so
// ActionColumn has to stay there.
enum DispositionColumn { SignalColumn, DescriptionColumn, ActionColumn, DispositionColumnCount };

// These words are the map's values, handed to and from callers, so they stay untranslated, unlike
// the texts from actionText().
const char *const IgnoreWord = "ignore";
const char *const StopWord = "stop";

// The number of a numbered signal (SIG34 gives 34), -1 for a named one.
int signalNumberKey(const QString &shortName)
{
    // SIG34 has a digit at position 3 and gives 34; SIGHUP has an H there and gives -1. The length
    // is tested first because at() needs a valid position.
    if (shortName.size() > 3 && shortName.at(3).isDigit())
        return shortName.midRef(3).toInt();
    return -1;
}

bool isReservedSignal(const QString &shortName)
{
    // The debuggers need these for themselves.
    return shortName == QLatin1String("SIGINT") || shortName == QLatin1String("SIGTRAP");
}

} // namespace

SignalDispositionModel::SignalDispositionModel(const QVector<Signal> &signalList, QObject *parent)
    : QAbstractItemModel(parent), m_signalList(signalList)
{
}

QVector<Signal> SignalDispositionModel::knownSignals()
{
    return knownSignalList();
}

void SignalDispositionModel::setKnownSignals(const QVector<Signal> &signalList)
{
    knownSignalList() = signalList;
}

void SignalDispositionModel::loadKnownSignals()
{
    SystemInfo info;
    if (Portal *portal = Portal::instance()) {
        if (PortalUtils *utils = portal->portalUtils()) {
            const Maybe<SystemInfo> described = utils->getSystemInfo();
            if (described.isValid())
                info = described.value();
        }
    }
    setKnownSignals(info.signalList().toVector());
}

void SignalDispositionModel::setDispositions(const QMap<QString, QString> &dispositions)
{
    beginResetModel();
    m_dispositions = dispositions;
    endResetModel();
}

QString SignalDispositionModel::defaultText(const Signal &signal)
{
    return tr("Default (%0)").arg(signal.defaultDisposition);
}

QString SignalDispositionModel::actionText(const Signal &signal) const
{
    const QString word = m_dispositions.value(signal.shortName);
    // A word other than these two shows as the default, as does a signal with no entry.
    if (word == QLatin1String(IgnoreWord))
        return tr("Ignore");
    if (word == QLatin1String(StopWord))
        return tr("Stop");
    return defaultText(signal);
}

QModelIndex SignalDispositionModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() checks against rowCount() and columnCount(), so out-of-range cells and anything
    // below a row give an invalid index.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex SignalDispositionModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int SignalDispositionModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: rows under a row would repeat the table without end.
    return parent.isValid() ? 0 : m_signalList.size();
}

int SignalDispositionModel::columnCount(const QModelIndex &) const
{
    return DispositionColumnCount;
}

bool SignalDispositionModel::isValidCell(const QModelIndex &index) const
{
    return index.row() >= 0 && index.row() < m_signalList.size() && index.column() >= 0
        && index.column() < DispositionColumnCount;
}

QVariant SignalDispositionModel::data(const QModelIndex &index, int role) const
{
    if (!isValidCell(index))
        return QVariant();
    const Signal &signal = m_signalList.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case SignalColumn:
            return signal.shortName;
        case DescriptionColumn:
            return signal.description;
        default:
            return actionText(signal);
        }
    }
    if (role == Qt::EditRole && index.column() == ActionColumn)
        return m_dispositions.value(signal.shortName);
    return QVariant();
}

bool SignalDispositionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isValidCell(index) || index.column() != ActionColumn)
        return false;
    const QString name = m_signalList.at(index.row()).shortName;
    const QString word = value.toString();
    // The default is stored as no entry at all, so picking it removes the signal from the map.
    if (word.isEmpty())
        m_dispositions.remove(name);
    else
        m_dispositions.insert(name, word);
    // The row keeps its place even when the table is sorted by action; moving it through sort()
    // would reset the model and close the editor in use.
    emit dataChanged(index, index);
    return true;
}

QVariant SignalDispositionModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case SignalColumn:
        return tr("Signal");
    case DescriptionColumn:
        return tr("Description");
    case ActionColumn:
        return tr("Action");
    default:
        return QVariant();
    }
}

Qt::ItemFlags SignalDispositionModel::flags(const QModelIndex &index) const
{
    if (!isValidCell(index))
        return Qt::NoItemFlags;
    // Neither enabled nor editable in any column, so a reserved signal is shown but its action
    // cannot be changed in the view.
    if (isReservedSignal(m_signalList.at(index.row()).shortName))
        return Qt::ItemIsSelectable;
    if (index.column() == ActionColumn)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool SignalDispositionModel::less(const Signal &a, const Signal &b, int column) const
{
    if (column == DescriptionColumn)
        return a.description < b.description;
    if (column == ActionColumn) {
        const QString first = actionText(a);
        const QString second = actionText(b);
        if (first != second)
            return first < second;
    }
    // Named signals share the key -1, so they come before the numbered ones and sort by name among
    // themselves. Numbered ones compare as numbers: SIG9 comes before SIG34, which comparing text
    // would reverse.
    const int keyA = signalNumberKey(a.shortName);
    const int keyB = signalNumberKey(b.shortName);
    if (keyA != keyB)
        return keyA < keyB;
    return a.shortName < b.shortName;
}

void SignalDispositionModel::sort(int column, Qt::SortOrder order)
{
    beginResetModel();
    std::stable_sort(m_signalList.begin(), m_signalList.end(), [this, column, order](const Signal &a, const Signal &b) {
        // Descending order swaps the arguments instead of negating the result: negated, two equal
        // signals would each count as less than the other, which std::stable_sort does not allow.
        return order == Qt::DescendingOrder ? less(b, a, column) : less(a, b, column);
    });
    endResetModel();
}

// ------------------------------------------------------------------ delegate

namespace {

Signal signalOfRow(const QModelIndex &index)
{
    const auto *model = qobject_cast<const SignalDispositionModel *>(index.model());
    return model ? model->signalAt(index.row()) : Signal();
}

} // namespace

QSize SignalDispositionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != ActionColumn)
        return QStyledItemDelegate::sizeHint(option, index);
    // Measured from the default entry whatever the row's choice, so the column width does not
    // depend on what is chosen.
    const QString text = SignalDispositionModel::defaultText(signalOfRow(index));
    const QFontMetrics metrics(option.font);
    // A font 17 high gives 19 and one 11 high gives 16; the style then adds the room for a combo
    // box's frame and arrow.
    const QSize contents(metrics.horizontalAdvance(text), std::max(14, metrics.height()) + 2);
    QStyleOptionComboBox box;
    if (option.widget)
        box.initFrom(option.widget);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ComboBox, &box, contents, option.widget);
}

QWidget *SignalDispositionDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    if (index.column() != ActionColumn)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    // The positions 0, 1 and 2 are what setEditorData() and setModelData() go by. Filled before
    // the connection below, as adding the first entry changes the current index and would write
    // the default over the stored word.
    combo->addItems({SignalDispositionModel::defaultText(signalOfRow(index)), SignalDispositionModel::tr("Ignore"),
                     SignalDispositionModel::tr("Stop")});
    // A choice is written at once, so that no way of leaving the dialog
    // loses it.
    auto *self = const_cast<SignalDispositionDelegate *>(this);
    // When the editor is first loaded with Ignore or Stop this fires too, and writes back the word
    // just read.
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), self,
            [self, combo] { emit self->commitData(combo); });
    return combo;
}

void SignalDispositionDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || index.column() != ActionColumn) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString word = index.data(Qt::EditRole).toString();
    combo->setCurrentIndex(word == QLatin1String(IgnoreWord) ? 1 : word == QLatin1String(StopWord) ? 2 : 0);
}

void SignalDispositionDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || index.column() != ActionColumn) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const int entry = combo->currentIndex();
    // The default entry becomes a null string, which setData() takes as the order to remove the
    // signal.
    model->setData(index,
                   entry == 1 ? QString::fromLatin1(IgnoreWord) : entry == 2 ? QString::fromLatin1(StopWord) : QString(),
                   Qt::EditRole);
}

bool SignalDispositionDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *combo = qobject_cast<QComboBox *>(object);
    if (!combo || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    const auto *press = static_cast<QKeyEvent *>(event);
    // Arrow keys on the keypad and Shift with Tab carry these modifiers and still count. Ctrl and
    // Alt remain, so Alt+Down, for one, stays with the combo box.
    const Qt::KeyboardModifiers modifiers = press->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // A combo box would take the arrow keys to change its entry; here they move between rows.
    static const int handedOn[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Escape, Qt::Key_Up,
                                   Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
    const bool ours = std::find(std::begin(handedOn), std::end(handedOn), press->key()) != std::end(handedOn);
    // The editor lies on the view's viewport.
    QWidget *viewport = combo->parentWidget();
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    if (!ours || modifiers != Qt::NoModifier || !view)
        return QStyledItemDelegate::eventFilter(object, event);
    // The choice is already written (createEditor); the list closes and the
    // view, holding the focus again, takes the key as its own.
    emit closeEditor(combo, QAbstractItemDelegate::NoHint);
    // A copy on the stack is enough, since sendEvent() returns only after delivery. Returning true
    // then keeps the original key from the combo box, which would otherwise act on it as well.
    QKeyEvent again(QEvent::KeyPress, press->key(), press->modifiers(), press->text(), press->isAutoRepeat(),
                    ushort(press->count()));
    QCoreApplication::sendEvent(view, &again);
    return true;
}
