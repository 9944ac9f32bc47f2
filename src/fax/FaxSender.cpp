#include "fax/FaxSender.hpp"

#include "fax/FaxDialog.hpp"
#include "fax/FaxSettings.hpp"
#include "platform/osl/Process.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/tools/UniqueFd.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// The job is read as a line reader with a buffer of 2048 bytes reads it:
// pieces of at most 2047 characters, a whole line with its newline when it
// fits, else the next part of a longer line.
constexpr std::size_t MaxPiece = 2047;
constexpr std::string_view NumberMark = "PhoneNumber(";

// Finds the phone number in the pieces of a job: the first piece that
// starts with "%" and holds "PhoneNumber(" gives the text after it up to
// the next ")" or "(", else up to the end of its line. The line's end
// itself (newline, carriage return) is no part of a number.
class PhoneNumberScanner {
public:
    void Feed(std::string_view data) {
        while (!data.empty() && !m_found) {
            std::size_t newline = data.find('\n');
            std::size_t take = std::min(MaxPiece - m_piece.size(),
                                        newline == std::string_view::npos ? data.size() : newline + 1);
            m_piece.append(data.substr(0, take));
            data.remove_prefix(take);
            if (m_piece.size() == MaxPiece || m_piece.back() == '\n') Examine();
        }
    }
    // The last piece of a job that does not end in a newline.
    void Finish() {
        if (!m_found && !m_piece.empty()) Examine();
    }
    bool Found() const { return m_found; }
    const std::string& Number() const { return m_number; }

private:
    void Examine() {
        std::size_t mark = m_piece.front() == '%' ? m_piece.find(NumberMark) : std::string::npos;
        if (mark != std::string::npos) {
            std::size_t start = mark + NumberMark.size();
            std::size_t end = m_piece.find_first_of(")(", start);
            if (end == std::string::npos) {
                end = m_piece.size();
                while (end > start && (m_piece[end - 1] == '\n' || m_piece[end - 1] == '\r')) --end;
            }
            m_number = m_piece.substr(start, end - start);
            m_found = true;
        }
        m_piece.clear();
    }

    std::string m_piece;
    std::string m_number;
    bool m_found = false;
};

void report(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

std::string reason(int error) { return std::strerror(error); }

// Writes all of data; 0 or errno.
int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The command line: each "(TMP)" and "(PHONE)" of the template, taken from
// left to right, becomes the file's name or the number as one shell word;
// inserted text is not searched again.
String fillCommand(const String& templ, const String& file, const String& phone) {
    static const String tmpMark("(TMP)"), phoneMark("(PHONE)");
    String out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t tmp = templ.Search(tmpMark, pos);
        std::size_t ph = templ.Search(phoneMark, pos);
        std::size_t next = std::min(tmp, ph);
        if (next == String::NotFound) {
            out += templ.Copy(pos);
            return out;
        }
        out += templ.Copy(pos, next - pos);
        if (next == tmp) {
            out += ShellQuote(file);
            pos = next + tmpMark.Len();
        } else {
            out += ShellQuote(phone);
            pos = next + phoneMark.Len();
        }
    }
}

String shellName() {
    const char* shell = std::getenv("SHELL");
    return shell && *shell ? String(shell) : String(Process::DefaultShell);
}

// What could not be started, in the words of a failed fork or exec when
// the shell itself did not start.
std::string startFailure(const ProcessResult& result, const String& shell) {
    if (result.startStep != shell.str()) return "the job could not be handed to the fax command: " + result.Describe();
    bool fork = result.startError == EAGAIN || result.startError == ENOMEM;
    return std::string(fork ? "fork failed" : "exec failed") + ": " + result.startStep + ": " +
           reason(result.startError);
}

}  // namespace

FaxSender::FaxSender() : FaxSender(STDIN_FILENO) {}

FaxSender::FaxSender(int inputFd) : m_aCommand(FaxSettings::DefaultCommand) {
    Config& profile = *XpDefaults::getXpDefaults();
    m_aCommand = FaxSettings::ReadCommand(profile);
    m_bUsePipe = FaxSettings::ReadUsePipe(profile);
    Capture(inputFd);
}

FaxSender::~FaxSender() {
    if (m_bCaptured && m_aKeptJob != m_aCapturedFile.GetFull()) m_aCapturedFile.Kill();
    XpDefaults::release();
}

