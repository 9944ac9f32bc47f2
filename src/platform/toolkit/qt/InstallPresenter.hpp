#pragma once

// What programs and tests call to show the toolkit model on a screen. This
// header needs no Qt headers, so programs can include it.

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

class Window;

namespace kestrel::qt {

// Creates the Qt application (unless one exists; argc and argv must live as
// long as it does), measures its font for dialog units, takes the look's
// colours and installs the Qt presenter in the toolkit's Application.
// Calling it again changes nothing. Answers false when Qt cannot start.
KESTREL_EXPORT bool InstallPresenter(int& argc, char** argv);

// Removes the presenter, deletes every peer and, when InstallPresenter
// created it, the Qt application. Model windows stay as they are.
KESTREL_EXPORT void UninstallPresenter();

// The name of the window system platform Qt runs on ("xcb", "wayland",
// "offscreen", ...); empty before InstallPresenter.
KESTREL_EXPORT String PlatformName();

// True when Qt runs without a screen (the "offscreen" or "minimal" platform).
KESTREL_EXPORT bool IsOffscreen();

// Draws the window (normally a dialog) with its real widgets and saves the
// picture as a PNG file, creating the file's directory when needed. A dialog
// that is not shown is laid out and drawn without being shown to the user.
// Answers false, with one line on standard error, when the picture cannot
// be made or saved.
KESTREL_EXPORT bool SaveWindowPicture(Window& window, const String& pngPath);

// Does the slow part of the first drawing of a group box now rather than
// when a dialog is drawn: the look draws its frame from a picture that is
// read (loading the picture format plugins) the first time. For a program
// that waits for other work (the driver directory read ahead) before its
// dialog can be drawn. Draws into a picture that is thrown away; changes
// nothing else. Does nothing without a widget application.
KESTREL_EXPORT void PreparePainting();

}  // namespace kestrel::qt
