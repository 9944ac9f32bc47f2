/*
 * Edits the fonts.dir index of one font directory at a time and looks up keys in the psstd.fonts
 * list, whose lines the base class holds. InitFontsDir loads a directory's entries into a shared
 * buffer, AddFontToFontsDir changes only that buffer, and WriteFontsDir writes it out, runs
 * makepsres and empties it. The calls must therefore come in that order and name the same
 * directory. UpdateFontsDir goes through the whole sequence itself for each directory its records
 * need.
 */
#include "fonts/XpdFontManager.hpp"

#include "common/XpResId.hpp"
#include "fonts/XlfdName.hpp"
#include "platform/osl/Process.hpp"
#include "platform/toolkit/MessBox.hpp"
#include "platform/tools/ConfigFile.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint32_t STR_FONTS_DIR_NOT_REPLACED = 1064;  // "%s": the fonts.dir file
constexpr std::uint32_t STR_WARNING_TITLE = 1037;

// Without XPPATH the path is empty; the base class then cannot stat a file and never writes one
// back.
String standardFontList() {
    const char* xppath = std::getenv("XPPATH");
    return xppath && *xppath ? String(xppath) + "/psstd.fonts" : String();
}

DirEntry fontsDirOf(const String& directory) { return DirEntry(directory) + "fonts.dir"; }

// Runs makepsres in the font directory where it exists; a missing program,
// a failure or a run past its time limit is all the same here.
void runMakePsRes(const String& directory) {
    for (const char* program : {"makepsres", "/usr/openwin/bin/makepsres"}) {
        ProcessResult run = Process::Program({program, "."})
                                .WorkingDirectory(directory.str())
                                .Input(ProcessInput::Null())
                                .Output(ProcessStream::Discard())
                                .Error(ProcessStream::Discard())
                                .TimeLimit(MakePsResTimeLimit)
                                .Run();
        // The second path is tried only when the first program did not start; one that ran and
        // failed is not repeated.
        if (run.ending != ProcessResult::Ending::NotStarted) return;
    }
}

}  // namespace

XpdFontManager::XpdFontManager(Window* parent) : UnxScriptFile(standardFontList()), parentWindow(parent) {}

// The base destructor saves changed psstd.fonts lines. Entries of a fonts.dir still in the buffer
// are not written here; only WriteFontsDir does that.
XpdFontManager::~XpdFontManager() = default;

XpdFontManager::FontsDirIndex XpdFontManager::ReadFontsDir(const String& directory) {
    FontsDirIndex index;
    const DirEntry file = fontsDirOf(directory);
    // A missing file is an empty index without an error, so WriteFontsDir may create it; a file
    // that exists but cannot be read sets error and blocks the writing.
    if (!file.Exists()) return index;
    ConfigFileContent content = ConfigFile::Read(file.GetFull());
    if (!content.IsReadable()) {
        index.error = content.error;
        return index;
    }
    std::string_view text = content.data;
    // Cuts the next line off text, without its newline. Once text is used up it answers an empty
    // line, which is what ends the loop below.
    auto nextLine = [&text]() {
        const std::size_t end = text.find('\n');
        String line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        return line;
    };
    const long long count = nextLine().ToInt64();
    // A negative count becomes 0. The number does not limit how many entries are read.
    index.count = count > 0 ? static_cast<unsigned long>(count) : 0;
    // Entries up to the first empty line (the end reads as one).
    for (String line = nextLine();; line = nextLine()) {
        line.WhitespaceToSpace(true);
        line.EraseTrailingChars(' ');
        if (line.IsEmpty()) break;
        index.lines.push_back(std::move(line));
    }
    return index;
}

void XpdFontManager::InitFontsDir(const String& directory) {
    FontsDirIndex index = ReadFontsDir(directory);
    fontsDirLines = std::move(index.lines);
    // Used only for the comparison below: a file that says 5 but holds 3 entries causes a warning,
    // and WriteFontsDir later writes 3.
    fontsDirCount = index.count;
    // Written over, the entries that could not be read would be lost.
    fontsDirReadable = index.error.IsEmpty();
    const DirEntry file = fontsDirOf(directory);
    if (!fontsDirReadable)
        std::fprintf(stderr, "Warning: %s cannot be read (%s)\n", file.GetFull().GetBuffer(), index.error.GetBuffer());
    else if (fontsDirLines.size() != fontsDirCount)
        std::fprintf(stderr, "Warning: %s has line count %zu, expected %lu\n", file.GetFull().GetBuffer(),
                     fontsDirLines.size(), fontsDirCount);
}

