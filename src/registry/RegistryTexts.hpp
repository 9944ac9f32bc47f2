#pragma once

#include "common/MessageTitles.hpp"

// Resource numbers of the texts the printer registry shows.
namespace RegistryText {

constexpr int Redundant = 1012;            // question: remove printers that duplicate others?
constexpr int NoInstallation = 1014;       // error: no Xpdefaults in "%s" (XPPATH)
constexpr int RenameLabel = 1022;          // prompt label: the printer's new name
constexpr int TitleInstallation = MessageTitle::Installation;  // title of 1014 and 1070-1072
constexpr int TitleError = MessageTitle::Error;  // title of the registry's errors
constexpr int RemoveUnusedDriver = 1058;   // confirmation: remove a driver no printer uses
constexpr int RemovePrinter = 1059;        // confirmation: remove the selected printer
constexpr int RemoveUsedDriver = 1062;     // confirmation: remove a driver and its printers
constexpr int DefaultPrinterDriver = 1063; // error: the default printer's driver stays
constexpr int NameTaken = 1068;            // error: a printer named "%s" already exists
constexpr int NameInvalid = 1069;          // error: "%s" cannot be a printer name
constexpr int XppathMissing = 1070;        // error: the directory "%s" (XPPATH) does not exist
constexpr int XppathNotADirectory = 1071;  // error: "%s" (XPPATH) is not a directory
constexpr int XppathUnset = 1072;          // error: XPPATH is not set
constexpr int SaveFailed = 1075;           // error: the profile "%s" could not be saved: %s

}  // namespace RegistryText
