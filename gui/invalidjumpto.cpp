/*
 * Chooses the wording for a rejected --jump-to argument from the state that PositionString
 * reports. The heading is filled in first for every state, then one switch picks reason and
 * advice. Nothing is parsed or stored here, so the result depends only on the position and the
 * current translation.
 */
#include "gui/invalidjumpto.h"

#include <QCoreApplication>

namespace {

// A free function has no tr() of its own, so the context is named outright. Lookup goes by context
// and exact source text, which is why the callers fill in %1 only after translating.
QString jumpToTr(const char *text)
{
    return QCoreApplication::translate("MainGUI", text);
}

} // namespace

InvalidJumpToExplanation explainInvalidJumpTo(const PositionString &position)
{
    const QString form = jumpToTr("FILE_NAME:LINE_NUMBER[:COLUMN_NUMBER]");
    InvalidJumpToExplanation explanation;
    explanation.heading =
        jumpToTr("A '--jump-to' command-line option was specified, but its argument \"%1\" could not be parsed.")
            .arg(position.text());
    switch (position.state()) {
    case PositionString::TOO_FEW_PARTS:
        explanation.reason = jumpToTr("There are not enough fields to identify a file position.");
        explanation.advice =
            jumpToTr("You must specify at least a file name and a line number, in the form \"%1\".").arg(form);
        break;
    case PositionString::TOO_MANY_PARTS:
        explanation.reason = jumpToTr("There are too many fields for a single file position.");
        explanation.advice =
            jumpToTr("Only a file name, a line number and a column number may be specified, in the form \"%1\".")
                .arg(form);
        break;
    case PositionString::INVALID_FILENAME:
        explanation.reason = jumpToTr("No file name was specified, or the specified name is invalid.");
        explanation.advice = jumpToTr("Kyr cannot show a file without a name.");
        break;
    case PositionString::INVALID_LINE_NUMBER:
        explanation.reason = jumpToTr("The line number was invalid or unspecified.");
        explanation.advice = jumpToTr("You must specify a line number for the code editor to jump to, as an integer.");
        break;
    case PositionString::INVALID_COLUMN_NUMBER:
        explanation.reason = jumpToTr("The column number was invalid.");
        explanation.advice = jumpToTr("If a column number is specified, it must be an integer.");
        break;
    default:
        explanation.advice = jumpToTr("Please check that the argument is in the form \"%1\", with colons and "
                                      "backslashes in FILE_NAME properly escaped: change ':' to '\\:' and '\\' to "
                                      "'\\\\'.")
                                 .arg(form);
        break;
    }
    return explanation;
}
