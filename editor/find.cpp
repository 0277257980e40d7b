/*
 * Runs searches in a text widget from one tool bar that moves between widgets. The buttons and the
 * Return key lead to FindSystem::find, which turns the direction and case setting into flags and
 * hands them with the field's text to the current BaseTextFind, which selects the match in its
 * editor. To show the bar, the system looks for the place holder whose owner is that editor and
 * reparents the bar into it. A place holder that is destroyed first gives the bar back, so the bar
 * can be shown elsewhere later.
 */
#include "editor/find.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

namespace Scrivel {

namespace {

const char aggregateProperty[] = "_scrivel_aggregate";

} // namespace

BaseTextFind::BaseTextFind(QPlainTextEdit *editor) : QObject(editor), m_editor(editor) {}

// QTextDocument::find starts past the cursor's selection, so repeated calls step from match to
// match. A match outside the scope counts as none: with a scope of 10 to 20 and the cursor at 50,
// a hit at 60 is rejected and the search restarts at 10.
bool BaseTextFind::findText(const QString &text, QTextDocument::FindFlags flags)
{
    if (!m_editor || text.isEmpty())
        return false;
    QTextDocument *doc = m_editor->document();
    const bool backwards = flags & QTextDocument::FindBackward;
    const bool scoped = !m_scope.isNull() && m_scope.hasSelection();
    const int scopeStart = scoped ? m_scope.selectionStart() : 0;
    const int scopeEnd = scoped ? m_scope.selectionEnd() : doc->characterCount();
    auto inScope = [&](const QTextCursor &c) {
        return !c.isNull() && c.selectionStart() >= scopeStart && c.selectionEnd() <= scopeEnd;
    };

    QTextCursor found = doc->find(text, m_editor->textCursor(), flags);
    if (!inScope(found)) {
        // Once round: from the other end of the scope.
        QTextCursor wrap(doc);
        // characterCount() includes the final paragraph separator, so the last valid position is
        // one less: "abc" counts 4 and a backward search wraps to 3. A scope's end is already a
        // valid position and needs no correction.
        wrap.setPosition(backwards ? scopeEnd - (scoped ? 0 : 1) : scopeStart);
        found = doc->find(text, wrap, flags);
    }
    if (!inScope(found))
        return false;
    m_editor->setTextCursor(found);
    return true;
}

void BaseTextFind::setFindScope(const QTextCursor &scope)
{
    m_scope = scope;
    emit findScopeChanged(scope);
}

void BaseTextFind::highlightAll(const QString &text, QTextDocument::FindFlags flags)
{
    emit highlightAllRequested(text, flags);
}

void Aggregate::add(QObject *component)
{
    if (!component || m_components.contains(component))
        return;
    // This test must come before the append, as it recognises the first component by the empty
    // list. An aggregate that already has a parent keeps it.
    if (m_components.isEmpty() && !parent())
        setParent(component);
    m_components.append(component);
    component->setProperty(aggregateProperty, QVariant::fromValue<QObject *>(this));
    // The list holds raw pointers, so a dying component has to be taken out before component() can
    // cast it. With the aggregate as context, the connection ends when the aggregate goes first.
    connect(component, &QObject::destroyed, this, [this](QObject *gone) { m_components.removeAll(gone); });
}

Aggregate *Aggregate::parentAggregate(QObject *component)
{
    if (!component)
        return nullptr;
    return qobject_cast<Aggregate *>(component->property(aggregateProperty).value<QObject *>());
}

FindToolBarPlaceHolder::FindToolBarPlaceHolder(QWidget *owner, QWidget *parent)
    : QWidget(parent), m_owner(owner)
{
    setLayout(new QVBoxLayout);
    layout()->setContentsMargins(0, 0, 0, 0);
    setVisible(false);
}

FindToolBarPlaceHolder::~FindToolBarPlaceHolder()
{
    // The tool bar belongs to the find system; keep it when this goes.
    FindSystem *system = FindSystem::existingInstance();
    // The base destructor deletes child widgets, and the system keeps plain pointers to the bar's
    // field and check box, so the bar must be detached here. Asking for the existing instance
    // avoids creating a system during teardown.
    if (QWidget *bar = system ? system->findToolBarWidget() : nullptr) {
        if (bar->parentWidget() == this) {
            bar->hide();
            bar->setParent(nullptr);
        }
    }
}

namespace {

// The QPointer turns null by itself when the application deletes the system, which is how
// existingInstance() comes to return null afterwards.
QPointer<FindSystem> &theFindSystem()
{
    static QPointer<FindSystem> system;
    return system;
}

} // namespace

FindSystem *FindSystem::instance()
{
    QPointer<FindSystem> &system = theFindSystem();
    if (!system)
        system = new FindSystem(qApp);
    return system;
}

FindSystem *FindSystem::existingInstance()
{
    return theFindSystem();
}

FindSystem::FindSystem(QObject *parent) : QObject(parent)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("findToolBar"));
    auto *box = new QHBoxLayout(bar);
    box->setContentsMargins(4, 2, 4, 2);
    m_findEdit = new QLineEdit(bar);
    m_findEdit->setPlaceholderText(tr("Find"));
    m_caseBox = new QCheckBox(tr("Case sensitive"), bar);
    auto *previous = new QToolButton(bar);
    previous->setText(tr("Previous"));
    auto *next = new QToolButton(bar);
    next->setText(tr("Next"));
    auto *close = new QToolButton(bar);
    close->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    close->setText(tr("Close"));
    box->addWidget(m_findEdit, 1);
    box->addWidget(previous);
    box->addWidget(next);
    box->addWidget(m_caseBox);
    box->addWidget(close);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { find(false); });
    connect(previous, &QToolButton::clicked, this, [this] { find(true); });
    connect(next, &QToolButton::clicked, this, [this] { find(false); });
    // Changing the box takes effect at the next search; it does not start one.
    connect(m_caseBox, &QCheckBox::toggled, this, [this](bool on) { m_caseSensitive = on; });
    connect(close, &QToolButton::clicked, this, &FindSystem::closeFindToolBar);
    // Escape closes the bar from its field too, before any shortcut of the
    // window sees the key.
    m_findEdit->installEventFilter(this);
    bar->hide();
    m_toolBar = bar;
    // The tool bar has no parent while no place holder shows it.
    connect(this, &QObject::destroyed, bar, [bar] {
        if (!bar->parentWidget())
            delete bar;
    });
}

