#include "jobsetup/SetupPage.hpp"

namespace {

// The page's offset inside the tab control, in dialog units: past the
// frame at the left and past the row of tabs at the top.
const Point kPageOffset{2, 14};

}  // namespace

void PlaceSetupPage(TabPage& page) { page.SetPosPixel(Window::LogicToPixel(kPageOffset)); }

bool StorePaperDimension(XQemPrinterSetup& setup, const PPDParser& parser, const String& paper) {
    int width = 0, height = 0;
    if (paper.IsEmpty() || !parser.getPaperDimension(paper, width, height))
        return false;
    setup.nPaper = XQEM_PAPER_USER;
    setup.nPaperWidth = XQemPointsToMM100(width);
    setup.nPaperHeight = XQemPointsToMM100(height);
    return true;
}
