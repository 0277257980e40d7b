#pragma once
// The font option of a GUI run: "-font FAMILY[,SIZE]" or "-fn FAMILY[,SIZE]"
// sets the application font; without a value, or with a family the font
// database does not know, the families that can be chosen are printed.

// True when the font list was printed (the program then ends with code 0).
bool handleFontOption(int argc, char **argv);
// Prints every font-database family, one a line, then the option's usage.
void printAvailableFonts();
