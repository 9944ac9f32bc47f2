// quillon.bin: the fax program. The fax queue runs it as its print command
// with one PostScript job on standard input; it sends the job as a fax
// through the configured fax command (see FaxSender).
#include "common/Language.hpp"
#include "fax/FaxSender.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/qt/InstallPresenter.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* Name = "quillon.bin";

void usage(std::FILE* out) {
    std::fprintf(out,
        "usage: quillon.bin < job.ps\n"
        "\n"
        "Sends the PostScript print job on standard input as a fax: the print\n"
        "command of the fax queue. The phone number comes from the job's first\n"
        "comment line holding PhoneNumber(...), e.g. %%%%PhoneNumber(040 12 34 56);\n"
        "a job without one opens a dialog that asks for it.\n"
        "\n"
        "The fax command is FaxCmdLine of the group OrvoPrinter of the\n"
        "printer-defaults file (default \"faxspool (PHONE) (TMP)\"), run by the shell\n"
        "named by SHELL (default /bin/sh); with FaxUsePipe=TRUE it gets the job on\n"
        "its standard input instead of as the file (TMP).\n"
        "\n"
        "Exit status: 0 when the command took the job or the user cancelled, 1\n"
        "when the job could not be captured or sent (said on standard error).\n"
        "\n"
        "Environment: XPPATH and HOME (the printer-defaults file), SHELL, TMPDIR\n"
        "(where the job waits), DISPLAY or WAYLAND_DISPLAY (for the dialog).\n");
}

// A print command may be started with some of the three standard
// descriptors closed. The first files opened would then take their numbers,
// and whatever is written to standard output or error, by this program or
// by the fax command, would land in the job file. /dev/null takes them.
void openStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The window system the environment names. Without one, Qt is not started
// at all: a job that carries its number needs no display.
bool choosePlatform() {
    if (isSet("QT_QPA_PLATFORM")) return true;
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) return false;
    setenv("QT_QPA_PLATFORM", isSet("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen", 1);
    return true;
}

// Without a display nobody can answer the phone dialog: it is cancelled,
// and the program says why the job was not sent.
class NoDisplay : public ModalDriver {
public:
    short RunDialog(ModalDialog&) override {
        m_asked = true;
        return RET_CANCEL;
    }
    short RunMessBox(MessBox&) override { return RET_CANCEL; }
    bool WasAsked() const { return m_asked; }

private:
    bool m_asked = false;
};

int send(bool onScreen) {
    NoDisplay noDisplay;
    Presenter* presenter = Application::GetPresenter();
    ModalDriver* previous = Application::GetModalDriver();
    const bool offscreen = !onScreen || kestrel::qt::IsOffscreen();
    if (offscreen) {
        Application::SetPresenter(nullptr);
        Application::SetModalDriver(&noDisplay);
    }

    FaxSender::Outcome outcome;
    {
        FaxSender sender;
        sender.Send();
        outcome = sender.GetOutcome();
    }

    if (offscreen) {
        Application::SetModalDriver(previous);
        Application::SetPresenter(presenter);
    }
    switch (outcome) {
    case FaxSender::Outcome::Sent:
        return 0;
    case FaxSender::Outcome::Cancelled:
        if (!noDisplay.WasAsked()) return 0;
        std::fprintf(stderr, "%s: the job holds no phone number and there is no display to ask for one; "
                             "it was not sent\n", Name);
        return 1;
    default:
        // FaxSender said what went wrong.
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    openStandardDescriptors();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        }
        std::fprintf(stderr, "%s: unknown argument %s\n\n", Name, argv[i]);
        usage(stderr);
        return 2;
    }

    const bool display = choosePlatform();
    GetLanguage();
    int qtArgc = 1;
    if (display && !kestrel::qt::InstallPresenter(qtArgc, argv)) {
        std::fprintf(stderr, "%s: the window system cannot be started; the job was not sent\n", Name);
        return 1;
    }
    int status = send(display);
    if (display) kestrel::qt::UninstallPresenter();
    return status;
}
