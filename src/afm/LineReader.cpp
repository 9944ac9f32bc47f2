#include "afm/LineReader.hpp"

String LineReader::ReadLine() {
    String line;
    if (!m_file || m_eof) {
        m_eof = true;
        return line;
    }
    int c;
    bool any = false;
    while ((c = std::fgetc(m_file)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!any) m_eof = true;
    if (line.Len() > 0 && line.GetChar(line.Len() - 1) == '\r') line.Erase(line.Len() - 1);
    return line;
}
