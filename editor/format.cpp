/*
 * Compares two formats by value: they are equal when both colours, boldness and slant match.
 */
#include "editor/format.h"

namespace Scrivel {

bool Format::operator==(const Format &other) const
{
    return m_foreground == other.m_foreground && m_background == other.m_background && m_bold == other.m_bold
        && m_italic == other.m_italic;
}

} // namespace Scrivel
