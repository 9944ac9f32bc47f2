// The parser's first fault: where a file is not what the format allows.

#include "platform/printer/PPDParser.hpp"

#include "support/TempDir.hpp"
#include "support/TestDirs.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each text is parsed from a file of its own. A fault does not make parsing fail: the parser is
// still returned and keeps the first fault for the caller to ask for.
TEST(PPDFault, TheFirstFaultIsFoundWithItsLine) {
    const struct {
        const char* what;
        const char* text;
        std::size_t line;  // 0: no fault
        const char* says;  // part of the fault's text
    } cases[] = {
        {"comments, blank lines, *End and statements are no fault",
         "*PPD-Adobe: \"4.3\"\n*% a comment\n\n   \n*JCLBegin: \"x\n y\"\n*End\n*NickName: \"N\"\n", 0, ""},
        {"a keyword without a colon", "*PPD-Adobe: \"4.3\"\n*NickName: \"N\"\n*PageSize A4\n*Other: x\n", 3,
         "no statement"},
        {"a line without a '*'", "*PPD-Adobe: \"4.3\"\nstray\n*NickName: \"N\"\n", 2, "no statement"},
        {"only the first of two faults", "*PPD-Adobe: \"4.3\"\n\n\nfirst\nsecond\n", 4, "no statement"},
        {"a fault after the last statement", "*PPD-Adobe: \"4.3\"\n*NickName: \"N\"\nlast\n", 3, "no statement"},
        {"a quoted value never closed", "*PPD-Adobe: \"4.3\"\n*A: \"a\nb\"\n*B: \"open\n*C: x\n", 4, "never closed"},
        {"lines ended by CR alone", "*PPD-Adobe: \"4.3\"\r*NickName: \"N\"\r\rstray\r", 4, "no statement"},
        {"lines ended by CR LF", "*PPD-Adobe: \"4.3\"\r\n*NickName: \"N\"\r\nstray\r\n", 3, "no statement"},
    };
    testfiles::TempDir dir;
    ASSERT_TRUE(dir.valid());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("case" + std::to_string(n++) + ".ppd");
        testfiles::writeFile(path, c.text);
        auto parser = PPDParser::parseFile(String(path));
        ASSERT_NE(parser, nullptr);
        const PPDParser::Fault& fault = parser->getFirstFault();
        // An empty file name is what marks the absence of a fault.
        if (c.line == 0) {
            EXPECT_TRUE(fault.file.IsEmpty()) << fault.text.str();
            continue;
        }
        EXPECT_EQ(fault.file, String(path));
        EXPECT_EQ(fault.line, c.line);
        EXPECT_NE(fault.text.view().find(c.says), std::string_view::npos) << fault.text.str();
    }
}

TEST(PPDFault, AFaultInAnIncludedFileNamesThatFile) {
    testfiles::TempDir dir;
    ASSERT_TRUE(dir.valid());
    testfiles::writeFile(dir.file("part.ppd"), "*Part: x\n*Broken\n");
    testfiles::writeFile(dir.file("main.ppd"),
                         "*PPD-Adobe: \"4.3\"\n*Include: \"part.ppd\"\nlater fault\n*NickName: \"N\"\n");
    auto parser = PPDParser::parseFile(String(dir.file("main.ppd")));
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->getFirstFault().file, String(dir.file("part.ppd")));
    EXPECT_EQ(parser->getFirstFault().line, 2u);
    // A fault before the *Include is the first one.
    testfiles::writeFile(dir.file("main.ppd"), "*PPD-Adobe: \"4.3\"\nearly fault\n*Include: \"part.ppd\"\n");
    parser = PPDParser::parseFile(String(dir.file("main.ppd")));
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->getFirstFault().file, String(dir.file("main.ppd")));
    EXPECT_EQ(parser->getFirstFault().line, 2u);
}

TEST(PPDFault, TheFixturesAndDemoDriversReadWithoutAFaultButTheTruncatedOne) {
    for (const char* file : {"ppd/basic.ppd", "ppd/include_main.ppd", "registry/laser.PPD", "jobsetup/SLOTS.PPD"}) {
        auto parser = PPDParser::parseFile(String(testfiles::testData(file)));
        ASSERT_NE(parser, nullptr) << file;
        EXPECT_TRUE(parser->getFirstFault().file.IsEmpty()) << file << ": " << parser->getFirstFault().text.str();
    }
    for (const char* file : {"KESTREL_COLOR.PPD", "KESTREL_LASER.PPD", "KESTREL_OFFICE.PPD"}) {
        auto parser = PPDParser::parseFile(String(KestrelSourceDir() + "/demo/xprinter/ppds/" + file));
        ASSERT_NE(parser, nullptr) << file;
        EXPECT_TRUE(parser->getFirstFault().file.IsEmpty()) << file;
    }
    auto truncated = PPDParser::parseFile(String(testfiles::testData("ppd/truncated.ppd")));
    ASSERT_NE(truncated, nullptr);
    // The number is tied to the fixture's text: adding or removing lines above the fault in
    // truncated.ppd changes it.
    EXPECT_EQ(truncated->getFirstFault().line, 9u);
}

}  // namespace