void FaxSender::Capture(int inputFd) {
    UniqueFd file;
    if (int err = DirEntry::CreateTempFile(m_aCapturedFile, file)) {
        report("the print job could not be captured: no temporary file: " + reason(err));
        return;
    }
    m_aCapturedFile.ToAbs();

    PhoneNumberScanner scanner;
    std::string failure;
    std::string buffer(65536, '\0');
    for (;;) {
        ssize_t n = ::read(inputFd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = "reading it: " + reason(errno);
            break;
        }
        if (n == 0) break;
        std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
        if (int err = writeAll(file.Get(), piece)) {
            failure = "writing " + m_aCapturedFile.GetFull().str() + ": " + reason(err);
            break;
        }
        scanner.Feed(piece);
    }
    if (failure.empty())
        if (int err = file.Close()) failure = "writing " + m_aCapturedFile.GetFull().str() + ": " + reason(err);
    if (!failure.empty()) {
        // A job cut short is not sent.
        file.Reset();
        m_aCapturedFile.Kill();
        report("the print job could not be captured: " + failure);
        return;
    }
    scanner.Finish();
    m_bPhoneFound = scanner.Found();
    if (m_bPhoneFound) m_aPhone = String(scanner.Number());
    m_bCaptured = true;
}

void FaxSender::Send() {
    if (m_eOutcome != Outcome::Pending) return;  // one job, sent once
    if (!m_bCaptured) {
        m_eOutcome = Outcome::NotCaptured;
        return;
    }
    if (!m_bPhoneFound) {
        short result = FaxDialog::Create(nullptr, m_aCommand, m_bUsePipe, m_aPhone)->Execute();
        if (result != 1) {
            m_eOutcome = Outcome::Cancelled;
            return;
        }
        FaxSettings::Write(*XpDefaults::getXpDefaults(), m_aCommand, m_bUsePipe);
    }

    // The fax file's name lies beside the captured file, so that the job can
    // be moved under it on the same file system. Creating it reserves the
    // name; in file mode the job then replaces it in one step, in pipe mode
    // it is removed again and names no file.
    DirEntry faxFile;
    {
        UniqueFd reserved;
        DirEntry dir = m_aCapturedFile.GetPath();
        if (int err = DirEntry::CreateTempFile(faxFile, reserved, "ps", &dir)) {
            report("the fax file could not be made: " + reason(err) + "; the job is kept in " +
                   m_aCapturedFile.GetFull().str());
            m_aKeptJob = m_aCapturedFile.GetFull();
            m_eOutcome = Outcome::NotStarted;
            return;
        }
    }
    faxFile.ToAbs();
    if (!m_bUsePipe) {
        if (int err = m_aCapturedFile.MoveTo(faxFile)) {
            faxFile.Kill();
            report("the job could not be named " + faxFile.GetFull().str() + ": " + reason(err) +
                   "; it is kept in " + m_aCapturedFile.GetFull().str());
            m_aKeptJob = m_aCapturedFile.GetFull();
            m_eOutcome = Outcome::NotStarted;
            return;
        }
    } else {
        faxFile.Kill();
    }

    const String line = fillCommand(m_aCommand, faxFile.GetFull(), m_aPhone);
    const String shell = shellName();
    // In file mode the job is the file; the command's standard input is
    // empty rather than this process's (a terminal, or a job read already).
    Process command = Process::ShellLine(line.str(), shell.str());
    command.Input(m_bUsePipe ? ProcessInput::File(m_aCapturedFile.GetFull().str()) : ProcessInput::Null());
    const ProcessResult result = command.Run();

    const DirEntry& job = m_bUsePipe ? m_aCapturedFile : faxFile;
    if (result.ending == ProcessResult::Ending::NotStarted) {
        std::string message = startFailure(result, shell);
        if (job.Exists()) {
            m_aKeptJob = job.GetFull();
            message += "; the job is kept in " + m_aKeptJob.str();
        }
        report(message);
        m_eOutcome = Outcome::NotStarted;
        return;
    }
    if (result.Succeeded()) {
        m_eOutcome = Outcome::Sent;
    } else {
        report("the fax command " + result.Describe() + ": " + line.str());
        m_eOutcome = Outcome::CommandFailed;
    }
    if (!m_bUsePipe) faxFile.Kill();
}
