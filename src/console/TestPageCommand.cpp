/*
 * Runs the test page job from the console, either to the printer or into a preview file.
 * RunTestPageCommand checks its arguments, starts the job with a completion handler and dispatches
 * events until that handler has run; only then does it read the result. For a preview it gives the
 * job a function that passes the finished PostScript to RenderPreview in place of the print
 * command. RenderPreview reports its own failures in the same ProcessResult form as a Ghostscript
 * run, so the command has one path for both.
 */
#include "console/TestPageCommand.hpp"

#include "admin/TestPageJob.hpp"
#include "console/CommandTable.hpp"
#include "console/RegistryRun.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/tools/DirEntry.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <thread>

const char* const TestPageCommandHelp =
    "Prints the test page on the printer through its port's print command, after\n"
    "the administration dialog's question (--yes answers it), and waits for the\n"
    "command's end.\n"
    "  --preview FILE   renders the very PostScript the print command would get\n"
    "                   into FILE with Ghostscript instead: a PNG picture (100\n"
    "                   dots per inch) for a name ending in .png, a PDF document\n"
    "                   for .pdf; nothing is printed and nothing asked";

namespace {

// Waits for the end of a job: the printer reports it through the
// application's user events, which a headless command dispatches itself.
class JobEnd {
public:
    DECL_LINK(EndPrintHdl, void*);
    Link Handler() { return LINK(this, JobEnd, EndPrintHdl); }
    void Wait() const {
        // The handler runs inside Reschedule, on this thread, so a plain bool is enough. The
        // second test saves a last sleep once the job has ended.
        while (!m_ended) {
            Application::Reschedule();
            if (!m_ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    bool m_ended = false;
};

IMPL_LINK(JobEnd, EndPrintHdl, void*, pPrinter) {
    m_ended = true;
    return 0;
}

std::string lower(std::string text) {
    // Taking unsigned char matters: tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// The empty answer doubles as the test for an unsupported name: "Page.PNG" gives png16m, "page.ps"
// gives nothing.
std::string PreviewDevice(const std::string& file) {
    const std::string extension = lower(DirEntry(String(file)).GetExtension().str());
    if (extension == "png") return "png16m";
    if (extension == "pdf") return "pdfwrite";
    return std::string();
}

ProcessResult RenderPreview(const std::string& document, const std::string& file,
                            std::chrono::milliseconds limit, mode_t mode) {
    // Carries the failures that are not Ghostscript's own: creating the file, setting its mode,
    // renaming it.
    ProcessResult failed;
    const DirEntry target{String(file)};
    const DirEntry dir = target.GetPath();
    DirEntry temporary;
    UniqueFd fd;
    // Created in the target's own directory, so that the final rename stays within one file system
    // and replaces an old file in one step.
    if (const int error = DirEntry::CreateTempFile(temporary, fd, target.GetExtension(), &dir)) {
        failed.startStep = "create a file in " + dir.GetFull().str();
        failed.startError = error;
        return failed;
    }
    // The temporary file is private until it is complete.
    const bool modeSet = ::fchmod(fd.Get(), mode) == 0;
    fd.Reset();
    if (!modeSet) {
        failed.startStep = "set the permissions of " + temporary.GetFull().str();
        failed.startError = errno;
        temporary.Kill();
        return failed;
    }
    std::vector<std::string> argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + PreviewDevice(file)};
    // Only the PNG picture is given a resolution here.
    if (PreviewDevice(file) == "png16m") argv.push_back("-r" + std::to_string(PreviewResolution));
    argv.push_back("-sOutputFile=" + temporary.GetFull().str());
    // The lone dash makes Ghostscript read the document from its standard input, which the buffer
    // below supplies.
    argv.push_back("-");
    ProcessResult run = Process::Program(argv)
                            .Input(ProcessInput::Buffer(document))
                            .Output(ProcessStream::Capture())
                            .Error(ProcessStream::Capture())
                            .TimeLimit(limit)
                            .Run();
    // Also reached when the time limit ends the run; the target has not been touched yet.
    if (!run.Succeeded()) {
        temporary.Kill();
        return run;
    }
    if (const int error = temporary.MoveTo(target)) {
        temporary.Kill();
        failed.startStep = "rename " + temporary.GetFull().str() + " to " + file;
        failed.startError = error;
        return failed;
    }
    return run;
}

// Needs at least one word, the printer's name; it is read without a check.
int RunTestPageCommand(CommandRun& run) {
    const String printer(run.words[0]);
    const bool preview = run.HasOption("--preview");
    const std::string file = run.Option("--preview");
    // Refused before the printer is looked up or a job started.
    if (preview && PreviewDevice(file).empty()) {
        std::fprintf(stderr, "kestrel-admin test-page: the preview file's name must end in .png or .pdf: %s\n",
                     file.c_str());
        return ConsoleExit::Usage;
    }

    if (!RegistryRun::Has("devices", printer))
        return run.Fail("there is no printer named \"" + printer.str() + "\"; the printers are: " +
                        RegistryRun::Joined(RegistryRun::Keys("devices")));

    // Declared before the job, hence destroyed after it: the job's handler link points at this
    // object.
    JobEnd end;
    // Stays empty without --preview, which leaves the document to the print command.
    Printer::HandOver handOver;
    if (preview) {
        // Read here, before the job's thread starts: umask can only be
        // read by setting it.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022 the mode is 0666 & ~022 = 0644. File and mode are captured by value,
        // since the call comes from the job's thread.
        handOver = [file, mode = static_cast<mode_t>(0666 & ~mask)](const std::string& document) {
            return RenderPreview(document, file, Printer::DefaultTimeLimit, mode);
        };
    }
    std::unique_ptr<Printer> job = testpage::StartJob(nullptr, printer, end.Handler(), handOver);
    if (!job) return ConsoleExit::Failed;  // the reason was shown, or the question not answered
    end.Wait();
    if (!preview) return testpage::ReportEnd(nullptr, *job) ? ConsoleExit::Ok : ConsoleExit::Failed;

    const ProcessResult result = job->GetJobResult();
    if (!result.Succeeded()) {
        // Ghostscript may explain an error on either stream, so both captured texts are appended,
        // standard error first.
        std::string why = "the preview " + file + " was not made: Ghostscript " + result.Describe();
        if (!result.error.empty()) why += ":\n" + result.error;
        if (!result.output.empty()) why += "\n" + result.output;
        return run.Fail(why);
    }
    std::fprintf(run.out, "%s: the test page of \"%s\", printed nowhere\n", file.c_str(), printer.GetBuffer());
    return ConsoleExit::Ok;
}
