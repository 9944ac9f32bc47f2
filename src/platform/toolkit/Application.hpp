#pragma once

#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/Window.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>

class Presenter;
class ModalDialog;
class MessBox;

// The interface locale: a language number and the language used for
// number and date formats.
class KESTREL_EXPORT International {
public:
    International() = default;
    International(std::uint16_t language, std::uint16_t formatLanguage)
        : m_language(language), m_formatLanguage(formatLanguage) {}
    // Same as the constructor; for code that initialises in place.
    void Init(std::uint16_t language, std::uint16_t formatLanguage) {
        m_language = language;
        m_formatLanguage = formatLanguage;
    }
    std::uint16_t GetLanguage() const { return m_language; }
    std::uint16_t GetFormatLanguage() const { return m_formatLanguage; }

private:
    std::uint16_t m_language = 0;
    std::uint16_t m_formatLanguage = 0;
};

// Who answers modal runs when there is no presenter: a test's scripted
// user. RunDialog acts on the dialog (typing, clicking) and answers what
// Execute should return if the dialog was not ended; RunMessBox answers
// the button pressed.
class KESTREL_EXPORT ModalDriver {
public:
    virtual ~ModalDriver() = default;
    virtual short RunDialog(ModalDialog& dialog) = 0;
    virtual short RunMessBox(MessBox& box) = 0;
};

enum class StandardButton { OK, Cancel, Yes, No, Retry, Help, Close };

// The application object: process-wide state of the toolkit. All of it is
// static; the GUI thread is the only user.
class KESTREL_EXPORT Application {
public:
    // The full file name of the running program: the one set, else the
    // target of /proc/self/exe.
    static String GetAppFileName();
    static void SetAppFileName(const String& path);

    // Handles pending events: the presenter's, then the queued user events.
    static void Reschedule();
    static int GetRescheduleCount();

    // Wait pointer (nested: shown while the count is above 0).
    static void EnterWait();
    static void LeaveWait();
    static bool IsWait();

    // User events: the link is called with the argument later, on the GUI
    // thread, from Reschedule or DispatchUserEvents. Answers an id for
    // RemoveUserEvent (never 0).
    static std::uint32_t PostUserEvent(const Link& link, void* argument = nullptr);
    static void RemoveUserEvent(std::uint32_t id);
    // Calls the queued events in order (including those they post); answers
    // how many were called.
    static int DispatchUserEvents();
    static std::size_t GetPendingUserEventCount();

    // Locale and dialog scale. The scale widens dialogs by that many
    // percent (negative narrows them), applied when dialog units become
    // pixels across.
    static const International& GetAppInternational();
    static void SetAppInternational(const International& international);
    static void SetDialogScaleX(short scale);
    static short GetDialogScaleX();

    // Metrics of the application font behind dialog units.
    static const AppFontMetrics& GetAppFontMetrics();
    static void SetAppFontMetrics(const AppFontMetrics& metrics);
    static const StyleSettings& GetStyleSettings();
    // Changes the look and sends every live window a settings change.
    static void SetStyleSettings(const StyleSettings& settings);

    // "~OK", "~Cancel", "~Yes", "~No", "~Retry", "~Help", "~Close".
    static String GetStandardText(StandardButton button);

    // The presenter (not owned); null runs headless.
    static void SetPresenter(Presenter* presenter);
    static Presenter* GetPresenter();
    // The modal driver (not owned) used when there is no presenter.
    static void SetModalDriver(ModalDriver* driver);
    static ModalDriver* GetModalDriver();

    // Live windows in creation order (for the presenter and for tests).
    static const std::vector<Window*>& GetWindows();

private:
    friend class Window;
    static void ImplRegister(Window* window);
    static void ImplUnregister(Window* window);
};
