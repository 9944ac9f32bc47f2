#pragma once

#include "fonts/Type1FontFile.hpp"
#include "fonts/UnxScriptFile.hpp"
#include "fonts/XFontPath.hpp"
#include "platform/tools/DirEntry.hpp"
#include "platform/tools/String.hpp"

#include <chrono>
#include <vector>

class Window;

// How long makepsres may take in one font directory.
inline constexpr std::chrono::milliseconds MakePsResTimeLimit{30000};

// Keeps the bookkeeping of Type 1 fonts installed for printing and for the
// X server. The manager is the editor of the standard-font list
// $XPPATH/psstd.fonts (written back when the manager is destroyed) and
// loads one font directory's fonts.dir at a time.
//
// fonts.dir: the first line is the number of entries; each further line is
// an entry: the font's file name, one blank and its XLFD name.
//
// psstd.fonts: lines beginning with '#' are comments; every other line is
// an entry "<key>, <name pattern>\n", the key being compared with the base
// names of font files and the name pattern an XLFD name with "%d" in its
// four size fields and "0" as its average width.
class XpdFontManager : public UnxScriptFile {
public:
    // parent (not owned) is the parent of every dialog and box the manager
    // opens. XPPATH must be set.
    explicit XpdFontManager(Window* parent);
    ~XpdFontManager() override;

    // Loads directory's fonts.dir (a missing one as an empty index). A count
    // line that does not match the entries read gives one warning line on
    // standard error.
    void InitFontsDir(const String& directory);
    // Writes the loaded entries as directory's fonts.dir (through a new file
    // renamed over the old one; a write that fails keeps the old file and
    // shows warning 1064), runs makepsres there where it exists, and empties
    // the loaded entries.
    void WriteFontsDir(const String& directory);
    // The first directory's file of font's file name that exists, or an
    // unset path.
    static DirEntry SearchFont(const DirEntry& font, const StringList& directories);
    // Rewrites, in the fonts.dir of their directories, the entries of the
    // listed fonts that have a name. A record without a directory gets the
    // server's font path directory that holds its file name.
    void UpdateFontsDir(const Type1FontFileList& list);
    // The XLFD name of font: from its entry in the loaded index (its base
    // name with ".pfa" or ".pfb"), else from its header, appending an entry
    // for it when no entry holds that name yet.
    String AddFontToFontsDir(const DirEntry& font);
    // True when a psstd.fonts entry has exactly this key.
    bool CheckPSStdFonts(const String& key);
    // The key of a psstd.fonts entry line (its text before the first comma,
    // blanks removed at both ends); empty for a line without a comma.
    static String PSStdKey(const String& line);

    // A fonts.dir as InitFontsDir loads it: its entries (white space
    // normalised, up to the first empty line), the count its first line
    // gives, and why it could not be read (empty when it was read or does
    // not exist).
    struct FontsDirIndex {
        StringList lines;
        unsigned long count = 0;
        String error;
    };
    static FontsDirIndex ReadFontsDir(const String& directory);
    // The installed fonts: the plain files and links "*.pfb" of XPPATH's
    // pssoftfonts, in listing order (a broken link among them).
    static std::vector<DirEntry> InstalledFontEntries();
    // Where an installed font's AFM link is looked up: XPPATH's
    // "fontmetrics/afm", the font's base name and ".afm".
    static DirEntry MetricEntryOf(const DirEntry& fontEntry);
    // The clean-up's rule: the font entry or its metric entry does not
    // exist, or is a link whose target cannot be reached.
    static bool IsDeadFont(const DirEntry& fontEntry, const DirEntry& metricEntry);

    // The administration dialog's font runs. Update: the user chooses font
    // directories, whose fonts are installed (AddSystemFonts), then the
    // installed fonts that have gone are cleaned up (RemoveDeadLinks).
    // Manage: the clean-up, then the user reviews the X names of every
    // installed font in the font name dialog.
    void Update();
    void Manage();
    // Gives the Type 1 fonts (".pfb", ".pfa") of every directory of
    // fontPathList a fonts.dir entry, links those with an AFM file (found or
    // made) into XPPATH's pssoftfonts and fontmetrics/afm with a psstd.fonts
    // entry, and puts the directories on the X server's font path.
    void AddSystemFonts();
    // Offers the installed fonts whose font or metric link is broken for
    // removal, and removes the links and psstd.fonts entries of those the
    // user leaves in the list.
    void RemoveDeadLinks();

    // The font directories chosen in the font directory dialog.
    StringList& GetFontPathList() { return fontPathList; }
    Window* GetParentWindow() const { return parentWindow; }
    // The loaded fonts.dir entries and the count its first line gave.
    const StringList& GetFontsDirLines() const { return fontsDirLines; }
    unsigned long GetFontsDirCount() const { return fontsDirCount; }
    // The X display of the font path steps (null when there is none).
    _XDisplay* GetDisplay() { return display.Get(); }

private:
    StringList fontPathList;
    Window* parentWindow;  // not owned
    StringList fontsDirLines;
    unsigned long fontsDirCount = 0;
    // False when the loaded directory's fonts.dir exists but could not be
    // read: it is then not written over.
    bool fontsDirReadable = true;
    FontPathDisplay display;
};
