#pragma once

#include "platform/tools/DirEntry.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// Sends one print job as a fax through the fax command of the shared
// printer-defaults profile (group "OrvoPrinter", keys FaxCmdLine and
// FaxUsePipe). Construction captures the job, read to its end, into a
// temporary file and takes the phone number from the job's first comment
// line holding "PhoneNumber(...)". Send asks for the number when the job
// has none (FaxDialog; its settings are stored only after OK) and runs the
// command through the shell named by SHELL (else /bin/sh), with "(TMP)"
// replaced by the job file's name and "(PHONE)" by the number, each as one
// shell word; the job reaches the command as that file or on its standard
// input. Send returns once the command and everything it started have
// ended. Destruction removes the job's files and releases the profile,
// which writes the settings changed during Send.
//
// Failures are reported on standard error, one line each, and lose no job:
// when the command cannot be started, the job file is kept and the line
// says where.
class KESTREL_EXPORT FaxSender {
public:
    enum class Outcome {
        Pending,        // Send has not run
        NotCaptured,    // the job could not be captured whole: nothing is sent
        Cancelled,      // no number in the job and the phone dialog was cancelled
        Sent,           // the command ran and exited with status 0
        CommandFailed,  // the command ran and failed (exit status or signal)
        NotStarted,     // the command could not be started; the job is kept
    };

    // Captures this process's standard input.
    FaxSender();
    // Captures what the descriptor gives up to its end; the caller keeps
    // owning the descriptor.
    explicit FaxSender(int inputFd);
    ~FaxSender();
    FaxSender(const FaxSender&) = delete;
    FaxSender& operator=(const FaxSender&) = delete;

    void Send();

    bool IsCaptured() const { return m_bCaptured; }
    bool HasPhoneNumber() const { return m_bPhoneFound; }
    const String& GetPhoneNumber() const { return m_aPhone; }
    Outcome GetOutcome() const { return m_eOutcome; }
    // Where the job was left after a command that could not be started;
    // empty otherwise.
    const String& GetKeptJob() const { return m_aKeptJob; }

private:
    void Capture(int inputFd);

    DirEntry m_aCapturedFile;
    String m_aPhone;
    bool m_bPhoneFound = false;
    String m_aCommand;
    bool m_bUsePipe = false;
    bool m_bCaptured = false;
    Outcome m_eOutcome = Outcome::Pending;
    String m_aKeptJob;
};
