#pragma once

// Gives an options dialog what it needs from the GUI shell: the session's
// single-process mode (and its changes), the shell's information box, and
// the remote connection whose changes refill its MPI list. Hooks the
// dialog already has (a tool's template editor) stay.

class OptionsDialog;

void wireOptionsDialog(OptionsDialog *dialog);
