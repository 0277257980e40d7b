#pragma once

// Find in a text widget: the find support of one widget, the aggregate
// that joins it with its widget, the place below a widget where the find
// tool bar appears, and the process-wide find system that owns the one
// tool bar and sends its requests to the current find support.

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace Scrivel {

class BaseTextFind : public QObject
{
    Q_OBJECT

public:
    explicit BaseTextFind(QPlainTextEdit *editor);

    QPlainTextEdit *editor() const { return m_editor; }
    // Selects the next match from the cursor, wrapping round once. False
    // when the text does not occur.
    bool findText(const QString &text, QTextDocument::FindFlags flags);
    // Limits the search to the selection (a null cursor: the whole text).
    void setFindScope(const QTextCursor &scope);
    void highlightAll(const QString &text, QTextDocument::FindFlags flags);

signals:
    void highlightAllRequested(const QString &text, QTextDocument::FindFlags flags);
    void findScopeChanged(const QTextCursor &scope);

private:
    QPointer<QPlainTextEdit> m_editor;
    QTextCursor m_scope;
};

// Joins objects that stand for one thing (a widget and its find support),
// so that one can be found from the other. Owned by the first object added;
// a component's deletion removes it.
class Aggregate : public QObject
{
    Q_OBJECT

public:
    explicit Aggregate(QObject *parent = nullptr) : QObject(parent) {}

    void add(QObject *component);
    template<typename T> T *component() const
    {
        for (QObject *o : m_components) {
            if (T *t = qobject_cast<T *>(o))
                return t;
        }
        return nullptr;
    }
    static Aggregate *parentAggregate(QObject *component);

private:
    QList<QObject *> m_components;
};

class FindToolBar;

// The place below a widget where the find tool bar shows while that
// widget's find support is current.
class FindToolBarPlaceHolder : public QWidget
{
    Q_OBJECT

public:
    FindToolBarPlaceHolder(QWidget *owner, QWidget *parent);
    ~FindToolBarPlaceHolder() override;

    QWidget *owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
};

class FindSystem : public QObject
{
    Q_OBJECT

public:
    // Made on first use, a child of the application.
    static FindSystem *instance();
    // Null until instance() made it, and after the application ended it.
    static FindSystem *existingInstance();

    // The find support of the widget that has (or last had) focus.
    BaseTextFind *currentFind() const { return m_current; }
    void setCurrentFind(BaseTextFind *find);

    QString findText() const;
    void setFindText(const QString &text);
    bool isCaseSensitive() const { return m_caseSensitive; }
    bool useFakeVim() const { return m_useFakeVim; }
    QWidget *findToolBarWidget() const;
    bool isFindToolBarOpen() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void openFindToolBar(bool focus = true);
    // Opens the tool bar and searches once in that direction.
    void openFindToolBarInDirection(bool backwards);
    void closeFindToolBar();
    // Searches the find text again; false when not found.
    bool find(bool backwards);
    void setUseFakeVim(bool on) { m_useFakeVim = on; }
    void setCaseSensitive(bool on);

signals:
    void findResult(bool found);

private:
    explicit FindSystem(QObject *parent);
    FindToolBarPlaceHolder *placeHolderFor(BaseTextFind *find) const;
    void placeToolBar();

    QPointer<BaseTextFind> m_current;
    QPointer<QWidget> m_toolBar;
    QLineEdit *m_findEdit = nullptr;
    QCheckBox *m_caseBox = nullptr;
    bool m_caseSensitive = false;
    bool m_useFakeVim = false;
};

} // namespace Scrivel
