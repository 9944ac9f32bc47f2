/*
 * Looks a printer up in the configuration profile, takes its paper, language level and feature
 * code from its setup and the driver's PPD, and prints jobs with them. StartJob creates a
 * PostScriptWriter, the page and drawing calls go to it and are dropped when no job is open, and
 * EndJob turns it into a finished document. A separate thread then gives that document to a
 * callback or to the port's print command. The job's outcome is guarded by m_mutex, and a posted
 * event announces its end.
 */
#include "platform/printer/Printer.hpp"

#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Application.hpp"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

// More than any print command says about a job.
constexpr std::size_t CommandOutputLimit = 64 * 1024;

struct SetupDeleter {
    void operator()(XQemPrinterSetup* setup) const { XQemFreeSetup(setup); }
};
using SetupPtr = std::unique_ptr<XQemPrinterSetup, SetupDeleter>;

// Leaves the profile switched to group, so the caller has to put the earlier group back.
String readKey(Config& profile, const char* group, const String& key) {
    profile.SetGroup(group);
    return profile.ReadKey(key);
}

// The paper the setup chose: the PPD's "PageSize" value when the context has
// one, else the paper code's name, else the PPD paper matching the setup's
// size; its size and imageable area from the PPD, else the setup's size
// with all of it printable.
PostScriptPaper paperOf(const XQemPrinterSetup& setup, const PPDParser* parser, const PPDContext& context) {
    PostScriptPaper paper;
    paper.landscape = setup.nOrientation == XQEM_ORIENTATION_LANDSCAPE;
    const int setupWidth = XQemMM100ToPoints(setup.nPaperWidth);
    const int setupHeight = XQemMM100ToPoints(setup.nPaperHeight);
    if (parser) {
        if (const PPDKey* key = parser->getKey(String("PageSize")))
            if (const PPDValue* value = context.getValue(key)) paper.name = value->getOption();
        if (paper.name.IsEmpty()) paper.name = XQemGetPaperName(setup.nPaper);
        if (paper.name.IsEmpty()) paper.name = parser->matchPaper(setupWidth, setupHeight);
    } else {
        paper.name = XQemGetPaperName(setup.nPaper);
    }
    int width = 0, height = 0;
    if (parser && !paper.name.IsEmpty() && parser->getPaperDimension(paper.name, width, height)) {
        paper.width = width;
        paper.height = height;
    } else if (setupWidth > 0 && setupHeight > 0) {
        paper.width = setupWidth;
        paper.height = setupHeight;
    }
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!(parser && parser->getMargins(paper.name, left, right, top, bottom))) left = right = top = bottom = 0;
    paper.left = left;
    paper.bottom = bottom;
    // Margins become corner coordinates: a sheet 595 points wide with a right margin of 18 ends at
    // 577. Margins that leave no area are ignored and the whole sheet counts as printable.
    paper.right = paper.width - right;
    paper.top = paper.height - top;
    if (paper.right <= paper.left || paper.top <= paper.bottom) {
        paper.left = paper.bottom = 0;
        paper.right = paper.width;
        paper.top = paper.height;
    }
    return paper;
}

// "600dpi", "600x1200dpi": the first number; 0 when there is none.
long resolutionOf(const String& option) {
    long value = 0;
    for (char c : option.str()) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
        // The bound keeps long digit strings from overflowing and treats them as no resolution.
        if (value > 100000) return 0;
    }
    return value;
}

// A key whose code goes into the document's setup: a user option that is
// PostScript (not printer job language), given as code, not a reference.
bool isSetupFeature(const PPDKey& key) {
    if (!key.isUIKey() || key.getSection() == "JCLSetup" || key.getName().StartsWith("JCL")) return false;
    // The paper is set by PageSize; PageRegion would set it a second time.
    return key.getName() != "PageRegion";
}

}  // namespace

