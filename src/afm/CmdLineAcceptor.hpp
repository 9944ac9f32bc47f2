#pragma once

#include <vector>

#include "afm/StringPair.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// Key/value pairs from which keys are taken out one by one, ignoring letter
// case. Pairs are appended to the pending list; Find and GetRemains move the
// pairs they hand out to the taken list, so a pointer handed out stays valid
// until the acceptor is destroyed, which deletes every pair.
class KESTREL_EXPORT CmdLineAcceptor {
public:
    CmdLineAcceptor() = default;
    ~CmdLineAcceptor();
    CmdLineAcceptor(const CmdLineAcceptor&) = delete;
    CmdLineAcceptor& operator=(const CmdLineAcceptor&) = delete;

    // Takes ownership of pair.
    void Append(StringPair* pair) { m_pending.push_back(pair); }
    // The first pending pair whose key equals key ignoring case, now taken;
    // null when there is none. A second call yields the next such pair.
    StringPair* Find(const String& key);
    // Takes every pending pair in order; answers "key value\n" for each.
    String GetRemains();

private:
    std::vector<StringPair*> m_pending;
    std::vector<StringPair*> m_taken;
};
