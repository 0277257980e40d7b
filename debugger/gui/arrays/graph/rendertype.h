#pragma once

// How the 3-D graph draws each value: a point at its height, a line dropped
// from it to the plane z = 0, or a bar from the base level up to it.
enum RenderType { Points = 0, DropLines = 1, Bars = 2 };
