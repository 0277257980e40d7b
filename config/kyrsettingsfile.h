#pragma once

// Session documents: every registered Saveable (saveable.h) in one XML
// document, and the elements of such a document handed back to the
// objects. The document text itself is read and written by the callers;
// these functions deal with texts only.
//
// The document: an XML declaration and a root element "session" holding
// one element per object, named by its save name, in ascending order of
// save name. The older form (a text beginning with "<KyrSettingsFile>")
// holds one element per object, named by its alias name, whose text is a
// document of its own; it is still read.

#include <QString>

namespace KyrSettingsFile {

// The session document of every registered object; with `partial` only
// the objects whose partial flag is set.
QString save(bool partial);

// Hands the elements of a document to the registered objects of the
// category (with `partial`, only to those whose partial flag is set); when
// `name` is not empty, only the element of that name is handled. False
// only when the text is neither the older form nor a well-formed document
// whose root element is "session". Callers read a document twice, first
// for category 0 and then for category 1.
bool load(const QString &text, int category, const QString &name = QString(), bool partial = false);

// Why load() refuses the text, in a sentence for the user; empty when it
// takes it. Text that is not well-formed XML is told by where reading
// stopped: the line, the column and the element then open.
QString problem(const QString &text);

} // namespace KyrSettingsFile
