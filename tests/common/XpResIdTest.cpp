/*
 * Checks that XpResId and XpResString share one lazily created ResMgr, that numbers are cut to
 * sixteen bits, and that the manager loaded the expected resource set without errors.
 */
#include "common/XpResId.hpp"

#include "platform/toolkit/ResMgr.hpp"

#include <gtest/gtest.h>

namespace {

TEST(XpResId, OneManagerForEveryCallAndSixteenBitNumbers) {
    int before = ResMgr::GetCreateCount();
    ResId first = XpResId(1003);
    // Either 0 or 1, depending on earlier tests; the thousand calls below must add nothing to it.
    int created = ResMgr::GetCreateCount() - before;
    EXPECT_LE(created, 1);  // another test of this program may have created it already
    ASSERT_NE(first.pResMgr, nullptr);
    EXPECT_EQ(first.pResMgr, XpGetResMgr());
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(XpResId(static_cast<std::uint32_t>(i)).pResMgr, first.pResMgr);
    EXPECT_EQ(ResMgr::GetCreateCount(), before + created);

    EXPECT_EQ(first.nId, 1003);
    EXPECT_EQ(first.pResource, nullptr);
    EXPECT_EQ(first.nRT, 256u);
    EXPECT_EQ(first.nRT2, 256u);
    EXPECT_EQ(XpResId(0x12345u).nId, 0x2345);
    EXPECT_EQ(XpResId(0xFFFF0001u).nId, 1);
}

TEST(XpResId, ManagerReadsTheSetNamedByTheUpdateNumber) {
    ResMgr* mgr = XpGetResMgr();
    EXPECT_EQ(mgr->GetLanguage(), 1023);
    EXPECT_EQ(mgr->GetSetDirectory(), String(std::getenv("KESTREL_RESOURCE_DIR")) + "/kestrel569");
    // The message is evaluated only on failure, so front() isn't called on an empty list.
    EXPECT_TRUE(mgr->GetSet().Errors().empty())
        << mgr->GetSet().Errors().front().ToString().str();
    EXPECT_FALSE(XpResString(1040).IsEmpty());
}

}  // namespace
