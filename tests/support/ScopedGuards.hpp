#pragma once

// Guards that put back what a test changes in its process - an environment
// variable, a resource limit - when the scope ends, also when an assertion
// ends the test early.

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace testfiles {

// Sets (or with nullopt unsets) an environment variable until destroyed.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Lowers the soft limit of a resource (RLIMIT_FSIZE: a full disk) until
// destroyed; ok() tells whether the limit took.
class ScopedLimit {
public:
    ScopedLimit(int resource, rlim_t soft) : m_resource(resource) {
        if (::getrlimit(m_resource, &m_old) != 0) return;
        struct rlimit lim = m_old;
        lim.rlim_cur = soft;
        m_set = ::setrlimit(m_resource, &lim) == 0;
    }
    ~ScopedLimit() {
        if (m_set) ::setrlimit(m_resource, &m_old);
    }
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

    bool ok() const { return m_set; }

private:
    int m_resource;
    struct rlimit m_old {};
    bool m_set = false;
};

// Sets a signal's handler (SIG_IGN for SIGXFSZ under a file size limit)
// until destroyed.
class ScopedSignal {
public:
    ScopedSignal(int signal, void (*handler)(int)) : m_signal(signal), m_old(std::signal(signal, handler)) {}
    ~ScopedSignal() {
        if (m_old != SIG_ERR) std::signal(m_signal, m_old);
    }
    ScopedSignal(const ScopedSignal&) = delete;
    ScopedSignal& operator=(const ScopedSignal&) = delete;

private:
    int m_signal;
    void (*m_old)(int);
};

}  // namespace testfiles