Printer::Printer(const String& name) {
    XpDefaults& profile = *XpDefaults::getXpDefaults();
    const String previousGroup = profile.GetGroup();
    // A name without an entry under "devices" falls back to the default printer; if that has no
    // entry either, m_name ends up empty, which means no printer and skips the setup below.
    if (!name.IsEmpty() && !readKey(profile, "devices", name).IsEmpty())
        m_name = name;
    else
        m_name = readKey(profile, "windows", String("device")).GetToken(0, ',');
    const String entry = m_name.IsEmpty() ? String() : readKey(profile, "devices", m_name);
    if (entry.IsEmpty()) m_name = String();
    // An entry such as "laser PS,lp1" gives the driver laser and the port lp1, whose command then
    // comes from the "ports" group.
    m_driver = entry.GetToken(0, ',').GetToken(0, ' ');
    m_port = entry.GetToken(1, ',');
    if (!m_port.IsEmpty()) m_command = readKey(profile, "ports", m_port);
    profile.SetGroup(previousGroup);

    SetupPtr setup(m_name.IsEmpty() ? nullptr : qem_PrinterExport::createSetupFromPrinterName(m_name));
    if (!setup) return;
    const PPDParser* parser = m_driver.IsEmpty() ? nullptr : PPDParser::getParser(m_driver);
    PPDContext context(parser);
    if (parser && setup->nDataLength)
        context.rebuildFromStreamBuffer(XQemGetSetupData(setup.get()), setup->nDataLength);
    m_paper = paperOf(*setup, parser, context);
    m_level = XQemGetLanguageLevel(setup.get());
    if (m_level <= 0) m_level = 2;
    if (!parser) return;

    // The feature code of every option the setup holds, in the order the
    // driver asks for; the input slot is the one the setup's position names.
    std::vector<const PPDKey*> keys;
    for (int i = 0; i < parser->getKeyCount(); ++i)
        if (const PPDKey* key = parser->getKey(i); key && isSetupFeature(*key)) keys.push_back(key);
    // The sort is stable, so keys with the same order number keep the order in which the parser
    // lists them.
    std::stable_sort(keys.begin(), keys.end(), [](const PPDKey* a, const PPDKey* b) {
        return a->getOrderDependency() < b->getOrderDependency();
    });
    for (const PPDKey* key : keys) {
        const PPDValue* value = context.getValue(key);
        if (key->getName() == "PageSize") {
            // Taken from m_paper and not from the context, because paperOf may have found the
            // paper by code or size; the feature code then names the same paper as the page
            // geometry.
            value = key->getValue(m_paper.name);
        } else if (key->getName() == "InputSlot" && setup->nInputSlot < key->getValueCount()) {
            value = key->getValue(setup->nInputSlot);
        }
        // An option without code needs nothing in the document, and a reference would be an
        // undefined name if run as PostScript.
        if (!value || value->getCode().IsEmpty() || value->getCode().StartsWith("^")) continue;
        m_features.push_back({key->getName(), value->getOption(), value->getCode()});
    }
    if (const PPDKey* key = parser->getKey(String("Resolution"))) {
        const PPDValue* value = context.getValue(key);
        long dpi = resolutionOf(value ? value->getOption() : key->getDefaultOption());
        if (dpi > 0) m_resolution = dpi;
    }
}

Printer::~Printer() {
    // Joins before taking the lock, since runJob needs the same mutex to finish; the other way
    // round could deadlock. The event carries this, so one still waiting must be withdrawn.
    if (m_job.joinable()) m_job.join();
    std::lock_guard lock(m_mutex);
    if (m_eventId) Application::RemoveUserEvent(m_eventId);
}

void Printer::setUpWriter(PostScriptWriter& writer) const {
    for (const Feature& f : m_features) writer.AddFeature(f.key, f.option, f.code);
    // A new writer starts with its own colours, so those set before the job are carried over.
    writer.SetLineColor(m_line);
    writer.SetFillColor(m_fill);
}

bool Printer::StartJob(const String& jobName) {
    // Refuses while a job is open or printing, or when there is neither a command nor a callback
    // to take the document.
    if (m_writer || IsPrinting() || (m_command.IsEmpty() && !m_handOver)) return false;
    if (m_job.joinable()) m_job.join();  // the last job's thread has ended
    m_jobName = jobName;
    m_writer = std::make_unique<PostScriptWriter>(m_paper, m_level);
    setUpWriter(*m_writer);
    return true;
}

