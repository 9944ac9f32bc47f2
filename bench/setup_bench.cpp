// The job setup path on real drivers from Debian's cups-filters package,
// after the driver's parse (which ppd_bench measures): the setup made from
// the printer's entry and setup group, the setup dialog with all three pages
// built, every option's value list filled, and the block handed back; and
// the constraint explanation of a real driver's paper list.

#include "jobsetup/ConstraintExplanation.hpp"
#include "jobsetup/RTSDevicePage.hpp"
#include "jobsetup/RTSDialog.hpp"
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/XpDefaults.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace {

// A private configuration with two real drivers, made once and removed when
// the program ends.
struct BenchConfiguration {
    BenchConfiguration() {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("kestrel-setup-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir / "ppds");
        std::error_code ec;
        fs::copy_file("/usr/share/ppd/cupsfilters/HP-Color_LaserJet_CM3530_MFP-PDF.ppd", dir / "ppds/HP_CM3530.PPD", ec);
        fs::copy_file("/usr/share/ppd/cupsfilters/Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd", dir / "ppds/FUJI_CM305.PPD", ec);
        std::ofstream(dir / "Xpdefaults") << "[devices]\nColour=HP_CM3530 PostScript,colour\n"
                                             "Fuji=FUJI_CM305 PostScript,office\n";
        ::setenv("XPPATH", dir.c_str(), 1);
        ::setenv("HOME", dir.c_str(), 1);
        XpDefaults::getProfileName(true);
        ready = PPDParser::getParser("HP_CM3530") && PPDParser::getParser("FUJI_CM305");
        if (!ready) std::cerr << "cups-filters' PPDs are needed\n";
    }
    ~BenchConfiguration() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    bool ready = false;
};

bool prepare() {
    static const BenchConfiguration configuration;
    return configuration.ready;
}

void BM_SetupDialogRoundTrip(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("no drivers");
        return;
    }
    for (auto _ : state) {
        XQemPrinterSetup* setup = qem_PrinterExport::createSetupFromPrinterName("Colour");
        {
            RTSDialog dialog(setup, true);
            dialog.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
            ListBox& options = dialog.getDevicePage()->getOptionBox();
            for (std::uint16_t i = 0; i < options.GetEntryCount(); ++i) options.UserSelect(i);
            dialog.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
            XQemPrinterSetup* result = dialog.copySetup();
            benchmark::DoNotOptimize(result);
            XQemFreeSetup(result);
        }
        XQemFreeSetup(setup);
    }
}

void BM_ConstraintExplanation(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("no drivers");
        return;
    }
    const PPDParser* parser = PPDParser::getParser("FUJI_CM305");
    PPDContext context(parser);
    const PPDKey* duplex = parser->getKey(String("Duplex"));
    context.setValue(duplex, duplex->getValue(String("DuplexNoTumble")));
    const PPDKey* paper = parser->getKey(String("PageSize"));
    for (auto _ : state) benchmark::DoNotOptimize(ConstraintExplanation::Describe(context, paper));
}

}  // namespace

BENCHMARK(BM_SetupDialogRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstraintExplanation)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
