#pragma once

#include "platform/tools/Export.hpp"

// An event handler: an object and a static stub that forwards to one of its
// member functions. Handlers take a pointer argument and return a long (0 by
// convention).
//
//     class MyDialog : public ModalDialog {
//         DECL_LINK(ClickBtnHdl, Button*);   // declares ClickBtnHdl and LinkStubClickBtnHdl
//     };
//     IMPL_LINK(MyDialog, ClickBtnHdl, Button*, pButton) { ...; return 0; }
//     m_aOK.SetClickHdl(LINK(this, MyDialog, ClickBtnHdl));
class KESTREL_EXPORT Link {
public:
    using Stub = long (*)(void* instance, void* argument);

    Link() = default;
    Link(void* instance, Stub stub) : m_instance(instance), m_stub(stub) {}

    bool IsSet() const { return m_stub != nullptr; }
    explicit operator bool() const { return IsSet(); }
    // Runs the handler; an unset link answers 0.
    long Call(void* argument) const { return m_stub ? m_stub(m_instance, argument) : 0; }

    void* GetInstance() const { return m_instance; }
    Stub GetStub() const { return m_stub; }
    friend bool operator==(const Link& a, const Link& b) {
        return a.m_instance == b.m_instance && a.m_stub == b.m_stub;
    }

private:
    void* m_instance = nullptr;
    Stub m_stub = nullptr;
};

#define DECL_LINK(Member, ArgType) \
    static long LinkStub##Member(void* pThis, void* pArg); \
    long Member(ArgType)

#define IMPL_LINK(Class, Member, ArgType, argName) \
    long Class::LinkStub##Member(void* pThis, void* pArg) { \
        return static_cast<Class*>(pThis)->Member(static_cast<ArgType>(pArg)); \
    } \
    long Class::Member([[maybe_unused]] ArgType argName)

#define LINK(instance, Class, Member) \
    Link(static_cast<Class*>(instance), &Class::LinkStub##Member)
