#!/bin/sh
# Starts the front end from its installation tree.
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../libexec/corveth.bin" "$@"
