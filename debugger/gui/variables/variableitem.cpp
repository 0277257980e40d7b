/*
 * Turns one row of the variable model into display texts, settings, comparison results and a
 * debugger expression. The constructor resolves the index to a Variable and its comparison data;
 * type, text and language are then read through currentValue(), so they describe the same value.
 * Language and override language can climb through parent() towards the root, whereas override
 * type, view mode and vector come from the item's own settings. expression() walks that parent
 * chain, joins the names from the top down and passes Fortran results through fortranSubscripts();
 * displayName() takes an array element's subscripts from the result.
 */
#include "debugger/gui/variables/variableitem.h"

#include "common/sourcelanguage.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variablesparkline.h"
#include "debugger/gui/variables/variableviewmode.h"
#include "debugger/gui/variables/variableviewsettings.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variable.h"
#include "protocol/replies/variablesresponse.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

// A free function has no class context of its own, so the translation context is named here.
QString itemTr(const char *text)
{
    return QCoreApplication::translate("VariableItem", text);
}

// True for ":", "*:", ":*" and "*:*", spaces around them ignored; a bounded section such as "1:5"
// is not a full range.
bool isFullRangeSubscript(const QString &subscript)
{
    static const QRegularExpression fullRange(QStringLiteral("^\\*?:\\*?$"));
    return fullRange.match(subscript.trimmed()).hasMatch();
}

// The position of the "(" that opens the group closed at `close`, or -1.
int openingParenthesis(const QString &text, int close)
{
    int depth = 0;
    for (int i = close; i >= 0; --i) {
        if (text.at(i) == QLatin1Char(')'))
            ++depth;
        else if (text.at(i) == QLatin1Char('(') && --depth == 0)
            return i;
    }
    return -1;
}

// a(:,3)(2) -> a(2,3): the second list's subscripts take the places of the
// first list's full ranges in turn; any left over are added at the end.
QString mergeTrailingSubscriptGroups(const QString &expression)
{
    if (!expression.endsWith(QLatin1Char(')')))
        return expression;
    const int secondOpen = openingParenthesis(expression, expression.size() - 1);
    // The test for secondOpen < 1 comes first because it covers both "not found" (-1) and a list
    // at the very start, where at(secondOpen - 1) would be out of range.
    if (secondOpen < 1 || expression.at(secondOpen - 1) != QLatin1Char(')'))
        return expression;
    const int firstOpen = openingParenthesis(expression, secondOpen - 1);
    if (firstOpen < 0)
        return expression;
    const QString firstGroup = expression.mid(firstOpen, secondOpen - firstOpen);
    static const QRegularExpression fullRange(QStringLiteral("[(,]\\*?:\\*?[,)]"));
    // Without a full range in the first list there is no place to fill, so a(1,2)(3) stays as it
    // is.
    if (!fullRange.match(firstGroup).hasMatch())
        return expression;

    QStringList first = firstGroup.mid(1, firstGroup.size() - 2).split(QLatin1Char(','));
    const QString secondGroup = expression.mid(secondOpen);
    const QStringList second = secondGroup.mid(1, secondGroup.size() - 2).split(QLatin1Char(','));
    int next = 0;
    for (QString &subscript : first) {
        // The range test comes second so that next moves only when a subscript is really replaced:
        // for a(:,3)(2), ":" takes "2" and "3" is kept.
        if (next < second.size() && isFullRangeSubscript(subscript))
            subscript = second.at(next++);
    }
    // Leftovers keep their order: a(:)(1,2) fills the range with 1 and appends 2, giving a(1,2).
    for (; next < second.size(); ++next)
        first << second.at(next);
    return expression.left(firstOpen) + QLatin1Char('(') + first.join(QLatin1Char(',')) + QLatin1Char(')');
}

// a[1][2] -> a(2,1): C brackets, innermost last, become one Fortran list,
// innermost first.
QString fortranPart(const QString &part)
{
    if (!part.contains(QLatin1Char('[')))
        return part;
    QStringList pieces = part.split(QLatin1Char('['));
    const QString head = pieces.takeFirst();
    QStringList subscripts;
    // Walking backwards reverses the order: "a[1][2]" splits into "a", "1]" and "2]", and the
    // subscripts are gathered as 2, then 1.
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        QString piece = *it;
        const int close = piece.lastIndexOf(QLatin1Char(']'));
        if (close >= 0)
            piece.remove(close, 1);
        subscripts << piece;
    }
    return head + QLatin1Char('(') + subscripts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Step of expression(): the name of one element of the chain joined to what
