#pragma once

#include <cstdio>

#include "platform/tools/String.hpp"

// Reads a text file line by line. ReadLine delivers one line without its
// line end: LF, CR-LF or a CR alone, the line ends the AFM parser knows.
// IsEof turns true once a read found no line left, so a last line without
// a line end is still delivered. A read error also ends the lines;
// HasError tells it apart.
class LineReader {
public:
    explicit LineReader(const String& path) : m_file(std::fopen(path.GetBuffer(), "rb")) {}
    ~LineReader() {
        if (m_file) std::fclose(m_file);
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    bool IsEof() const { return m_eof; }
    // True when a read failed: the end of file was not the file's end.
    bool HasError() const { return m_file && std::ferror(m_file); }
    String ReadLine();

private:
    std::FILE* m_file;
    bool m_eof = false;
};
