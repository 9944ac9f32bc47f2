#pragma once

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

// Owns one file descriptor and closes it when it goes out of scope, so no
// path of a function has to close by hand. Moves, never copies. -1 means
// none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    ~UniqueFd() { Reset(); }

    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    explicit operator bool() const { return IsValid(); }

    // Gives the descriptor up without closing it; the caller owns it.
    int Release() noexcept { return std::exchange(m_fd, -1); }

    // Closes the descriptor held (if any) and takes fd.
    void Reset(int fd = -1) noexcept {
        int old = std::exchange(m_fd, fd);
        if (old >= 0) ::close(old);
    }

    // Closes now and answers 0, or the errno of a failed close: a writer
    // that must know whether its data reached the file asks this.
    int Close() noexcept {
        int old = Release();
        if (old < 0) return 0;
        return ::close(old) == 0 ? 0 : errno;
    }

    // Writes all n bytes, again after an interrupted or partial write;
    // answers 0, or the errno of the write that failed.
    int WriteAll(const char* data, std::size_t n) const noexcept {
        while (n > 0) {
            ssize_t w = ::write(m_fd, data, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            data += w;
            n -= static_cast<std::size_t>(w);
        }
        return 0;
    }

    // A pipe whose two ends close on exec; false (errno set) when none could
    // be made.
    static bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) noexcept {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        readEnd.Reset(fds[0]);
        writeEnd.Reset(fds[1]);
        return true;
    }

private:
    int m_fd = -1;
};