// was built so far.
QString joinName(const QString &built, const QString &name, int position, bool last, bool fortran, int mode)
{
    // Must precede the test for angle brackets, which would otherwise make a cast of it. The name
    // stands alone, whatever was built before.
    if (name == QLatin1String("<return value>"))
        return name;
    // A name in angle brackets denotes a base class part and becomes a cast of the parent's
    // expression. With built "d" and name "<Base>" the last element gives "(Base)(d)"; when a
    // member follows, the outer parentheses make "((Base)(d)).x" apply to the cast result.
    if (name.startsWith(QLatin1Char('<')) && name.endsWith(QLatin1Char('>'))) {
        const QString base = name.mid(1, name.size() - 2);
        if (!last || (mode & VariableItem::DoubleParenthesisedCasts))
            return QStringLiteral("((%1)(%2))").arg(base, built);
        return QStringLiteral("(%1)(%2)").arg(base, built);
    }
    if (name.startsWith(QLatin1Char('[')))
        return built + name;
    // Below the first position the name only signals a dereference, and its text is replaced by
    // what was built: "p" gives "*(p)". At the first position nothing is built yet, so the name
    // itself is used.
    if (name.startsWith(QLatin1Char('*')))
        return position > 1 ? QStringLiteral("*(%1)").arg(built) : name;
    if (!built.isEmpty())
        return built + (fortran ? QLatin1Char('%') : QLatin1Char('.')) + name;
    return name;
}

} // namespace

VariableItem::VariableItem(const VariableModel *model, const QModelIndex &index)
    : m_model(model), m_index(index), m_variable(model ? model->variableOf(index) : nullptr)
{
    if (!m_model || !m_variable)
        return;
    // The pointer refers into the model's own container, so the item must not outlive a change to
    // it. An absent entry leaves m_itemData null, which the comparison readers take as "not
    // compared".
    auto data = m_model->m_itemData.constFind(m_variable);
    if (data != m_model->m_itemData.constEnd())
        m_itemData = &data.value();
}

const VariableViewSettings *VariableItem::settings() const
{
    // A separate flag is needed because null is a valid result of the lookup; testing the pointer
    // would repeat the search for each item without settings. The model's settings are tested for
    // emptiness first, which saves building the key.
    if (!m_settingsLookedUp) {
        m_settingsLookedUp = true;
        if (m_model && m_variable && !m_model->m_settings.isEmpty())
            m_settings = m_model->settingsAt(m_model->settingsKey(m_index));
    }
    return m_settings;
}

VariableItem VariableItem::parent() const
{
    if (!m_model || !m_index.isValid())
        return VariableItem();
    // For a top-level row the model returns an invalid index, which makes the root item; the
    // root's own parent is the null item. Loops and recursion up the chain end on these two.
    return VariableItem(m_model, m_model->parent(m_index));
}

VariableItem VariableItem::child(int row) const
{
    if (!m_model || !m_variable)
        return VariableItem();
    // Children hang under column 0, so an item made for another column must first move to its
    // sibling there. For the root, sibling() of an invalid index is again invalid, which addresses
    // the top level.
    const QModelIndex index = m_model->index(row, 0, m_index.sibling(m_index.row(), 0));
    if (!index.isValid())
        return VariableItem();
    return VariableItem(m_model, index);
}

bool VariableItem::hasChildren() const
{
    return m_model && m_variable && m_model->hasChildren(m_index.isValid() ? m_index.sibling(m_index.row(), 0) : m_index);
}

int VariableItem::rowCount() const
{
    return m_model && m_variable ? m_model->rowCount(m_index.isValid() ? m_index.sibling(m_index.row(), 0) : m_index)
                                 : 0;
}

VariableItem VariableItem::itemWithTag(int tag) const
{
    if (!m_model)
        return VariableItem();
    const QModelIndex found = m_model->findByTag(tag, m_index);
    return found.isValid() ? VariableItem(m_model, found) : VariableItem();
}

