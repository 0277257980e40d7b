#pragma once
// A sample window's text read without QXmlStreamReader where it holds
// what nearly every window holds: the "sample" element, its "node" trees
// and "footprint" elements, each with attributes of plain names, nothing
// between the tags but white space. That is most of a profile's text, and
// reading it directly takes a fraction of the stream reader's time.
//
// What the window holds after them at its own level (other elements, which
// the writer puts after the trees, comments, text) goes to the stream
// reader, read as the rest of that element. Any other text (a reference to
// an entity other than the five predefined ones and characters, a value
// with a tab or a line break, a prefix or a namespace declaration, anything
// malformed before the rest) is not read: the caller then reads the window
// with the stream reader alone, which also says what is wrong with it.
// What is read is what the stream reader's items would have read from the
// same text.

#include <QByteArray>

#include <memory>

class Sample;

enum class PlainWindow {
    Read,
    // The rest failed to read, as the whole window would have with the
    // stream reader.
    Failed,
    // Nothing that the caller keeps was read.
    NotPlain,
};

PlainWindow readPlainWindow(const QByteArray &text, std::unique_ptr<Sample> *sample);
