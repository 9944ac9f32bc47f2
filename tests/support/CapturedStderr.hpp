#pragma once

#include "platform/tools/UniqueFd.hpp"

#include <cstdio>
#include <string>
#include <unistd.h>

// While it lives, this process's standard error (descriptor 2, which child
// processes inherit) goes to a temporary file instead of the terminal;
// Text() answers what arrived there. The old descriptor is put back when
// it ends, also after a failed assertion.
class CapturedStderr {
public:
    CapturedStderr() : m_file(std::tmpfile()) {
        std::fflush(stderr);
        m_saved.Reset(::dup(STDERR_FILENO));
        if (m_file) ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~CapturedStderr() {
        Restore();
        if (m_file) std::fclose(m_file);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    bool IsCapturing() const { return m_file && m_saved; }

    // Puts the terminal back and answers everything that was written.
    std::string Text() {
        Restore();
        std::string text;
        if (!m_file) return text;
        std::rewind(m_file);
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, m_file)) > 0;) text.append(buf, n);
        return text;
    }

private:
    void Restore() {
        if (!m_saved) return;
        std::fflush(stderr);
        ::dup2(m_saved.Get(), STDERR_FILENO);
        m_saved.Reset();
    }

    std::FILE* m_file;
    UniqueFd m_saved;
};