Value *VariableItem::currentValue() const
{
    if (!m_variable)
        return nullptr;
    // Values take precedence, and the first aggregate serves only when there are none. The pointer
    // stays owned by the Variable.
    if (!m_variable->values().empty())
        return m_variable->values().begin()->second.get();
    if (!m_variable->aggregates().empty())
        return m_variable->aggregates().front().get();
    return nullptr;
}

bool VariableItem::isLeaf() const
{
    // An item without a value is no leaf either, so a false result doesn't prove that there are
    // children.
    const Value *value = currentValue();
    return value && !value->hasChildren();
}

QString VariableItem::name() const
{
    return m_variable ? m_variable->name() : QString();
}

QString VariableItem::displayName() const
{
    if (!m_variable)
        return QString();
    const QString subscripts = fortranSubscriptsForName();
    // Null, not empty, means "no Fortran subscripts", and the plain name is then shown.
    return subscripts.isNull() ? m_variable->name() : subscripts;
}

QString VariableItem::fortranSubscriptsForName() const
{
    if (!name().startsWith(QLatin1Char('[')) || language() != LanguageFortran)
        return QString();
    // The whole expression is needed because one element's name holds a single subscript: for
    // "[2]" below "[1]" of a, the expression is a(2,1) and the name shown is "(2,1)".
    const QString plain = expression(PlainExpression);
    const int open = plain.lastIndexOf(QLatin1Char('('));
    const int close = plain.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return QString();
    return plain.mid(open, close - open + 1);
}

QString VariableItem::valueText() const
{
    const Value *value = currentValue();
    return value ? value->text() : QString();
}

// Null means "not editable" and an empty string means "editable but empty", so each refusal must
// return QString() and never "".
QString VariableItem::editableValueText() const
{
    const Value *value = currentValue();
    if (!value)
        return QString();
    if (value->type() == QLatin1String("std::string") || value->type() == QLatin1String("std::__cxx11::string"))
        return QString();
    QString text = value->text();
    if (text.isEmpty() && hasChildren())
        return QString();
    // A null text from the value would read as a refusal, so it is made empty here.
    if (text.isNull())
        text = QLatin1String("");
    // Drops the quoted text that follows a number or address: 0x4006 "abc" is edited as 0x4006.
    // This has to come before the character tests, since the quoted part may contain brackets or
    // commas.
    const int quoted = text.indexOf(QLatin1String(" \""));
    if (quoted >= 0)
        text.truncate(quoted);
    // Lets a complex number such as "(1,2)" through the next test, which refuses other texts with
    // parentheses or commas. "(1, 2)" contains a space and is refused.
    const bool complexPair = text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))
        && text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char(' '));
    if (!complexPair
        && (text.contains(QLatin1Char('(')) || text.contains(QLatin1Char(')')) || text.contains(QLatin1Char(','))))
        return QString();
    for (QChar c : QStringLiteral("{}[]<>*&")) {
        if (text.contains(c))
            return QString();
    }
    return text;
}

QString VariableItem::type() const
{
    const Value *value = currentValue();
    return value ? value->type() : QString();
}

bool VariableItem::dynamicTypeDiffers() const
{
    // A run-time type containing "?" is treated as unknown and never leads to a cast.
    const Value *value = currentValue();
    return value && !value->rttiType().isEmpty() && value->rttiType() != value->type()
        && !value->rttiType().contains(QLatin1Char('?'));
}

int VariableItem::language() const
{
    // The search goes from the value to its children's language, then the model's default at the
    // root, else to the parent. An item without a value ends it with 0, also when reached from a
    // child.
    const Value *value = currentValue();
    if (!value)
        return 0;
    if (value->language() != 0)
        return value->language();
    if (value->hasChildren() && value->children()->language() != 0)
        return value->children()->language();
    if (isRoot())
        return m_model->defaultLanguage();
    return parent().language();
}

QString VariableItem::languageName() const
{
    return languageDisplayName(language());
}

bool VariableItem::changed() const
{
    return m_variable && m_variable->isChanged();
}

int VariableItem::tag() const
{
    return m_variable ? m_variable->tag() : 0;
}

bool VariableItem::hasCompleteValue() const
{
    const Value *value = currentValue();
    return value && !value->text().isEmpty() && !value->isTruncated();
}

