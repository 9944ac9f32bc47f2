#pragma once

#include <cstdio>

#include "platform/tools/String.hpp"

// Reads a text file line by line. ReadLine delivers one line without its
// line end (LF or CR-LF); IsEof turns true once a read found no line left,
// so a last line without a line end is still delivered.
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
    String ReadLine();

private:
    std::FILE* m_file;
    bool m_eof = false;
};
