/*
 * Feeds resource text to ResourceSet and checks both what it can look up afterwards and which
 * errors it collected. Well-formed text is parsed from memory, then one broken text at a time,
 * then a fixture folder that mixes good and bad lines. A false result from the folder load does
 * not mean an empty set: the statements that parsed stay available beside the errors. The last
 * test checks which folder ResMgr names, with and without the environment variable.
 */
#include "platform/toolkit/ResourceFile.hpp"

#include "support/ScopedGuards.hpp"
#include "support/TestDirs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The directory test relies on the ids and line numbers inside a-dialogs.res and b-broken.res in
// this folder.
String FixtureSet() { return String(KestrelTestData() + "/resources/set"); }

TEST(ResourceFile, ParsesStatementsAttributesAndEscapes) {
    ResourceSet set;
    const char* text =
        "# comment\n"
        "\n"
        "string 15 \" : \"\n"
        "string 16 \"say \\\"hi\\\"\\n\\tback\\\\slash # not a comment\"   # a comment\n"
        "picture 7 \"dir/p.png\"\n"
        "dialog 1003 ModalDialog text=\"Printer name\" size=180,60 style=0x2100000\n"
        "  FixedText 1 pos=6,6 size=168,10 text=\"~New name:\"\n"
        "  NumericField 2 min=-5 max=10 spin unit=mm future=\"kept\" other=word\n"
        "  String 10 text=\"Reading\"\n"
        "end\n";
    ASSERT_TRUE(set.ParseText(text, "t.res", "/res")) << set.Errors().front().ToString().str();
    EXPECT_EQ(*set.FindString(15), " : ");
    EXPECT_EQ(*set.FindString(16), "say \"hi\"\n\tback\\slash # not a comment");
    // The relative path in the text is joined to the third argument of ParseText, /res.
    EXPECT_EQ(set.FindPicture(7)->path, "/res/dir/p.png");

    const DialogResource* d = set.FindDialog(1003);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->item.kind, "ModalDialog");
    EXPECT_EQ(d->item.GetText(), "Printer name");
    EXPECT_EQ(d->item.GetNumber("style", 0), 0x2100000);
    EXPECT_EQ(d->item.GetPair("size"), std::make_pair(180L, 60L));
    ASSERT_EQ(d->controls.size(), 2u);  // the String is not a window
    EXPECT_EQ(d->strings.at(10), "Reading");
    const ResItem* field = d->FindControl(2);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, "NumericField");
    EXPECT_EQ(field->GetNumber("min", 0), -5);
    EXPECT_TRUE(field->HasFlag("spin"));
    // A quoted value reads back as text, while the bare word after other= has the type Word.
    EXPECT_EQ(field->GetText("future"), "kept");
    EXPECT_EQ(field->Find("other")->type, ResValue::Type::Word);
    EXPECT_EQ(field->line, 8);
}

// Each broken input names the file and the line, and what went wrong.
TEST(ResourceFile, ErrorsNameFileAndLine) {
    struct Case {
        const char* text;
        int line;
        const char* words;
    } cases[] = {
        {"string 1 \"a\"\nfrobnicate 2\n", 2, "unknown statement"},
        {"string 1 \"open\n", 1, "unterminated"},
        {"string 12x \"a\"\n", 1, "bad number"},
        {"dialog 5 ModalDialog\n  FixedText 1\n", 1, "'end' missing"},
        {"dialog 5 ModalDialog\n  FixedText 1\nstring 3 \"x\"\n", 1, "'end' missing"},
        {"string 4 \"a\"\n\nstring 4 \"b\"\n", 3, "defined twice (first at f.res:1)"},
        {"dialog 5 ModalDialog\n  Edit 1\n  FixedText 1\nend\n", 3, "local id 1 used twice"},
        {"dialog 5 ModalDialog\n  Spinner 1\nend\n", 2, "unknown control kind"},
        {"dialog 5 Popup\nend\n", 1, "unknown dialog kind"},
        {"dialog 5 ModalDialog\n  Edit 1 pos=3\nend\n", 2, "bad number pair"},
        {"dialog 5 ModalDialog\n  Edit 1 min=low\nend\n", 2, "bad number"},
        {"end\n", 1, "without a dialog"},
    };
    for (const Case& c : cases) {
        // A new set for each case, so that neither ids nor errors carry over; dialog 5 recurs in
        // several of them.
        ResourceSet set;
        EXPECT_FALSE(set.ParseText(c.text, "f.res", "/r")) << c.text;
        ASSERT_FALSE(set.Errors().empty()) << c.text;
        const ResourceError& e = set.Errors().front();
        EXPECT_EQ(e.file, "f.res") << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_NE(e.ToString().Search(c.words), String::NotFound) << e.ToString().str();
    }
}

TEST(ResourceFile, DirectoryLoadsInNameOrderAndKeepsWhatParsed) {
    ResourceSet set;
    EXPECT_FALSE(set.LoadDirectory(FixtureSet()));
    // a-dialogs.res is read first: its string 10 stays, b's duplicate is
    // refused naming both places; the unterminated line is skipped and
    // the lines after it still load.
    ASSERT_NE(set.FindString(10), nullptr) << FixtureSet().str();
    EXPECT_EQ(*set.FindString(10), "Global ten");
    ASSERT_NE(set.FindString(30), nullptr);
    EXPECT_EQ(*set.FindString(30), "Thirty");
    EXPECT_EQ(set.FindString(31), nullptr);
    EXPECT_NE(set.FindPicture(40), nullptr);
    EXPECT_NE(set.FindDialog(202), nullptr);
    ASSERT_EQ(set.Errors().size(), 2u);
    String dup = set.Errors()[0].ToString();
    EXPECT_NE(dup.Search("b-broken.res:2"), String::NotFound) << dup.str();
    EXPECT_NE(dup.Search("a-dialogs.res:2"), String::NotFound) << dup.str();
    EXPECT_NE(set.Errors()[1].ToString().Search("b-broken.res:4: unterminated"), String::NotFound);

    ResourceSet none;
    EXPECT_FALSE(none.LoadDirectory(FixtureSet() + "/does-not-exist"));
    EXPECT_EQ(none.Errors().size(), 1u);
}

}  // namespace

#include "platform/toolkit/ResMgr.hpp"

namespace {

TEST(ResMgrLookup, ResourceDirectoryFromEnvironmentElseTheSourceTree) {
    testfiles::ScopedEnv elsewhere("KESTREL_RESOURCE_DIR", "/somewhere/else");
    EXPECT_EQ(ResMgr::GetResourceDirectory(), "/somewhere/else");
    // The second call must see the variable gone, so its answer cannot be one remembered from the
    // first call. The guards end in reverse order, this one before elsewhere.
    testfiles::ScopedEnv unset("KESTREL_RESOURCE_DIR", std::nullopt);
    // Not installed: nothing at <lib>/../share/kestrel/resources, so the
    // source tree's folder.
    EXPECT_EQ(ResMgr::GetResourceDirectory(), String(KestrelSourceDir() + "/resources"));
}

}  // namespace
