#pragma once

// "kestrel-admin" without --list: opens the printer administration dialog
// on the printer configuration named by XPPATH, lets the user work in it,
// and writes the printer-defaults file when it closes.
//
// Without a display, or with pictureFile not empty, it draws the dialog into
// a picture instead of running it (the dialog is built and closed as a
// normal run would: the file is written all the same) and prints where the
// picture is. pictureFile, when not empty, is where to put it; its directory
// must exist (it is not created): otherwise nothing is done and the answer
// is 1.
//
// Answers the program's exit status.
int RunAdminDialog(int& argc, char** argv, bool advanced, const char* pictureFile);

// Without a configuration (XPPATH unset) and with a display, shows the
// reason in an error box as well, for a start from the desktop's menu,
// where standard error is seen by nobody; without a display it does nothing.
void ShowMissingConfiguration(int& argc, char** argv);
