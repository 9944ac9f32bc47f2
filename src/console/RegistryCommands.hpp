#pragma once

struct CommandRun;

// The printer registry's subcommands: each loads the registry as the
// administration dialog's start does, selects the named printer or driver
// in the owner's list and runs the operation the dialog's button runs, with
// the dialog's questions and messages (see CommandTable.cpp for their lines).
int RunPrintersCommand(CommandRun& run);
int RunDriversCommand(CommandRun& run);
int RunPortsCommand(CommandRun& run);
int RunAddCommand(CommandRun& run);
int RunRemoveCommand(CommandRun& run);
int RunRenameCommand(CommandRun& run);
int RunDefaultCommand(CommandRun& run);
int RunConnectCommand(CommandRun& run);
int RunPortCommand(CommandRun& run);
int RunRemovePortCommand(CommandRun& run);
int RunDiscoverCommand(CommandRun& run);
int RunImportPpdCommand(CommandRun& run);
int RunFetchCommand(CommandRun& run);