void XpdFontManager::WriteFontsDir(const String& directory) {
    const DirEntry file = fontsDirOf(directory);
    bool written = false;
    if (fontsDirReadable) {
        std::string data = std::to_string(fontsDirLines.size()) + "\n";
        for (String entry : fontsDirLines) {
            // The newline goes first, since in "\r\n" the '\r' is at the end only after that. The
            // loop works on copies, so the buffer is unchanged.
            entry.EraseTrailingChars('\n');
            entry.EraseTrailingChars('\r');
            data += entry.str() + "\n";
        }
        // A new file renamed over the old one (in place where the
        // directory cannot take a new file): a failure keeps the old index.
        ConfigFile out(file.GetFull());
        written = out.Lock(false);
        if (written) {
            out.ReadLocked();
            written = out.Write(data);
        }
    }
    // Also reached when InitFontsDir could not read the index and no write was tried. makepsres
    // runs in either case.
    if (!written) {
        WarningBox box(parentWindow, WB_OK | WB_DEF_OK, XpResId(STR_FONTS_DIR_NOT_REPLACED), {file.GetFull()});
        box.SetTitle(XpResId(STR_WARNING_TITLE));
        box.Execute();
    }
    runMakePsRes(directory);
    // After this the buffer belongs to no directory. Another WriteFontsDir without InitFontsDir
    // before it would write an index of 0 entries.
    fontsDirLines.clear();
    fontsDirReadable = true;
}

// Compares file names only, and the first directory in list order wins; the result is an unset
// path when no directory has the file.
DirEntry XpdFontManager::SearchFont(const DirEntry& font, const StringList& directories) {
    const String name = font.GetName();
    for (const String& dir : directories) {
        DirEntry candidate = DirEntry(dir) + name;
        if (candidate.Exists()) return candidate;
    }
    return UnsetPath();
}

// Works in two passes: the first finds each named record's directory and collects the different
// ones, the second reads and writes each fonts.dir once, however many of the fonts it lists.
void XpdFontManager::UpdateFontsDir(const Type1FontFileList& list) {
    // The server's directories are asked for only when a record needs them.
    StringList serverDirs;
    bool serverAsked = false;
    StringList toUpdate;
    for (Type1FontFile* record : list) {
        if (record->fontName.IsEmpty()) continue;
        if (!IsSetPath(record->fontDir)) {
            if (!serverAsked) {
                serverDirs = FontPathDirectories(GetXFontPath(GetDisplay()));
                serverAsked = true;
            }
            const DirEntry found = SearchFont(record->fontFile, serverDirs);
            if (!IsSetPath(found)) continue;
            // Stored in the record itself, so the second pass and the caller see it. A record
            // whose font was not found keeps its unset path and is passed over.
            record->fontDir = found.GetPath();
        }
        const String& dir = record->fontDir.GetFull();
        bool listed = false;
        for (const String& d : toUpdate) listed = listed || d == dir;
        if (!listed) toUpdate.push_back(dir);
    }
    for (const String& dir : toUpdate) {
        InitFontsDir(dir);
        for (Type1FontFile* record : list) {
            if (record->fontName.IsEmpty() || record->fontDir.GetFull() != dir) continue;
            // The blank ends the file name, so a longer name that merely begins the same does not
            // match.
            const String prefix = record->fontFile.GetName() + " ";
            for (String& entry : fontsDirLines) {
                if (!entry.StartsWith(prefix)) continue;
                String name = record->fontName;
                // The name may be a pattern with "%d" for numbers; "-p-%d-iso8859-1" becomes
                // "-p-0-iso8859-1".
                name.SearchAndReplaceAll("%d", "0");
                // Only the first entry of the file is renamed; a font without an entry is not
                // added here.
                entry = prefix + name;
                break;
            }
        }
        WriteFontsDir(dir);
    }
}

// Answers the XLFD under which the font is listed, adding an entry to the buffer only when neither
// its file name nor its XLFD is there yet. InitFontsDir must have loaded the directory before.
String XpdFontManager::AddFontToFontsDir(const DirEntry& font) {
    const String base = font.GetBase();
    const String pfa = base + ".pfa ";
    const String pfb = base + ".pfb ";
    for (const String& entry : fontsDirLines) {
        // Both prefixes have the same length, so pfa.Len() fits either: "ab.pfb -misc-ab" gives
        // "-misc-ab".
        if (entry.StartsWith(pfa) || entry.StartsWith(pfb)) return entry.Copy(pfa.Len());
    }
    const String name = GetXLFDFromFontFile(font.GetFull());
    for (const String& entry : fontsDirLines) {
        // The same XLFD under another file name counts as listed, so no second entry is made for
        // it.
        if (entry.Search(name) != String::NotFound) return name;
    }
    fontsDirLines.push_back(font.GetName() + " " + name);
    return name;
}

// The key is the text before the first comma without outer blanks: "Courier , x" gives "Courier".
String XpdFontManager::PSStdKey(const String& line) {
    const std::size_t comma = line.Search(',');
    if (comma == String::NotFound) return String();  // no usable key
    String lineKey = line.Copy(0, comma);
    lineKey.EraseLeadingAndTrailingChars(' ');
    return lineKey;
}

// Walks with the base class's cursor, which stays on the matching line, so Remove or Replace with
// NoEntry then acts on that line.
bool XpdFontManager::CheckPSStdFonts(const String& key) {
    for (String line = First(); !line.IsEmpty(); line = Next()) {
        const std::size_t comma = line.Search(',');
        // The comma test keeps a line without a key from matching an empty key, as PSStdKey
        // answers empty for it.
        if (comma != String::NotFound && PSStdKey(line) == key) return true;
    }
    return false;
}
