/*
 * Holds the toolkit's process-wide state in one object that the static methods read and change.
 * User events go from PostUserEvent through a locked queue to DispatchUserEvents, which Reschedule
 * runs after the presenter has handled its own events. Calls to the presenter are skipped while it
 * is null, so the queue and the wait count also work headless. Windows join and leave the live
 * list through ImplRegister and ImplUnregister, and SetStyleSettings sends its change along that
 * list.
 */
#include "platform/toolkit/Application.hpp"

#include "platform/toolkit/Presenter.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <unistd.h>

namespace {

// The argument is a bare pointer that is not freed here, so the poster must keep it valid until
// the event is called or removed.
struct UserEvent {
    std::uint32_t id;
    Link link;
    void* argument;
};

struct AppState {
    String appFileName;
    int rescheduleCount = 0;
    int waitCount = 0;
    // User events may be posted from any thread (a print job ending).
    std::mutex eventMutex;
    std::deque<UserEvent> userEvents;  // guarded by eventMutex
    std::uint32_t nextEventId = 1;     // guarded by eventMutex
    International international;
    short dialogScaleX = 0;
    AppFontMetrics fontMetrics;
    StyleSettings style;
    // Atomic because PostUserEvent reads it on whichever thread posts.
    std::atomic<Presenter*> presenter = nullptr;
    ModalDriver* driver = nullptr;
    std::vector<Window*> windows;
};

// Built on the first call, which C++ guards against concurrent first calls, so it is ready even
// during static initialisation.
AppState& State() {
    static AppState state;
    return state;
}

}  // namespace

String Application::GetAppFileName() {
    if (!State().appFileName.IsEmpty()) return State().appFileName;
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the length it answers bounds the string; failure (-1)
    // gives an empty name.
    if (n <= 0) return String();
    return String(buffer, static_cast<std::size_t>(n));
}

void Application::SetAppFileName(const String& path) { State().appFileName = path; }

void Application::Reschedule() {
    ++State().rescheduleCount;
    if (Presenter* p = State().presenter) p->ProcessEvents();
    DispatchUserEvents();
}

int Application::GetRescheduleCount() { return State().rescheduleCount; }

void Application::EnterWait() {
    // Only the step from 0 to 1 shows the pointer. Two enters and one leave take the count 1, 2,
    // 1, and the pointer stays.
    if (++State().waitCount == 1)
        if (Presenter* p = State().presenter) p->SetWaitPointer(true);
}

void Application::LeaveWait() {
    // An unmatched leave is ignored; a count of -1 would make the next EnterWait reach 0 and show
    // no pointer.
    if (State().waitCount == 0) return;
    if (--State().waitCount == 0)
        if (Presenter* p = State().presenter) p->SetWaitPointer(false);
}

bool Application::IsWait() { return State().waitCount > 0; }

std::uint32_t Application::PostUserEvent(const Link& link, void* argument) {
    AppState& s = State();
    std::uint32_t id;
    {
        // Covers just the id and the queue. The mutex is not recursive, so the presenter is told
        // after it is released and may use the queue from that call.
        std::lock_guard lock(s.eventMutex);
        id = s.nextEventId++;
        // After 4294967295 the counter wraps to 0 and is moved on to 1, which keeps 0 from being
        // handed out as an id.
        if (s.nextEventId == 0) s.nextEventId = 1;
        s.userEvents.push_back(UserEvent{id, link, argument});
    }
    // Another thread's event must reach the GUI thread without waiting for
    // the next Reschedule.
    if (Presenter* p = s.presenter.load()) p->UserEventPosted();
    return id;
}

// Reaches only events still queued: one that DispatchUserEvents has already taken out is still
// called, and an unknown id changes nothing.
void Application::RemoveUserEvent(std::uint32_t id) {
    std::lock_guard lock(State().eventMutex);
    auto& q = State().userEvents;
    q.erase(std::remove_if(q.begin(), q.end(), [id](const UserEvent& e) { return e.id == id; }), q.end());
}

int Application::DispatchUserEvents() {
    int count = 0;
    AppState& s = State();
    for (;;) {
        UserEvent e{};
        {
            // The event is copied and taken out under the lock, then called without it, so its
            // handler may post, remove or dispatch. With three events queued, a first handler that
            // calls Reschedule runs the other two there, and this call answers 1.
            std::lock_guard lock(s.eventMutex);
            if (s.userEvents.empty()) break;
            e = s.userEvents.front();
            s.userEvents.pop_front();
        }
        e.link.Call(e.argument);
        ++count;
    }
    return count;
}

std::size_t Application::GetPendingUserEventCount() {
    std::lock_guard lock(State().eventMutex);
    return State().userEvents.size();
}

const International& Application::GetAppInternational() { return State().international; }
void Application::SetAppInternational(const International& international) { State().international = international; }
void Application::SetDialogScaleX(short scale) { State().dialogScaleX = scale; }
short Application::GetDialogScaleX() { return State().dialogScaleX; }

const AppFontMetrics& Application::GetAppFontMetrics() { return State().fontMetrics; }
void Application::SetAppFontMetrics(const AppFontMetrics& metrics) {
    AppFontMetrics m = metrics;
    if (m.averageCharWidth <= 0) m.averageCharWidth = 1;
    if (m.lineHeight <= 0) m.lineHeight = 1;
    State().fontMetrics = m;
}

const StyleSettings& Application::GetStyleSettings() { return State().style; }

void Application::SetStyleSettings(const StyleSettings& settings) {
    // Stored before the event is sent, so a handler that asks for the style gets the new one.
    State().style = settings;
    DataChangedEvent event{DATACHANGED_SETTINGS, SETTINGS_STYLE};
    std::vector<Window*> windows = State().windows;  // a handler may create windows
    // A handler may also destroy windows, so each pointer of the copy is looked up in the current
    // list before use. Windows created meanwhile are not in the copy and get no event.
    for (Window* w : windows)
        if (std::find(State().windows.begin(), State().windows.end(), w) != State().windows.end())
            w->DataChanged(event);
}

String Application::GetStandardText(StandardButton button) {
    switch (button) {
    case StandardButton::OK: return "~OK";
    case StandardButton::Cancel: return "~Cancel";
    case StandardButton::Yes: return "~Yes";
    case StandardButton::No: return "~No";
    case StandardButton::Retry: return "~Retry";
    case StandardButton::Help: return "~Help";
    case StandardButton::Close: return "~Close";
    }
    return String();
}

void Application::SetPresenter(Presenter* presenter) { State().presenter = presenter; }
Presenter* Application::GetPresenter() { return State().presenter; }
void Application::SetModalDriver(ModalDriver* driver) { State().driver = driver; }
ModalDriver* Application::GetModalDriver() { return State().driver; }

// Answers the list itself, not a copy: creating or destroying windows while walking it can
// invalidate iterators.
const std::vector<Window*>& Application::GetWindows() { return State().windows; }

void Application::ImplRegister(Window* window) { State().windows.push_back(window); }

void Application::ImplUnregister(Window* window) {
    auto& w = State().windows;
    w.erase(std::remove(w.begin(), w.end(), window), w.end());
}
