#pragma once

#include "platform/tools/String.hpp"

#include <cstddef>
#include <string>
#include <vector>

// Keeps one small line file in memory while it is edited: reads it whole
// when constructed, lets its user walk the entries with a cursor, append,
// remove and replace lines, and writes it back when destroyed, but only
// when the user was allowed to write it at the moment it was read. Lines
// that begin with '#' are comments: the cursor never stops on them, but
// they stay in place and are written back.
//
// Each line is one read of at most MaxPiece characters up to and including
// a newline, so ordinary lines keep their newline and a longer line is held
// as several pieces. Text given to Append and Replace is stored unchanged;
// callers end it with a newline themselves.
//
// Index values: NoEntry (-2) answered means "no such entry", passed means
// "the current line"; BeforeFirst (-1) as a start is the position before
// the first line. Entry numbers (Remove, Replace) count entries only, from 0.
class UnxScriptFile {
public:
    static constexpr long NoEntry = -2;
    static constexpr long BeforeFirst = -1;
    static constexpr std::size_t MaxPiece = 2047;

    explicit UnxScriptFile(const String& path);
    // Writes the lines back when the file was writable (Save).
    virtual ~UnxScriptFile();
    UnxScriptFile(const UnxScriptFile&) = delete;
    UnxScriptFile& operator=(const UnxScriptFile&) = delete;

    // Looks from start (NoEntry: the cursor) forward or backward for the
    // next entry; moves the cursor onto it and answers its index, or
    // answers NoEntry and leaves the cursor.
    long FindEntry(long start, bool forward);
    // Copies of the first entry, the one after and the one before the
    // cursor; empty when there is none.
    String First();
    String Next();
    String Previous();

    // Adds a copy at the end; the cursor stays.
    void Append(const String& line);
    // Removes entry number entry (NoEntry: the current line); true when a
    // line was removed. The cursor moves to the entry before it (before
    // the first line when there is none), so Next continues with the entry
    // that followed the removed one.
    bool Remove(long entry);
    // Removes every line, comments included, equal to text (newline and
    // case count); true when at least one was removed.
    bool Remove(const String& text);
    // Puts text in the place of entry number entry (NoEntry: the current
    // line); true when a line was replaced.
    bool Replace(const String& text, long entry);

    // Writes the lines back now when the file was writable at
    // construction: through a new file in the same directory renamed over
    // the old one where the directory allows it, else in place with the old
    // content put back when the write fails. True when written or nothing
    // was to be written; false (one line on standard error) when the old
    // file had to be kept.
    bool Save();

    bool IsWritable() const { return writable; }
    const String& GetFileName() const { return fileName; }
    long GetCursor() const { return cursor; }
    // All lines, comments included, in file order.
    const std::vector<String>& GetLines() const { return lines; }

private:
    bool isEntry(long index) const;
    // The index of entry number entry (NoEntry: the cursor); moves the
    // cursor as the finding does.
    long findTarget(long entry);

    bool writable = false;
    String fileName;
    long cursor = 0;
    std::vector<String> lines;
    // The file's content as read, or as last saved.
    std::string original;
};
