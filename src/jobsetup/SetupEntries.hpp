#pragma once

#include "platform/printer/XQemPrinterSetup.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// The print layer's entry, exported under its plain name: runs the setup
// dialog (without the other settings page) on a copy of the job's setup.
// After OK answers a new block with the changed settings (the caller owns
// it: a plain byte array of 584 + its length field bytes, freed with
// delete[] or XQemFreeSetup); after Cancel null. The caller's block is never
// changed and nothing is written to the printer-defaults profile.
extern "C" KESTREL_EXPORT XQemPrinterSetup* Qem_SetupPrinterDriver(XQemPrinterSetup* setup);
// XQemFreeSetup under a plain name, for callers in C, which can reach
// neither delete[] nor a C++ name.
extern "C" KESTREL_EXPORT void Qem_FreeSetup(XQemPrinterSetup* setup);

// Runs the setup dialog, with the other settings page, for the printer of
// that name and stores the result in its setup group of the shared profile
// (not flushed: the administration dialog writes the file). Opens nothing
// for a printer the printer layer does not know. When the printer's driver
// (PPD) is not found the dialog still opens, but OK stores nothing and says
// so, as there is no setup group to store into.
KESTREL_EXPORT void configurePrinter(const String& printerName);
