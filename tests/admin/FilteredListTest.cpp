// The filter of the driver lists: which texts match, and the whole list
// behind the shown one.
#include "admin/FilteredList.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FilteredList, AnEntryMatchesWhenItHoldsEveryWordInAnyOrderAndCase) {
    const struct {
        const char* what;
        const char* filter;
        bool matches;
    } cases[] = {
        {"empty filter", "", true},
        {"blanks only", "  \t ", true},
        {"one word, other case", "colorjet", true},
        {"part of a word", "jet", true},
        {"two words in the other order", "2400 KESTREL", true},
        {"blanks around and between", "  kestrel   2400 ", true},
        {"one word missing", "kestrel laser", false},
        {"words are not joined", "kestrelcolorjet", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesFilter("Kestrel ColorJet 2400", c.filter), c.matches) << c.what;
}

TEST(FilteredList, TheListBoxShowsTheMatchesAndKeepsTheSelectionThatStaysShown) {
    ListBox box(nullptr);
    FilteredList list(box);
    int a = 0, b = 0, c = 0;
    list.Append("Kestrel ColorJet 2400", &a);
    list.Append("Kestrel LaserWriter 600", &b);
    list.Append("Kestrel Office Duplex 900", &c);
    box.SelectEntryPos(2);
    list.SetFilter("o");  // all three hold an o
    EXPECT_EQ(box.GetSelectEntry(), "Kestrel Office Duplex 900");
    list.SetFilter("office");
    ASSERT_EQ(box.GetEntryCount(), 1);
    EXPECT_EQ(box.GetEntryData(0), &c) << "each shown entry keeps its data";
    EXPECT_EQ(list.EntryPos(0), 2u);
    EXPECT_EQ(list.ShownPos(0), FilteredList::NotShown);
    EXPECT_EQ(box.GetSelectEntryCount(), 1) << "still shown, still selected";
    // Removing a hidden entry moves the later ones up in the whole list.
    list.Remove(0);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.EntryPos(0), 1u);
    list.SetFilter("");
    EXPECT_EQ(box.GetEntryCount(), 2);
    EXPECT_EQ(box.GetSelectEntry(), "Kestrel Office Duplex 900");
    // An entry appended while filtered out is shown once the filter allows it.
    list.SetFilter("laser");
    EXPECT_EQ(box.GetEntryCount(), 1);
    EXPECT_EQ(box.GetSelectEntryCount(), 0) << "the selected entry went out of sight";
    list.Append("Kestrel ColorJet 2400", &a);
    EXPECT_EQ(box.GetEntryCount(), 1);
    list.SetFilter("kestrel");
    EXPECT_EQ(box.GetEntryCount(), 3);
}

}  // namespace
