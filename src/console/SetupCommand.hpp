#pragma once

struct CommandRun;

// "setup PRINTER [KEY=OPTION...]": without pairs prints the printer's stored
// settings as the setup dialog shows them (each key, its current choice and
// the choices offered); with pairs makes each choice in the setup dialog, as
// a user would, and stores the result as the dialog's OK does.
int RunSetupCommand(CommandRun& run);

// The command's help: the keys it takes besides the PPD's options.
extern const char* const SetupCommandHelp;
