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
        if (c == '\r') {
            // CR-LF is one line end; a CR alone ends the line too.
            int next = std::fgetc(m_file);
            if (next != '\n' && next != EOF) std::ungetc(next, m_file);
            break;
        }
        line += static_cast<char>(c);
    }
    if (!any) m_eof = true;
    return line;
}
