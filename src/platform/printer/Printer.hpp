#pragma once

#include "platform/osl/Process.hpp"
#include "platform/printer/PageOutput.hpp"
#include "platform/printer/PostScriptWriter.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A printer of the printer-defaults profile as a page to print on. It
// writes the job as PostScript itself (see PostScriptWriter), with the
// feature code of the printer's setup from its PPD, and at the end of the
// job hands the document to the port's print command on its standard input
// ("/bin/sh -c <command>", since a port is a shell command line). The
// command runs on a thread of its own, so the caller's windows stay live,
// and is ended when it runs longer than the time limit. When it has ended,
// the end-of-print handler is called with this printer on the GUI thread,
// through the application's user events; the job's outcome is then in
// GetJobResult.
//
// Created and used on the GUI thread; the profile is read when it is made.
class KESTREL_EXPORT Printer : public PageOutput {
public:
    // Takes the finished document in place of the port's print command (a
    // preview renders it): it runs on the job's thread and answers how it
    // ended, as the command's run would.
    using HandOver = std::function<ProcessResult(const std::string& document)>;
    static constexpr std::chrono::milliseconds DefaultTimeLimit{120000};
    // Device pixels per inch when the printer's driver names no resolution.
    static constexpr long DefaultResolution = 600;

    // The printer called name in "devices" when the profile has it (with an
    // entry that is not empty), else the default printer ("windows"/
    // "device"); GetName tells which.
    explicit Printer(const String& name);
    // Waits for a job still being handed to the print command; its
    // end-of-print notification is then dropped.
    ~Printer() override;
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The printer this object stands for; empty when the profile has
    // neither the printer asked for nor a default printer.
    const String& GetName() const { return m_name; }
    // Its driver (PPD base name), port and the port's print command.
    const String& GetDriverName() const { return m_driver; }
    const String& GetPortName() const { return m_port; }
    const String& GetCommand() const { return m_command; }
    int GetLanguageLevel() const { return m_level; }

    // Only MAP_100TH_MM is a unit of drawing; the map mode is kept for the
    // caller.
    void SetMapMode(int mapUnit) { m_mapUnit = mapUnit; }
    int GetMapMode() const { return m_mapUnit; }
    void SetEndPrintHdl(const Link& link) { m_endPrintHdl = link; }
    void SetTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    // Jobs started afterwards go to handOver instead of the print command,
    // which is then not run (and need not exist); an empty function gives
    // them to the command again.
    void SetHandOver(HandOver handOver) { m_handOver = std::move(handOver); }

    // Starts a job named jobName. False when a job runs already or nothing
    // takes the job: no hand-over and no print command (no such printer,
    // no port command).
    bool StartJob(const String& jobName);
    void StartPage();
    void EndPage();
    // Ends the job and hands its document to the print command. False when
    // no job was started; the end-of-print handler is then not called.
    bool EndJob();
    // A job was started and its print command has not ended yet.
    bool IsPrinting() const;
    // The print command has ended (or could not start) and the outcome is
    // in GetJobResult.
    bool IsJobEnded() const;
    // How the print command ended; valid once the end-of-print handler runs.
    ProcessResult GetJobResult() const;
    // The document of the last job ended.
    const std::string& GetDocument() const { return m_document; }

    // The printable area in device pixels, and pixels in hundredths of a
    // millimetre (truncating).
    Size GetOutputSizePixel() const;
    Size PixelToLogic(const Size& pixels) const;
    long GetResolution() const { return m_resolution; }

    // PageOutput: drawing between StartPage and EndPage; the output size
    // is GetOutputSizePixel in hundredths of a millimetre.
    Size GetOutputSize() const override { return PixelToLogic(GetOutputSizePixel()); }
    void SetLineColor(std::optional<Color> color) override;
    void SetFillColor(std::optional<Color> color) override;
    void DrawRect(const Rectangle& rect) override;
    void DrawText(const Rectangle& rect, const String& text) override;
    void DrawBitmap(const Rectangle& rect, const String& picturePath) override;
    void DrawGradient(const Rectangle& rect, const Gradient& gradient) override;
    void DrawLine(Point from, Point to, const LineInfo& info) override;

private:
    // Runs on the job's thread; reads m_document, which stays as it is
    // until the next job starts.
    void runJob(const std::string& command, std::chrono::milliseconds limit, const HandOver& handOver);
    void setUpWriter(PostScriptWriter& writer) const;

    String m_name;
    String m_driver;
    String m_port;
    String m_command;
    PostScriptPaper m_paper;
    int m_level = 2;
    long m_resolution = DefaultResolution;
    // Feature code of the printer's setup: key, option, code.
    struct Feature {
        String key, option, code;
    };
    std::vector<Feature> m_features;

    int m_mapUnit = 0;
    Link m_endPrintHdl;
    std::chrono::milliseconds m_timeLimit = DefaultTimeLimit;
    HandOver m_handOver;  // none: the print command takes the job
    String m_jobName;
    std::unique_ptr<PostScriptWriter> m_writer;  // owned; the job being drawn
    std::optional<Color> m_line = COL_BLACK;
    std::optional<Color> m_fill;

    std::string m_document;
    std::thread m_job;           // the running (or last) job's hand-over
    mutable std::mutex m_mutex;  // guards the fields below
    bool m_running = false;
    bool m_ended = false;
    ProcessResult m_result;
    std::uint32_t m_eventId = 0;
};
