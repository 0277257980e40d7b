#pragma once
// A sample window's text read without QXmlStreamReader, when it holds only
// what nearly every window holds: the "sample" element, its "node" trees
// and "footprint" elements, each with attributes of plain names, nothing
// between the tags but white space. That is most of a profile's text, and
// reading it directly takes a fraction of the stream reader's time.
//
// Any other text (comments, other elements, character data, a reference to
// an entity other than the five predefined ones and characters, a value
// with a tab or a line break, a name with a prefix, anything malformed)
// is not read: the caller then reads the window with the stream reader,
// which also says what is wrong with it. What is read is what the stream
// reader's items would have read from the same text.

#include <QByteArray>

#include <memory>

class Sample;

// The window read, or null when its text holds anything else.
std::unique_ptr<Sample> readPlainWindow(const QByteArray &text);
