#pragma once

// Why a view announces a source position: the stack views announce a row
// the user chose (0); the main window's jump to an OpenMP region announces
// 2; the Torsamp tables announce their own rows (4) and ignore them when
// they come back.

namespace Orq {

enum PositionChangeReason { StackViewRow = 0, CodeEditor = 1, JumpToOmpRegion = 2, LineInformation = 3, TorsampTable = 4 };

} // namespace Orq
