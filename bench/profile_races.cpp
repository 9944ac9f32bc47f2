// Profile saves under pressure, counted rather than timed:
//   races  - rounds of two processes that read one profile at the same
//            moment, each change a different key and save; a round loses
//            an update when the file does not end with both changes.
//   kills  - saves of a large profile killed at a random moment; counts
//            kills that tore the file and temporary files left beside it
//            (right after each kill, and still there after one more save).
// Usage: bench_profile_races [races N] [kills N] [inplace 1]
//   (default: 1000 each; "inplace 1" gives the profile a second hard link,
//   so every save writes in place instead of replacing the file)
#include "platform/tools/Config.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

// Files in dir other than the profile and its lock file.
int strayFiles(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name != "Xpdefaults" && name != "Xpdefaults.lock" && name != "second-name") ++n;
    }
    return n;
}

bool g_inPlace = false;

// A fresh profile with content; with g_inPlace a second name for it.
void reset(const fs::path& profile, const std::string& content) {
    fs::remove(profile);
    writeAll(profile, content);
    if (g_inPlace) {
        fs::remove(profile.parent_path() / "second-name");
        fs::create_hard_link(profile, profile.parent_path() / "second-name");
    }
}

void races(const fs::path& dir, int rounds) {
    const fs::path profile = dir / "Xpdefaults";
    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        reset(profile, "[windows]\ndevice=Laser,KESTREL_LASER PostScript,lp0\n[devices]\nLaser=KESTREL_LASER PostScript,lp0\n");
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) std::exit(1);
        pid_t kids[2];
        for (int k = 0; k < 2; ++k) {
            kids[k] = ::fork();
            if (kids[k] == 0) {
                Config cfg{String(profile.string())};
                char c = 'r';
                if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(2);
                cfg.SetGroup("devices");
                cfg.WriteKey(k == 0 ? "First" : "Second", "KESTREL_OFFICE PostScript,q" + String::CreateFromInt(round));
                ::_exit(cfg.Flush() ? 0 : 1);
            }
        }
        char c;
        for (int k = 0; k < 2; ++k)
            if (::read(ready[0], &c, 1) != 1) std::exit(1);
        if (::write(go[1], "gg", 2) != 2) std::exit(1);
        for (pid_t kid : kids) ::waitpid(kid, nullptr, 0);
        for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
        Config after{String(profile.string())};
        after.SetGroup("devices");
        if (!after.HasKey("First") || !after.HasKey("Second")) ++lost;
    }
    std::printf("races (%s): %d rounds, %d lost an update\n", g_inPlace ? "in place" : "replacing", rounds, lost);
}

void kills(const fs::path& dir, int count) {
    const fs::path profile = dir / "Xpdefaults";
    std::string before;
    for (int g = 0; g < 4000; ++g)
        before += "[setup-" + std::to_string(g) + "]\nPaper=A4\nOrientation=Portrait\nComment=" +
                  std::string(200, 'x') + "\n";
    reset(profile, before);
    std::mt19937 rng(12345);
    int torn = 0;
    int leftAfterKill = 0;
    int killed = 0;
    for (int i = 0; i < count; ++i) {
        const std::string old = readAll(profile);
        const int straysBefore = strayFiles(dir);
        pid_t kid = ::fork();
        if (kid == 0) {
            Config cfg{String(profile.string())};
            cfg.SetGroup("devices");
            cfg.WriteKey("Key" + String::CreateFromInt(i), "value");
            cfg.Flush();
            ::_exit(0);
        }
        ::usleep(std::uniform_int_distribution<unsigned>(0, 12000)(rng));
        ::kill(kid, SIGKILL);
        int status = 0;
        ::waitpid(kid, &status, 0);
        if (!WIFSIGNALED(status)) continue;  // it finished first
        ++killed;
        const std::string now = readAll(profile);
        const bool whole = now == old || (now.compare(0, old.size(), old) == 0 && !now.empty() &&
                                          now.back() == '\n' && now.find('\0') == std::string::npos);
        if (!whole) ++torn;
        if (strayFiles(dir) > straysBefore) ++leftAfterKill;
    }
    {
        Config cfg{String(profile.string())};
        cfg.SetGroup("devices");
        cfg.WriteKey("Final", "save");
        cfg.Flush();
    }
    std::printf("kills (%s): %d saves killed, %d tore the profile, %d left a temporary file beside it; "
                "%d stray files after the next save\n",
                g_inPlace ? "in place" : "replacing", killed, torn, leftAfterKill, strayFiles(dir));
}

}  // namespace

int main(int argc, char** argv) {
    int raceRounds = 1000;
    int killCount = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "races") == 0) raceRounds = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "kills") == 0) killCount = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "inplace") == 0) g_inPlace = std::atoi(argv[i + 1]) != 0;
    }
    char pattern[] = "/tmp/kestrel-races-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return 1;
    const fs::path dir(made);
    if (raceRounds > 0) races(dir, raceRounds);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    if (killCount > 0) kills(dir, killCount);
    fs::remove_all(dir);
    return 0;
}
