#pragma once

// The canned machine code of the disassembly scene: the 208 instructions
// of the function "sweep1d" at 0x400544, in gdb's AT&T syntax.

#include "protocol/replies/disassemblyresponse.h"

#include <QList>

namespace SweepListing {

QList<DisassemblyResponse::Instruction> instructions();

} // namespace SweepListing