bool VariableItem::isElisionMarker() const
{
    if (!m_variable || m_variable->values().empty())
        return false;
    // Looks at values only, so an item that has just aggregates is never a marker.
    const Value &first = *m_variable->values().begin()->second;
    return !first.hasChildren() && first.text().endsWith(QLatin1String("..."));
}

bool VariableItem::lastChildIsElision() const
{
    const int rows = rowCount();
    return rows > 0 && child(rows - 1).isElisionMarker();
}

bool VariableItem::isDereferencedPointer() const
{
    return rowCount() > 0 && child(0).name().startsWith(QLatin1Char('*'));
}

bool VariableItem::isUpcShared() const
{
    // The word boundaries matter: "shared int" matches, while "shared_ptr<int>" doesn't, because
    // "_" counts as a word character.
    static const QRegularExpression shared(QStringLiteral("\\bshared\\b"));
    if (shared.match(type()).hasMatch())
        return true;
    const QString text = valueText();
    return text.startsWith(QLatin1Char('<')) && (text.contains(QLatin1String("upc_")) || text.contains(QLatin1String("uda_")));
}

bool VariableItem::isBusy() const
{
    return valueText().contains(QLatin1String("one or more threads are busy"));
}

QString VariableItem::overrideType() const
{
    return settings() ? settings()->overrideType() : QString();
}

int VariableItem::overrideLanguage() const
{
    // The root ends the recursion, so the nearest ancestor with an override wins and 0 means that
    // none has one.
    if (!m_variable || isRoot())
        return 0;
    if (settings() && settings()->overrideLanguage() != 0)
        return settings()->overrideLanguage();
    return parent().overrideLanguage();
}

int VariableItem::viewMode() const
{
    return settings() ? settings()->viewMode() : ViewModeDefault;
}

int VariableItem::vector() const
{
    return settings() ? settings()->vector() : 0;
}

bool VariableItem::processesDiffer() const
{
    // Without comparison data the processes count as equal.
    return m_itemData && m_itemData->equalCount() != m_itemData->comparedCount();
}

QPixmap VariableItem::sparkline() const
{
    if (m_itemData)
        return m_itemData->sparkline();
    return m_model ? m_model->emptySparkline() : VariableSparkline();
}

QString VariableItem::rangeText() const
{
    if (!m_itemData)
        return QString();
    const QString text = m_itemData->valueSummary().text();
    // Keeps null for "no comparison data"; data with no summary text gives an empty string.
    return text.isNull() ? QLatin1String("") : text;
}

bool VariableItem::summaryIsRange() const
{
    return m_itemData && m_itemData->valueSummary().isRange();
}

QString VariableItem::toolTip() const
{
    QStringList lines;
    const QString valueType = type();
    if (!valueType.isNull())
        lines << itemTr("Type: %1").arg(valueType);
    if (viewMode() != ViewModeDefault)
        lines << itemTr("View Mode: %1").arg(viewModeDisplayName(viewMode()));
    if (language() != 0)
        lines << itemTr("Language: %1").arg(languageName());
    if (changed())
        lines << itemTr("Value changed");
    if (m_itemData) {
        const QString range = m_itemData->rangeText();
        if (!range.isEmpty())
            lines << itemTr("Range: %1").arg(range);
        // A count makes sense only with more than one value compared and a text that is neither
        // empty nor truncated.
        if (m_itemData->comparedCount() > 1 && hasCompleteValue()) {
            const QString members = m_itemData->acrossThreads()
                ? Nomenclature::threadsTerm(false, true, false, true)
                : Nomenclature::processesTerm(false, true, false, true);
            lines << itemTr("%1/%2 %3 equal")
                         .arg(m_itemData->equalCount())
                         .arg(m_itemData->comparedCount())
                         .arg(members);
        }
    }
    if (!valueText().isEmpty())
        lines << itemTr("Value: %1").arg(valueText());
    return lines.join(QLatin1Char('\n'));
}

