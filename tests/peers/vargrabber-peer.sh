#!/bin/sh
# vargrabber-peer: stands in for the remote suite's C-family variable
# grabber. It reads a source file on standard input and prints, for every
# identifier that is neither a keyword nor followed by "(" (a call or a
# function's name), its line number and its name, one per line, in the
# order found.
exec awk '
BEGIN {
    n = split("auto break case char const continue default do double else enum extern float for goto if " \
              "inline int long register return short signed sizeof static struct switch typedef union " \
              "unsigned void volatile while", words, " ")
    for (i = 1; i <= n; ++i)
        keyword[words[i]] = 1
}
{
    line = $0
    sub(/\/\/.*/, "", line)
    gsub(/\/\*.*\*\//, "", line)
    gsub(/"([^"\\]|\\.)*"/, "", line)
    while (match(line, /[A-Za-z_][A-Za-z0-9_]*/)) {
        name = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
        rest = line
        sub(/^[ \t]*/, "", rest)
        if (!(name in keyword) && substr(rest, 1, 1) != "(")
            printf "%d\n%s\n", NR, name
    }
}
'
