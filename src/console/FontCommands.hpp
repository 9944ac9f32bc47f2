#pragma once

struct CommandRun;

// "fonts update DIR...": installs the Type 1 fonts of the directories for
// printing and for the X server, then cleans up installed fonts that have
// gone - the administration dialog's font update without its directory
// chooser. "fonts manage": the clean-up, then the X names of every
// installed font as the font name dialog writes them. The lists the
// dialogs would show are printed and taken as they stand; with --no none
// of their fonts is taken (nothing installed, nothing removed). With
// --dry-run the whole run happens in a private copy of the directories and
// its changes are shown instead.
int RunFontsUpdate(CommandRun& run);
int RunFontsManage(CommandRun& run);

// "afm normalize FILE...": rewrites each AFM file in canonical form.
// "afm reencode AFM-FILE FONT-FILE": renumbers the AFM file's characters by
// the font's encoding. With --dry-run the conversion is made on a copy and
// the difference shown.
int RunAfmNormalize(CommandRun& run);
int RunAfmReencode(CommandRun& run);
