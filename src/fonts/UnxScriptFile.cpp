#include "fonts/UnxScriptFile.hpp"

#include "platform/tools/ConfigFile.hpp"
#include "platform/tools/LinePieces.hpp"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the calling user may write the file by its permission bits: as
// its owner, as a member of its group (the real group id) or as anybody.
// A missing owner bit does not stop the group and others tests.
bool mayWrite(const struct stat& st) {
    if (::getuid() == st.st_uid && (st.st_mode & S_IWUSR)) return true;
    if (::getgid() == st.st_gid && (st.st_mode & S_IWGRP)) return true;
    return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

UnxScriptFile::UnxScriptFile(const String& path) : fileName(path) {
    struct stat st {};
    // A file that does not exist is never created.
    if (::stat(path.GetBuffer(), &st) == 0) writable = mayWrite(st);

    ConfigFileContent content = ConfigFile::Read(path);
    if (!content.IsReadable()) {
        // Writing back what could not be read would destroy the file.
        writable = false;
        return;
    }
    for (std::string_view piece : SplitLinePieces(content.data, MaxPiece)) lines.emplace_back(piece);
    original = std::move(content.data);
}

UnxScriptFile::~UnxScriptFile() { Save(); }

bool UnxScriptFile::Save() {
    if (!writable) return true;
    std::string data;
    for (const String& line : lines) data += line.str();
    // Nothing changed: the file stays as it is, with what others wrote.
    if (data == original) return true;

    ConfigFile file(fileName);
    bool ok = file.Lock(false);
    if (ok) {
        file.ReadLocked();
        ok = file.Write(data);
    }
    if (!ok) {
        std::fprintf(stderr, "Warning: %s cannot be written (%s); it keeps its old content\n",
                     fileName.GetBuffer(), file.GetError().GetBuffer());
        return false;
    }
    original = std::move(data);
    return true;
}

bool UnxScriptFile::isEntry(long index) const {
    return index >= 0 && static_cast<std::size_t>(index) < lines.size() &&
           lines[static_cast<std::size_t>(index)].GetChar(0) != '#';
}

long UnxScriptFile::FindEntry(long start, bool forward) {
    if (start == NoEntry) start = cursor;
    const long count = static_cast<long>(lines.size());
    for (long i = forward ? start + 1 : start - 1; forward ? i < count : i >= 0; forward ? ++i : --i) {
        if (isEntry(i)) {
            cursor = i;
            return i;
        }
    }
    return NoEntry;
}

String UnxScriptFile::First() {
    long i = FindEntry(BeforeFirst, true);
    return i == NoEntry ? String() : lines[static_cast<std::size_t>(i)];
}

String UnxScriptFile::Next() {
    long i = FindEntry(NoEntry, true);
    return i == NoEntry ? String() : lines[static_cast<std::size_t>(i)];
}

String UnxScriptFile::Previous() {
    long i = FindEntry(cursor, false);
    return i == NoEntry ? String() : lines[static_cast<std::size_t>(i)];
}

void UnxScriptFile::Append(const String& line) { lines.push_back(line); }

long UnxScriptFile::findTarget(long entry) {
    if (entry == NoEntry) return cursor;
    long target = FindEntry(BeforeFirst, true);
    for (long n = 0; n < entry && target != NoEntry; ++n) target = FindEntry(target, true);
    return target;
}

bool UnxScriptFile::Remove(long entry) {
    const long remembered = cursor;
    const long target = findTarget(entry);
    // The cursor may stand on no entry: on a comment before the first walk,
    // or past the end of an empty file.
    if (!isEntry(target)) {
        cursor = remembered;
        return false;
    }
    // The cursor goes to the entry before, so that Next continues with the
    // entry after the removed one; with none before, it goes before the
    // first line (the following entry is then the first).
    const bool hasBefore = FindEntry(cursor, false) != NoEntry;
    lines.erase(lines.begin() + target);
    if (!hasBefore) cursor = BeforeFirst;
    return true;
}

bool UnxScriptFile::Remove(const String& text) {
    bool removed = false;
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i] == text) {
            if (static_cast<long>(i) <= cursor && cursor > 0) --cursor;
            lines.erase(lines.begin() + static_cast<long>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

bool UnxScriptFile::Replace(const String& text, long entry) {
    const long target = findTarget(entry);
    if (!isEntry(target)) return false;
    lines[static_cast<std::size_t>(target)] = text;
    return true;
}
