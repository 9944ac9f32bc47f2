#pragma once

struct CommandRun;

// "queue-settings [KEY=VALUE...]" and "fax-settings [KEY=VALUE...]": without
// pairs print the settings as the queue command settings dialog or the fax
// settings dialog shows them; with pairs type each value into the dialog's
// field, in the order given, and press OK, so that the dialog's own
// storing applies. A value the dialog's field would not keep as given is
// refused and nothing is written.
int RunQueueSettingsCommand(CommandRun& run);
int RunFaxSettingsCommand(CommandRun& run);

// The commands' help: their keys.
extern const char* const QueueSettingsCommandHelp;
extern const char* const FaxSettingsCommandHelp;
