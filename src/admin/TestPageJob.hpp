#pragma once

#include "platform/printer/Printer.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <memory>

class Window;

// The test-page job of one printer, as the administration dialog's button
// and the command line's "test-page" run it: the driver file check, the
// confirmation, the page drawn on the printer and the report of its end.
// Message boxes go over parent (none for nullptr).
namespace testpage {

// Starts the test page on the printer called name. The driver file
// ($XPPATH/ppds/<driver>.PS, else .PPD) must be readable (else error
// 1015). Printed for real (no hand-over), the user confirms first (1055)
// and the profile is written with LF line ends; a preview (a hand-over
// taking the document instead of the print command) asks nothing and
// writes nothing. The job's end is reported to endHdl with the printer as
// argument, through the application's user events. Answers the printer of
// the running job (the caller owns it and keeps it until the end), or null
// when nothing was started, having said why (1013 when the printer cannot
// take the job).
KESTREL_EXPORT std::unique_ptr<Printer> StartJob(Window* parent, const String& name, const Link& endHdl,
                                                 Printer::HandOver handOver = {});

// Tells how the printed job ended: 1005, or error 1076 naming the printer,
// its command and how the command ended. Answers whether it succeeded.
KESTREL_EXPORT bool ReportEnd(Window* parent, const Printer& printer);

}  // namespace testpage
