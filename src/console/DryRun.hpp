#pragma once

#include "console/CommandTable.hpp"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Showing a command's changes instead of making them, and ending a command
// that edited the shared printer-defaults profile.

// A unified diff of two texts by lines: the headers "--- oldName" and
// "+++ newName", then hunks "@@ -l,s +l,s @@" of the changed lines with
// context lines of context around them (hunks closer than twice that are
// joined). A last line without a line end is followed by "\ No newline at
// end of file". The edit script is a shortest one (Myers) unless the texts
// differ in very many lines, where the differing middle is shown as removed
// and added whole. Empty when the texts are equal.
std::string UnifiedDiff(std::string_view oldText, std::string_view newText, const std::string& oldName,
                        const std::string& newName, std::size_t context = 3);

// Prints what writing the shared profile (XpDefaults::getXpDefaults()) now
// would change in its file, as a unified diff of the file's bytes on disk
// and Config::PendingContent(), to out; a file not made yet is diffed from
// /dev/null. Writes nothing. When nothing would change it says so on
// standard error, printing nothing to out. False, with the reason on
// standard error, when the file cannot be read.
bool ShowProfileChanges(std::FILE* out);

// Ends a command that edited the shared profile; every command that writes
// the profile ends through it. With status Ok and run.MayWrite() the profile
// is released, writing every edit: a write that fails shows the message the
// administration dialog shows for it (the file and the reason) and answers
// ConsoleExit::Failed. Otherwise nothing is written: under --dry-run with
// no question left unanswered (and status Ok) the changes are shown first
// (ShowProfileChanges), then the edits are discarded and the profile
// released unwritten, so a later use reads the file afresh. Answers the
// command's exit status (status, unless the write or the diff failed).
int FinishProfileCommand(CommandRun& run, int status = ConsoleExit::Ok);