bool FindSystem::eventFilter(QObject *watched, QEvent *event)
{
    // Accepting the ShortcutOverride makes Qt deliver Escape as an ordinary key press, and the bar
    // closes on that second event. Escape with a modifier goes on to the field.
    if (watched == m_findEdit && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                closeFindToolBar();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// An open bar follows to the new widget; with a null find or no matching place holder it stays
// where it is.
void FindSystem::setCurrentFind(BaseTextFind *find)
{
    if (m_current == find)
        return;
    m_current = find;
    if (isFindToolBarOpen())
        placeToolBar();
}

QString FindSystem::findText() const
{
    return m_findEdit->text();
}

void FindSystem::setFindText(const QString &text)
{
    m_findEdit->setText(text);
}

QWidget *FindSystem::findToolBarWidget() const
{
    return m_toolBar;
}

bool FindSystem::isFindToolBarOpen() const
{
    // isHidden() reports an explicit hide, so the bar still counts as open while a window around
    // it is not visible.
    return m_toolBar && !m_toolBar->isHidden();
}

FindToolBarPlaceHolder *FindSystem::placeHolderFor(BaseTextFind *find) const
{
    if (!find || !find->editor())
        return nullptr;
    QWidget *owner = find->editor();
    // Climbs from the editor's parent and searches all descendants of each ancestor, so a place
    // holder need not be a sibling of the editor; the nearest ancestor that contains a match wins.
    for (QWidget *w = owner->parentWidget(); w; w = w->parentWidget()) {
        for (FindToolBarPlaceHolder *holder : w->findChildren<FindToolBarPlaceHolder *>()) {
            if (holder->owner() == owner)
                return holder;
        }
    }
    return nullptr;
}

void FindSystem::placeToolBar()
{
    FindToolBarPlaceHolder *holder = placeHolderFor(m_current);
    if (!holder || !m_toolBar)
        return;
    if (m_toolBar->parentWidget() != holder) {
        // The place holder left behind is hidden too, so that it takes no room in its layout.
        if (auto *old = qobject_cast<FindToolBarPlaceHolder *>(m_toolBar->parentWidget()))
            old->hide();
        m_toolBar->setParent(holder);
        holder->layout()->addWidget(m_toolBar);
    }
    holder->show();
    // Needed after a move as well, because setParent() hides the widget.
    m_toolBar->show();
}

void FindSystem::openFindToolBar(bool focus)
{
    if (m_current && m_current->editor()) {
        const QString selected = m_current->editor()->textCursor().selectedText();
        // selectedText() marks line breaks with U+2029, so a selection over several lines is not
        // taken over and the field keeps its earlier text.
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
            m_findEdit->setText(selected);
    }
    placeToolBar();
    if (focus) {
        m_findEdit->setFocus(Qt::ShortcutFocusReason);
        m_findEdit->selectAll();
    }
}

void FindSystem::openFindToolBarInDirection(bool backwards)
{
    // A one-line selection becomes the find text first, so the search then goes to its next or
    // previous occurrence.
    openFindToolBar(true);
    find(backwards);
}

void FindSystem::closeFindToolBar()
{
    if (!m_toolBar)
        return;
    m_toolBar->hide();
    if (auto *holder = qobject_cast<FindToolBarPlaceHolder *>(m_toolBar->parentWidget()))
        holder->hide();
    if (m_current && m_current->editor())
        m_current->editor()->setFocus(Qt::OtherFocusReason);
}

// Without a current find support this returns false and emits no findResult.
bool FindSystem::find(bool backwards)
{
    if (!m_current)
        return false;
    QTextDocument::FindFlags flags;
    if (backwards)
        flags |= QTextDocument::FindBackward;
    if (m_caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    const bool found = m_current->findText(findText(), flags);
    // Highlighting has no direction, so the backward flag is dropped. The request goes out after a
    // failed search too, which lets listeners replace the highlights of an earlier text.
    m_current->highlightAll(findText(), flags & ~QTextDocument::FindBackward);
    emit findResult(found);
    return found;
}

void FindSystem::setCaseSensitive(bool on)
{
    m_caseSensitive = on;
    // This fires toggled when the state changes, which stores the same value again and goes no
    // further.
    m_caseBox->setChecked(on);
}

} // namespace Scrivel

#include "moc_find.cpp"
