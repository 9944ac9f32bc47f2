#pragma once

#include "platform/printer/PPDParser.hpp"
#include "platform/printer/XQemPrinterSetup.hpp"
#include "platform/toolkit/TabDialog.hpp"

// Places a page of the setup dialog inside the dialog's tab control, below
// its row of tabs (pages are built from their resource without a position).
void PlaceSetupPage(TabPage& page);

// Makes the PPD's paper the setup's paper: code 8 and its dimensions in
// hundredths of a millimetre. False, changing nothing, when the PPD gives no
// dimensions for it.
bool StorePaperDimension(XQemPrinterSetup& setup, const PPDParser& parser, const String& paper);
