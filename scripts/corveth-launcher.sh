#!/bin/sh
# Starts the front end from its installation tree. bin/kyr and bin/orq are
# the same launcher with their tool chosen; bin/corveth chooses none, so the
# program takes the debugger unless the arguments name another tool.
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../libexec/corveth.bin" @LAUNCHER_TOOL_ARGUMENT@"$@"
