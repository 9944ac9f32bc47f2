/*
 * Hands out pairs by moving them from the pending list to the taken list, so a pair appended once
 * sits in exactly one list and the destructor's two loops delete it once.
 */
#include "afm/CmdLineAcceptor.hpp"

CmdLineAcceptor::~CmdLineAcceptor() {
    for (StringPair* p : m_pending) delete p;
    for (StringPair* p : m_taken) delete p;
}

StringPair* CmdLineAcceptor::Find(const String& key) {
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if ((*it)->first.EqualsIgnoreCase(key)) {
            StringPair* pair = *it;
            m_taken.push_back(pair);
            m_pending.erase(it);
            return pair;
        }
    }
    return nullptr;
}

String CmdLineAcceptor::GetRemains() {
    String out;
    for (StringPair* p : m_pending) {
        out += p->first + " " + p->second + "\n";
        m_taken.push_back(p);
    }
    m_pending.clear();
    return out;
}
