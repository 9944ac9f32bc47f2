#pragma once

#include "platform/osl/Process.hpp"

#include <chrono>
#include <sys/types.h>
#include <string>

struct CommandRun;

// "test-page PRINTER [--preview FILE]": prints the printer's test page as
// the administration dialog's button does, or with --preview renders the
// very PostScript the print command would be given into FILE (PNG or PDF,
// by its extension) with Ghostscript, printing nothing.
int RunTestPageCommand(CommandRun& run);

// The command's help: what it asks and what --preview takes.
extern const char* const TestPageCommandHelp;

// Ghostscript's output device for a preview file: "png16m" for ".png",
// "pdfwrite" for ".pdf" (in any case); empty for another extension.
std::string PreviewDevice(const std::string& file);

// Renders the PostScript document into file with Ghostscript (the device
// by the file's extension, pictures at PreviewResolution) within limit.
// Ghostscript writes into a new temporary file beside file, renamed over
// file only when it succeeded, so that a failure leaves no partial file
// (and an old file as it was). Answers Ghostscript's run; a run that
// succeeded but whose result could not be put in place is answered as not
// started, with the reason in startStep and startError. The file gets the
// permissions mode (a new file's, by the caller's umask).
ProcessResult RenderPreview(const std::string& document, const std::string& file,
                            std::chrono::milliseconds limit, mode_t mode);

// Dots per inch of a PNG preview.
inline constexpr int PreviewResolution = 100;
