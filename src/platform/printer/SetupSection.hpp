#pragma once

#include "platform/printer/XQemPrinterSetup.hpp"
#include "platform/tools/String.hpp"

class Config;
class PPDContext;
class PPDParser;

// How a printer's job settings are kept in its setup group of the
// printer-defaults profile ("<driver>,PostScript,<port>"), one readable key
// per setting:
//
//   Paper=A4            paper code by its PPD name; "User" for code 8
//   PaperWidth=20990    hundredths of a millimetre
//   PaperHeight=29703
//   Orientation=Portrait   or Landscape
//   Scale=100           percent
//   PSLevel=2           PostScript level
//   Depth=24            colour depth
//   Color=TRUE          colour (TRUE) or grey (FALSE)
//   Compress=TRUE       bitmaps compressed
//   InputSlot=1         position of the chosen "InputSlot" value
//   PPD_<key>=<option>  every user option of the PPD; an empty value means
//                       the option is set to nothing
//
// The group's other keys (margins, comment, anything unknown) are left
// alone by both directions.
namespace setupsection {

// The group that holds the defaults for all printers.
inline constexpr const char* DefaultsGroup = "Xprinter,PostScript";
// The prefix of the keys of PPD options.
inline constexpr const char* OptionPrefix = "PPD_";

// Fills the fixed part with what the PPD says (parser may be null): level
// range and level, colour, depth, compression, default paper, portrait,
// 100 percent.
void fillFromPPD(XQemPrinterSetup& setup, const PPDParser* parser);

// Applies the keys of group to the fixed part and to the context; keys
// that are missing (or, for the fixed part, empty or unreadable) change
// nothing. Answers true when the group held the "InputSlot" key.
bool readGroup(const Config& profile, XQemPrinterSetup& setup, PPDContext& context);

// Writes the fixed part's settings and every user option of the context's
// parser into the selected group. False when the profile refused a key.
bool writeGroup(Config& profile, const XQemPrinterSetup& setup, const PPDContext& context);

// The position of the context's "InputSlot" value among the key's values,
// or -1 when there is none.
int inputSlotPosition(const PPDContext& context);

}  // namespace setupsection
