#pragma once

// A private directory tree for the chooser tests, made the current working
// directory for the length of a test (the choosers navigate by changing
// it); the old working directory comes back afterwards.
//
//   /tmp/kestrel-chooser-XXXXXX/tree/
//       Beta/ alpha/ beta2/ zeta/ .hidden/      directories
//       linkdir -> alpha   dangling -> missing   links
//       Times.afm Helvetica.AFM notes.txt .secret.afm   files

#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/DirEntry.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ChooserTree : public testing::Test {
protected:
    void SetUp() override {
        m_saved = std::filesystem::current_path();
        ASSERT_TRUE(m_tmp.valid());
        m_base = std::filesystem::canonical(m_tmp.path());
        m_root = m_base / "tree";
        for (const char* d : {"Beta", "alpha", "beta2", "zeta", ".hidden"})
            std::filesystem::create_directories(m_root / d);
        std::filesystem::create_directory_symlink(m_root / "alpha", m_root / "linkdir");
        std::filesystem::create_symlink(m_root / "missing", m_root / "dangling");
        for (const char* f : {"Times.afm", "Helvetica.AFM", "notes.txt", ".secret.afm"})
            std::ofstream(m_root / f) << f << "\n";
        std::filesystem::current_path(m_root);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(m_saved, ec);
    }

    std::string root() const { return m_root.string(); }
    std::string path(const std::string& name) const { return (m_root / name).string(); }
    static std::string cwd() { return std::filesystem::current_path().string(); }

    // The path levels a list of the directory starts with: "/" and every
    // component, each indented two more spaces.
    static std::vector<String> levelsOf(const std::filesystem::path& dir) {
        std::vector<String> out{"/"};
        std::string indent;
        for (const auto& part : dir.relative_path()) {
            indent += "  ";
            out.push_back(String(indent + part.string()));
        }
        return out;
    }
    static std::vector<String> entries(const ListBox& list) {
        std::vector<String> out;
        for (std::uint16_t i = 0; i < list.GetEntryCount(); ++i) out.push_back(list.GetEntry(i));
        return out;
    }

    std::filesystem::path m_saved;
    // Under /tmp itself, not $TMPDIR, so that no level of the path begins
    // with a letter the type-ahead tests type.
    testfiles::TempDir m_tmp{"kestrel-chooser", "/tmp"};
    std::filesystem::path m_base;
    std::filesystem::path m_root;
};