void Printer::StartPage() {
    if (m_writer) m_writer->StartPage();
}

void Printer::EndPage() {
    if (m_writer) m_writer->EndPage();
}

bool Printer::EndJob() {
    if (!m_writer) return false;
    m_writer->EndPage();
    m_document = m_writer->Finish(m_jobName);
    m_writer.reset();
    {
        // Set before the thread starts, so that IsPrinting answers true at once and a quick job
        // cannot have its end overwritten.
        std::lock_guard lock(m_mutex);
        m_running = true;
        m_ended = false;
        m_result = ProcessResult{};
        m_eventId = 0;
    }
    // The thread gets its own copies of what the caller may change.
    m_job = std::thread([this, command = m_command.str(), limit = m_timeLimit, handOver = m_handOver] {
        runJob(command, limit, handOver);
    });
    return true;
}

void Printer::runJob(const std::string& command, std::chrono::milliseconds limit, const HandOver& handOver) {
    // A callback replaces the command altogether, and the time limit applies to the command only.
    // This runs without the lock, so the state can be asked for meanwhile.
    ProcessResult result = handOver ? handOver(m_document)
                                    : Process::ShellLine(command)
                                          .Input(ProcessInput::Buffer(m_document))
                                          .Output(ProcessStream::Capture(CommandOutputLimit))
                                          .Error(ProcessStream::IntoOutput())
                                          .TimeLimit(limit)
                                          .Run();
    std::lock_guard lock(m_mutex);
    m_result = std::move(result);
    m_running = false;
    m_ended = true;
    // Posted after the flags are set, so a handler that asks finds the job ended and may start the
    // next one; StartJob's join waits out the rest of this thread.
    m_eventId = Application::PostUserEvent(m_endPrintHdl, this);
}

bool Printer::IsPrinting() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool Printer::IsJobEnded() const {
    std::lock_guard lock(m_mutex);
    return m_ended;
}

ProcessResult Printer::GetJobResult() const {
    std::lock_guard lock(m_mutex);
    return m_result;
}

Size Printer::GetOutputSizePixel() const {
    const double across = (m_paper.right - m_paper.left) * m_resolution / 72.0;
    const double down = (m_paper.top - m_paper.bottom) * m_resolution / 72.0;
    Size size{static_cast<long>(across), static_cast<long>(down)};
    return m_paper.landscape ? Size{size.Height, size.Width} : size;
}

Size Printer::PixelToLogic(const Size& pixels) const {
    // Multiplies before dividing to keep precision: 4958 pixels at 600 dpi give 4958 * 2540 / 600
    // = 20988 hundredths of a millimetre, the fraction cut off.
    return Size{pixels.Width * 2540 / m_resolution, pixels.Height * 2540 / m_resolution};
}

// Remembered for later jobs as well as passed to the open one.
void Printer::SetLineColor(std::optional<Color> color) {
    m_line = color;
    if (m_writer) m_writer->SetLineColor(color);
}

void Printer::SetFillColor(std::optional<Color> color) {
    m_fill = color;
    if (m_writer) m_writer->SetFillColor(color);
}

void Printer::DrawRect(const Rectangle& rect) {
    if (m_writer) m_writer->DrawRect(rect);
}

void Printer::DrawText(const Rectangle& rect, const String& text) {
    if (m_writer) m_writer->DrawText(rect, text);
}

void Printer::DrawBitmap(const Rectangle& rect, const String& picturePath) {
    if (m_writer) m_writer->DrawBitmap(rect, picturePath);
}

void Printer::DrawGradient(const Rectangle& rect, const Gradient& gradient) {
    if (m_writer) m_writer->DrawGradient(rect, gradient);
}

void Printer::DrawLine(Point from, Point to, const LineInfo& info) {
    if (m_writer) m_writer->DrawLine(from, to, info);
}
