#include "editor/textblockuserdata.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

namespace Scrivel {

namespace {

QChar matchingParenthesisOf(QChar c)
{
    switch (c.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case ')': return QLatin1Char('(');
    case ']': return QLatin1Char('[');
    case '}': return QLatin1Char('{');
    default: return QChar();
    }
}

// Walks from `from` in steps of `step` counting nesting of open/close;
// the position of the partner, or -1.
int scanForPartner(const QTextDocument *doc, int from, int step, QChar open, QChar close)
{
    int depth = 0;
    const int end = doc->characterCount();
    for (int pos = from; pos >= 0 && pos < end; pos += step) {
        const QChar c = doc->characterAt(pos);
        if (c == open)
            ++depth;
        else if (c == close && --depth == 0)
            return pos;
    }
    return -1;
}

} // namespace

TextBlockUserData::MatchType TextBlockUserData::matchCursorForward(QTextCursor *cursor)
{
    const QTextDocument *doc = cursor->document();
    const int pos = cursor->position();
    const QChar c = doc->characterAt(pos);
    if (c != QLatin1Char('(') && c != QLatin1Char('[') && c != QLatin1Char('{'))
        return NoMatch;
    const int partner = scanForPartner(doc, pos, 1, c, matchingParenthesisOf(c));
    if (partner < 0)
        return Mismatch;
    cursor->setPosition(partner + 1);
    return Match;
}

TextBlockUserData::MatchType TextBlockUserData::matchCursorBackward(QTextCursor *cursor)
{
    const QTextDocument *doc = cursor->document();
    const int pos = cursor->position() - 1;
    const QChar c = pos >= 0 ? doc->characterAt(pos) : QChar();
    if (c != QLatin1Char(')') && c != QLatin1Char(']') && c != QLatin1Char('}'))
        return NoMatch;
    const int partner = scanForPartner(doc, pos, -1, c, matchingParenthesisOf(c));
    if (partner < 0)
        return Mismatch;
    cursor->setPosition(partner);
    return Match;
}

namespace {

class BlockDataStore : public QObject
{
public:
    explicit BlockDataStore(QTextDocument *doc) : QObject(doc) { setObjectName(storeName()); }
    static QString storeName() { return QStringLiteral("scrivel-block-data"); }
    QHash<int, TextBlockUserData> data;
};

} // namespace

TextBlockUserData *BaseTextDocumentLayout::userData(const QTextBlock &block, bool create)
{
    if (!block.isValid() || !block.document())
        return nullptr;
    QTextDocument *doc = const_cast<QTextDocument *>(block.document());
    auto *store = static_cast<BlockDataStore *>(
        doc->findChild<QObject *>(BlockDataStore::storeName(), Qt::FindDirectChildrenOnly));
    if (!store) {
        if (!create)
            return nullptr;
        store = new BlockDataStore(doc);
    }
    auto it = store->data.find(block.blockNumber());
    if (it == store->data.end()) {
        if (!create)
            return nullptr;
        it = store->data.insert(block.blockNumber(), TextBlockUserData());
    }
    return &it.value();
}

} // namespace Scrivel
