#pragma once

// How the variable drop fields read a drop: whether the data carries a
// dragged variable, and its first expression. The variable views' drag
// data installs its own reading with setVariableDropDecoder; until then
// the text formats of a variable drag are read here (one expression per
// line of "application/vnd.text.variable", else of "text/plain").

#include <QString>

#include <functional>

class QMimeData;

struct VariableDropDecoder
{
    std::function<bool(const QMimeData *)> canDecode;
    // The first dragged expression; false when there is none.
    std::function<bool(const QMimeData *, QString *)> decode;
};

void setVariableDropDecoder(const VariableDropDecoder &decoder);
const VariableDropDecoder &variableDropDecoder();
