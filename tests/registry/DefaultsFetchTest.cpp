// The installation defaults fetch: the private copy (byte for byte, an
// unwritable home, a full disk) and the merge of the installation's profile
// into the private one with its questions and answers.

#include "registry/DefaultsFetch.hpp"
#include "registry/RegistryFixture.hpp"

#include <csignal>
#include <sys/resource.h>

namespace {

class DefaultsFetchTest : public RegistryTest {
protected:
    bool fetch() {
        DefaultsFetch fetch(owner, registry);
        return fetch.Run();
    }
    static Config& shared() { return *XpDefaults::getXpDefaults(); }
};

TEST_F(DefaultsFetchTest, PrivateCopyIsTheProfileByteForByteWithItsPendingEdits) {
    load();
    shared().SetGroup("ports");
    shared().WriteKey("lp9", "lp -d lp9");  // not written yet

    EXPECT_TRUE(fetch());
    EXPECT_TRUE(owner.log.empty()) << owner.log.front();
    const std::string copy = testfiles::readFile(privateProfile());
    EXPECT_EQ(copy, testfiles::readFile(systemProfile()));
    EXPECT_NE(copy.find("lp9=lp -d lp9"), std::string::npos);
    EXPECT_TRUE(XpDefaults::s_bPrivate);
    EXPECT_EQ(XpDefaults::getProfileName(), privateProfile());
}

TEST_F(DefaultsFetchTest, PrivateCopyThatCannotBeMadeLeavesNoFileAndTheSystemProfileInUse) {
    // The profile is larger than a block, so the full disk strikes in the
    // middle of the copy.
    std::string big = kStandardProfile;
    big += "[Xprinter,PostScript]\n";
    for (int i = 0; i < 200; ++i) big += "Comment" + std::to_string(i) + "=a printer setting of the installation\n";
    writeProfile(big);
    ASSERT_GT(big.size(), 3 * DefaultsFetch::BlockSize);

    const struct {
        const char* what;
        const char* home;         // relative to the test's directory
        rlim_t fileSizeLimit;     // RLIM_INFINITY: none
    } cases[] = {
        {"home directory missing", "no-such-home", RLIM_INFINITY},
        {"disk full in the middle of the copy", "home", DefaultsFetch::BlockSize + 100},
        {"disk full at the first block", "home", 10},
    };
    for (const auto& c : cases) {
        testfiles::ScopedEnv home("HOME", dir.file(c.home));
        SetUp();
        load();
        const std::string target = dir.file(c.home) + "/.Xpdefaults";
        // The catalogue rebuilt by the load is written now, before the
        // file size limit would hold the profile's own write back.
        XpDefaults::release();
        const std::string before = testfiles::readFile(systemProfile());

        bool changed = false;
        {
            testfiles::ScopedSignal ignored(SIGXFSZ, SIG_IGN);
            testfiles::ScopedLimit small(RLIMIT_FSIZE, c.fileSizeLimit);
            ASSERT_TRUE(small.ok()) << c.what;
            changed = fetch();
        }

        EXPECT_FALSE(changed) << c.what;
        ASSERT_EQ(owner.log.size(), 1u) << c.what;
        EXPECT_EQ(owner.log[0], (Interaction{Interaction::Error, 1017, 1032, {String(target)}, false})) << c.what;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
        EXPECT_FALSE(XpDefaults::s_bPrivate) << c.what;
        EXPECT_EQ(XpDefaults::getProfileName(true), systemProfile()) << c.what;
        EXPECT_EQ(testfiles::readFile(systemProfile()), before) << c.what;
        owner.log.clear();
    }
}

TEST_F(DefaultsFetchTest, ProfileInUseThatCannotBeReadIsError1016AndLeavesNoCopy) {
    // A directory in the profile's place: it opens, but reading fails.
    std::filesystem::remove(systemProfile());
    std::filesystem::create_directories(systemProfile());
    SetUp();
    EXPECT_FALSE(fetch());
    ASSERT_EQ(owner.log.size(), 1u);
    EXPECT_EQ(owner.log[0], (Interaction{Interaction::Error, 1016, 1032, {String(systemProfile())}, false}));
    EXPECT_FALSE(std::filesystem::exists(privateProfile()));
    EXPECT_FALSE(XpDefaults::s_bPrivate);
}

// The private profile in use, and the installation's profile beside it.
class MergeTest : public DefaultsFetchTest {
protected:
    void SetUp() override {
        writeProfile("[windows]\n"
                     "device=Laser,KESTREL_LASER PostScript,lp0\n"
                     "[devices]\n"
                     "Laser=KESTREL_LASER PostScript,lp0\n"
                     "Color=KESTREL_COLOR PostScript,lp1\n"
                     "Office=KESTREL_OFFICE PostScript,lp1\n"
                     "[ports]\n"
                     "lp0=lp -d lp0\n"
                     "lp1=lpr -P lp1\n"
                     "lp2=lp -d lp2\n"
                     "[other-devices]\n"
                     "Stale entry=GONE PostScript,default_queue\n"
                     "New driver=NEW PostScript,default_queue\n"
                     "[Xprinter,PostScript]\n"
                     "Scale=90\n"
                     "[KESTREL_COLOR,PostScript,lp1]\n"
                     "PageSize=A4\n"
                     "[KESTREL_OFFICE,PostScript,lp1]\n"
                     "[KESTREL_LASER,PostScript,lp0]\n"
                     "Copies=3\n");
        testfiles::writeFile(privateProfile(),
                             "[windows]\n"
                             "device=Mine,KESTREL_LASER PostScript,lp0\n"
                             "[devices]\n"
                             "Mine=KESTREL_LASER PostScript,lp0\n"
                             "Color=KESTREL_COLOR PostScript,lp7\n"
                             "[ports]\n"
                             "lp0=lp -d lp0\n"
                             "lp1=my own lp1\n"
                             "mine=cat\n"
                             "[other-devices]\n"
                             "Stale entry=MINE PostScript,default_queue\n"
                             "[KESTREL_OFFICE,PostScript,lp1]\n"
                             "Copies=2\n");
        DefaultsFetchTest::SetUp();
        ASSERT_TRUE(XpDefaults::s_bPrivate);
        load();
    }
    static String privateValue(const char* group, const char* key) { return value(group, key); }
};

TEST_F(MergeTest, QuestionsForWhatDiffersAndTheirAnswers) {
    const Interaction defaultQuestion{Interaction::Question, 1019, 0,
                                      {"Mine : lp0 (lp -d lp0 )", "Laser : lp0 (lp -d lp0 )"}, false};
    const Interaction portQuestion{Interaction::Question, 1020, 0, {"lp1=my own lp1", "lp1=lpr -P lp1"}, false};
    const Interaction printerQuestion{Interaction::Question, 1021, 0,
                                      {"Color=KESTREL_COLOR PostScript,lp7", "Color=KESTREL_COLOR PostScript,lp1"},
                                      false};
    const struct {
        const char* what;
        bool yes;
        const char* device;
        const char* defaultName;
        const char* lp1;
        const char* color;
    } cases[] = {
        {"Yes takes the installation's", true, "Laser,KESTREL_LASER PostScript,lp0", "Laser", "lpr -P lp1",
         "KESTREL_COLOR PostScript,lp1"},
        {"No keeps the private", false, "Mine,KESTREL_LASER PostScript,lp0", "Mine", "my own lp1",
         "KESTREL_COLOR PostScript,lp7"},
    };
    for (const auto& c : cases) {
        SetUp();
        owner.answers = {c.yes, c.yes, c.yes};
        EXPECT_TRUE(fetch()) << c.what;
        EXPECT_EQ(owner.log, (std::vector<Interaction>{defaultQuestion, portQuestion, printerQuestion})) << c.what;
        EXPECT_EQ(registry.GetDefaultName(), c.defaultName) << c.what;

        // The merge has written the private profile; the registry's
        // next load reads it.
        const std::string own = privateProfile();
        EXPECT_EQ(testfiles::readFile(own).find("\r"), std::string::npos);
        Config file{String(own)};
        const auto read = [&](const char* group, const char* key) {
            file.SetGroup(group);
            return file.ReadKey(key);
        };
        EXPECT_EQ(read("windows", "device"), c.device) << c.what;
        EXPECT_EQ(read("ports", "lp1"), c.lp1) << c.what;
        EXPECT_EQ(read("devices", "Color"), c.color) << c.what;
        // Silent either way: what only the installation has, what is equal,
        // and what only the private profile has.
        EXPECT_EQ(read("ports", "lp2"), "lp -d lp2") << c.what;
        EXPECT_EQ(read("ports", "lp0"), "lp -d lp0") << c.what;
        EXPECT_EQ(read("ports", "mine"), "cat") << c.what;
        EXPECT_EQ(read("devices", "Laser"), "KESTREL_LASER PostScript,lp0") << c.what;
        EXPECT_EQ(read("devices", "Mine"), "KESTREL_LASER PostScript,lp0") << c.what;
        // The catalogue: taken over without a question.
        EXPECT_EQ(read("other-devices", "Stale entry"), "GONE PostScript,default_queue") << c.what;
        EXPECT_EQ(read("other-devices", "New driver"), "NEW PostScript,default_queue") << c.what;
        owner.log.clear();
    }

    // Once everything is taken over, a merge has nothing to ask.
    SetUp();
    owner.answers = {true, true, true};
    fetch();
    owner.log.clear();
    EXPECT_TRUE(fetch());
    EXPECT_TRUE(owner.log.empty()) << owner.log.front();
}

TEST_F(MergeTest, SetupSectionsAreCopiedAndAnEmptyOneLeavesThePrivateSectionAlone) {
    owner.answers = {false, false, false};
    EXPECT_TRUE(fetch());
    Config file{String(privateProfile())};
    const auto read = [&](const char* group, const char* key) {
        file.SetGroup(group);
        return file.ReadKey(key);
    };
    EXPECT_EQ(read("Xprinter,PostScript", "Scale"), "90");
    EXPECT_EQ(read("KESTREL_COLOR,PostScript,lp1", "PageSize"), "A4");
    EXPECT_EQ(read("KESTREL_LASER,PostScript,lp0", "Copies"), "3");
    // The installation's section of that name is empty: the private one
    // keeps its key, and only the installation's object loses the section.
    EXPECT_EQ(read("KESTREL_OFFICE,PostScript,lp1", "Copies"), "2");
    Config system{String(systemProfile())};
    EXPECT_FALSE(system.HasGroup("KESTREL_OFFICE,PostScript,lp1"));
    EXPECT_TRUE(system.HasGroup("KESTREL_COLOR,PostScript,lp1"));
}

}  // namespace
