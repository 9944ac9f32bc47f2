#pragma once

// "kestrel-admin" without --list: opens the printer administration dialog
// on the printer configuration named by XPPATH, lets the user work in it,
// and writes the printer-defaults file when it closes.
//
// Without a display it draws the dialog into a picture instead (the dialog
// is built and closed as a normal run would: the file is written all the
// same) and prints where the picture is. pictureFile, when not empty, is
// where to put it.
//
// Answers the program's exit status.
int RunAdminDialog(int& argc, char** argv, bool advanced, const char* pictureFile);
