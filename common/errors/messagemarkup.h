#pragma once

// Rich-text messages shown in message boxes may quote outside text
// (backend messages, program and task output). Only the markup the
// messages themselves use survives: paragraphs, line breaks, bold and
// teletype/code elements, and links to pages of the tool's help (relative
// addresses). Everything else is shown as the characters it is.

#include <QString>

// The message with every other tag, and every "<", ">" or "&" that starts
// no kept element or character reference (&lt; &gt; &amp; &quot; &apos;
// and numeric ones), escaped, so that it is shown as written. Kept
// elements are closed (in order) and lose their attributes, except a
// paragraph's white-space style and a relative link's address. A link to
// anywhere else loses its element and keeps its text followed by the
// address in parentheses, so the address stays readable but cannot be
// activated.
QString keepMessageMarkup(const QString &html);

// A help-link address: no scheme, no host part, no blanks.
bool isRelativeLink(const QString &address);
