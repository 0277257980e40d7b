/*
 * Checks a typed rank list in two stages, first the shape of the text and then whether the ranks
 * it names are allowed.
 */
#include "gui/processsetvalidator.h"

ProcessSetValidator::ProcessSetValidator(const ProcessSet &allowed, QObject *parent)
    : QRegExpValidator(QRegExp(QStringLiteral("(\\d+(-\\d+)?)+(,(\\d+(-\\d+)?))*"), Qt::CaseSensitive, QRegExp::RegExp),
                       parent),
      m_allowed(allowed)
{
}

QValidator::State ProcessSetValidator::validate(QString &input, int &pos) const
{
    const int cursor = pos;
    State state = QRegExpValidator::validate(input, pos);
    if (state != Acceptable) {
        // The failed check may have moved pos. The text up to the cursor is then tried alone, so
        // text after the cursor does not by itself make the input Invalid.
        pos = cursor;
        QString typed = input.left(cursor);
        int typedPos = cursor;
        state = QRegExpValidator::validate(typed, typedPos);
        if (state != Acceptable)
            return state;
    }
    ProcessSet ranks;
    if (!parseRanks(input, &ranks))
        return Intermediate;
    // Equal counts mean no rank lies outside the allowed set: with 0-7 allowed, 6-9 keeps 2 of 4
    // and stays Intermediate.
    return ranks.intersected(m_allowed).count() == ranks.count() ? Acceptable : Intermediate;
}

void ProcessSetValidator::normalize(QString &input) const
{
    ProcessSet ranks;
    parseRanks(input, &ranks);
    input = ranks.intersected(m_allowed).toString();
}

bool ProcessSetValidator::parseRanks(const QString &text, ProcessSet *ranks)
{
    *ranks = ProcessSet();
    return ranks->parse(text);
}

#include "moc_processsetvalidator.cpp"
