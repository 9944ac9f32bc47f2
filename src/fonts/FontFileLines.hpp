#pragma once

#include "platform/tools/String.hpp"
#include "platform/tools/UniqueFd.hpp"

#include <cstddef>
#include <string>
#include <vector>

// Reads the lines of a Type 1 font file (".pfa" text, or ".pfb" whose
// first segment is text) from its start, for scanning its public header.
// A line ends at '\n' or '\r' (fonts are written with either); a line
// longer than MaxLine is handed out in pieces of MaxLine bytes, so a binary
// part without line ends costs no more memory than that. Only regular files
// are read: a FIFO or a device under a font's name is not waited on.
class FontFileLines {
public:
    static constexpr std::size_t MaxLine = 4096;

    explicit FontFileLines(const String& path);
    FontFileLines(const FontFileLines&) = delete;
    FontFileLines& operator=(const FontFileLines&) = delete;

    bool IsOpen() const { return m_fd.IsValid(); }
    // The next line, without its line end; false at the end of the file.
    bool Next(std::string& line);

private:
    bool fill();

    UniqueFd m_fd;
    std::vector<char> m_buf;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

// The value of a keyword written in parentheses on a header line: the text
// after the line's first '(' up to the next '(' or ')'. False when the line
// has no '('.
bool ParenthesisedValue(const std::string& line, String& value);
