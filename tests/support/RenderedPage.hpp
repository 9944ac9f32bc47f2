#pragma once

// PostScript rendered with Ghostscript, for tests that check what a job
// looks like: a page as a PNG picture with its pixels, or the text a page
// shows.

#include "platform/osl/Process.hpp"
#include "platform/printer/PngImage.hpp"

#include <chrono>
#include <string>

struct RenderedPage {
    RgbImage image;
    int resolution = 0;
    std::string error;  // why rendering failed; empty when it worked

    // The pixel's colour as 0xRRGGBB.
    std::uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0xFFFFFFFFu;
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
        return (std::uint32_t(image.samples[i]) << 16) | (std::uint32_t(image.samples[i + 1]) << 8) |
               image.samples[i + 2];
    }
    // The pixel at a point given in points from the sheet's top-left corner.
    std::uint32_t AtPoints(double x, double y) const {
        return At(static_cast<int>(x * resolution / 72.0), static_cast<int>(y * resolution / 72.0));
    }
};

// Renders the first page of the PostScript file at resolution dots per
// inch into png (kept for a person to look at).
inline RenderedPage RenderPostScript(const std::string& ps, const std::string& png, int resolution) {
    RenderedPage page;
    page.resolution = resolution;
    ProcessResult run = Process::Program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dFirstPage=1",
                                          "-dLastPage=1", "-sDEVICE=png16m", "-r" + std::to_string(resolution),
                                          "-sOutputFile=" + png, ps})
                            .Input(ProcessInput::Null())
                            .Output(ProcessStream::Capture())
                            .Error(ProcessStream::IntoOutput())
                            .TimeLimit(std::chrono::seconds(60))
                            .Run();
    if (!run.Succeeded()) {
        page.error = "gs " + run.Describe() + ": " + run.output;
        return page;
    }
    String error;
    if (!ReadPngImage(String(png), page.image, error)) page.error = error.str();
    return page;
}

// The text the pages of the PostScript file show, as Ghostscript's text
// extraction gives it; empty (with the reason in error) when gs failed.
inline std::string ExtractText(const std::string& ps, std::string& error) {
    ProcessResult run = Process::Program({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                                          "-sOutputFile=-", ps})
                            .Input(ProcessInput::Null())
                            .Output(ProcessStream::Capture())
                            .Error(ProcessStream::Capture())
                            .TimeLimit(std::chrono::seconds(60))
                            .Run();
    if (!run.Succeeded()) error = "gs " + run.Describe() + ": " + run.error;
    return run.output;
}