QString VariableItem::expression(int mode, int *fixedSubscripts) const
{
    // Set before the early return, so the caller's counter is defined for a null item too.
    if (fixedSubscripts)
        *fixedSubscripts = 0;
    if (!m_model || !m_variable)
        return QString();
    const bool fortran = language() == LanguageFortran;
    const bool quote = m_model->quoteHashNames();
    const QString prefix = m_model->expressionPrefix();

    // Ordered from the top-level variable down to this item; the root is left out because it
    // denotes no expression. For the root itself the chain is empty.
    QList<VariableItem> chain;
    for (VariableItem x = *this; !x.isNull() && !x.isRoot(); x = x.parent())
        chain.prepend(x);

    QString built;
    for (int i = 0; i < chain.size(); ++i) {
        const VariableItem &x = chain.at(i);
        const int position = i + 1;
        const bool last = position == chain.size();
        // A leading "*" or single cast binds less tightly than the "." or "[" that may follow, so
        // it is enclosed first: p, its dereference and member x give "p", "*(p)" and "(*(p)).x". A
        // form starting with "((" is left alone.
        if (built.startsWith(QLatin1Char('*'))
            || (built.startsWith(QLatin1Char('(')) && !built.startsWith(QLatin1String("(("))))
            built = QLatin1Char('(') + built + QLatin1Char(')');
        QString name = x.name();
        if (quote && name.contains(QLatin1Char('#')))
            name = QLatin1Char('\'') + name + QLatin1Char('\'');
        if (position == 1)
            name = prefix + name;
        built = joinName(built, name, position, last, fortran, mode);
        // An ancestor's cast is always applied, since the members below it may exist only in that
        // type. The item's own cast is added only for RequestForm. An override type wins over the
        // run-time type.
        if ((!last || (mode & RequestForm)) && (x.hasOverrideType() || x.dynamicTypeDiffers())) {
            const QString cast = x.hasOverrideType() ? x.overrideType() : x.currentValue()->rttiType();
            if (!cast.isEmpty()) {
                built = (!last || (mode & DoubleParenthesisedCasts)) ? QStringLiteral("((%1)(%2))").arg(cast, built)
                                                                       : QStringLiteral("(%1)(%2)").arg(cast, built);
            }
        }
    }

    if (fortran) {
        // An element that is itself an array gets one full range for each array level below it, so
        // a[1] with one more level becomes a[1][:] and then a(:,1). This must come before the
        // conversion to Fortran lists.
        if (built.endsWith(QLatin1Char(']'))) {
            for (VariableItem x = *this; x.rowCount() > 0 && x.child(0).name().startsWith(QLatin1Char('['));
                 x = x.child(0))
                built += QLatin1String("[:]");
        }
        built = fortranSubscripts(built);
    }

    // Built from the inside out: the vector wraps the expression, the view mode goes before that,
    // and the language comes first. With vector 4, a becomes "(*(a))@4".
    if (mode & RequestForm) {
        if (vector() != 0)
            built = QStringLiteral("(*(%1))@%2").arg(built).arg(vector());
        if (!(mode & NoViewModePrefix) && viewMode() != ViewModeDefault)
            built = QLatin1Char('/') + viewModeFormatLetter(viewMode()) + QLatin1Char(' ') + built;
        if (overrideLanguage() != 0)
            built = QLatin1Char('[') + languageDisplayName(overrideLanguage()) + QLatin1Char(']') + built;
    }
    built.remove(QLatin1String("static "));

    if (fixedSubscripts) {
        const QString tail = built.mid(qMax(0, built.lastIndexOf(QLatin1Char('('))));
        static const QRegularExpression leadingRange(QStringLiteral("\\(\\*?:\\*?[,)]"));
        // Entries less full ranges leaves the fixed ones: "(:,:,4)" has two commas and two colons,
        // so 2 + 1 - 2 = 1.
        if (built.contains(QLatin1Char('(')) && leadingRange.match(tail).hasMatch())
            *fixedSubscripts = tail.count(QLatin1Char(',')) + 1 - tail.count(QLatin1Char(':'));
    }
    return built;
}

QString VariableItem::fortranSubscripts(const QString &expression)
{
    // Splitting at "]%" takes the bracket away, so it is put back on all parts but the last. Each
    // component then converts its own brackets: a[1][2]%b[3] gives "a[1][2]" and "b[3]". A "%"
    // after a plain name stays inside its part.
    const QStringList parts = expression.split(QStringLiteral("]%"));
    QString rebuilt;
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        if (i + 1 < parts.size())
            part += QLatin1Char(']');
        if (i > 0)
            rebuilt += QLatin1Char('%');
        rebuilt += fortranPart(part);
    }
    return mergeTrailingSubscriptGroups(rebuilt);
}
