/*
 * Works out the lines of the directory and file lists from the file system, and turns a chosen
 * directory line back into a path. The two directory functions depend on each other: the position,
 * the indentation and pathLevels made by the first are what the second decodes.
 */
#include "common/ImpDialogLists.hpp"

#include "platform/tools/Dir.hpp"
#include "platform/tools/WildCard.hpp"

namespace {

String indentOf(std::size_t level) {
    String s;
    for (std::size_t i = 0; i < level; ++i) s += CHOOSER_INDENT;
    return s;
}

bool isHiddenName(const String& name) { return name.IsEmpty() || name.GetChar(0) == '.'; }

}  // namespace

DirListContents MakeDirListContents(const DirEntry& dir) {
    DirListContents list;
    const std::size_t levels = dir.Level();
    list.entries.push_back("/");
    for (std::size_t i = 0; i < levels; ++i) list.entries.push_back(indentOf(i + 1) + dir[i]);
    list.pathLevels = list.entries.size();

    // For /usr/lib the path levels are "/", "usr" and "lib", so pathLevels is 3 and subdirectories
    // get three steps, six blanks.
    const String childIndent = indentOf(list.pathLevels);
    // Dir lists in byte order already.
    for (const DirEntry& child : Dir(dir)) {
        const String name = child.GetName();
        if (isHiddenName(name)) continue;
        if (FileStat(child).GetKind() != FSYS_KIND_DIR) continue;
        list.entries.push_back(childIndent + name);
    }
    return list;
}

DirEntry DirOfListEntry(const DirEntry& dir, std::size_t pathLevels, std::size_t pos,
                        const String& entry) {
    if (pos < pathLevels) {
        DirEntry up = dir;
        // With three path levels, position 2 climbs nowhere and position 0 climbs twice, to the
        // root.
        for (std::size_t i = pos + 1; i < pathLevels; ++i) up = up.GetPath();
        return up;
    }
    String name = entry;
    name.EraseLeadingChars(' ');
    const std::size_t slash = name.Search('/');
    if (slash != String::NotFound) name = name.Copy(0, slash);
    return dir + name;
}

std::vector<String> MakeFileListContents(const DirEntry& dir, const String& mask, char separator) {
    std::vector<String> files;
    const WildCard pattern(mask, separator);
    // Only the mask's first character counts, not that of later alternatives.
    const bool listHidden = mask.GetChar(0) == '.';
    for (const DirEntry& child : Dir(dir)) {
        const String name = child.GetName();
        if (name.IsEmpty() || (name.GetChar(0) == '.' && !listHidden)) continue;
        if (FileStat(child).GetKind() != FSYS_KIND_FILE) continue;
        if (pattern.Matches(name)) files.push_back(name);
    }
    return files;
}
