#pragma once

#include "platform/toolkit/Presenter.hpp"
#include "platform/toolkit/Types.hpp"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <unordered_map>
#include <unordered_set>
#include <vector>

class Window;
class Dialog;
class ModalDialog;
class MessBox;

namespace kestrel::qt {

class DialogPeer;

// Shows the toolkit model with Qt Widgets. Each model window gets a real
// widget (its peer) when its dialog is first shown; from then on every
// model change is mirrored to the peer, and real input on the peer (clicks,
// selections, typing, double clicks, key presses, focus) is turned into the
// model's user actions, so the model's handlers run. All state stays in the
// model: a peer is rebuilt from it at any time.
//
// Changes to list entries are collected and applied once per turn of the
// event loop (and before every modal run, message box or picture), so a
// list filled line by line is rebuilt once.
//
// The class stays inside the shared library: programs reach it through
// InstallPresenter.hpp, its tests link the presenter module itself.
class QtPresenter final : public Presenter {
public:
    QtPresenter();
    ~QtPresenter() override;
    QtPresenter(const QtPresenter&) = delete;
    QtPresenter& operator=(const QtPresenter&) = delete;

    short ExecuteModal(ModalDialog& dialog) override;
    short ExecuteMessBox(MessBox& box) override;
    void ShowModeless(Dialog& dialog, bool visible) override;
    void ProcessEvents() override;
    void UserEventPosted() override;
    void WindowChanged(Window& window, WindowChange change) override;
    void WindowDestroyed(Window& window) override;
    void SetWaitPointer(bool wait) override;
    // Qt's own Xlib connection when it runs on the X platform.
    _XDisplay* GetXDisplay() override;

    // The peer of a model window, null when it has none (yet).
    QWidget* PeerOf(const Window& window) const;
    // The model window a peer shows, null for other widgets.
    Window* WindowOf(const QWidget* widget) const;
    // Creates the missing peers of the window and of everything inside it
    // (the window's dialog first), brings them up to date, and answers the
    // window's peer.
    QWidget* Realize(Window& window);
    // Applies the collected list changes now.
    void FlushPending();

private:
    struct ModalRun {
        Dialog* dialog;  // null once the model dialog is gone
        DialogPeer* peer;
        QEventLoop* loop;
    };

    QWidget* createPeer(Window& window);
    void createMissingPeers(Window& window);
    void applyTree(Window& window);
    void connectInput(Window& window, QWidget* peer);
    void applyAll(Window& window);
    void apply(Window& window, WindowChange change);
    void applyText(Window& window, QWidget* peer);
    void applyEntries(Window& window, QWidget* peer);
    void applySelection(Window& window, QWidget* peer);
    void applyCheck(Window& window, QWidget* peer);
    void applyGeometry(Window& window, QWidget* peer);
    void applyStyle(Window& window, QWidget* peer);
    void applyPages(Window& window, QWidget* peer);
    void applyVisible(Window& window, QWidget* peer);
    void applyFocus(Window& window, QWidget* peer);
    void applyTabOrder(Dialog& dialog);
    void schedulePending();
    void endModalRun(Dialog& dialog);
    void userClose(Dialog& dialog);
    void listSelectionChanged(Window& window);
    void focusChanged(QWidget* now);
    bool isAlive(const Window* window) const { return m_peers.count(window) != 0; }
    // Dialogs and message boxes get peers of their own, never as a child.
    static bool isOwnTopLevel(const Window& window);

    QObject m_context;  // receiver of the presenter's own connections and timers
    std::unordered_map<const Window*, QPointer<QWidget>> m_peers;
    std::unordered_map<const QObject*, Window*> m_windows;  // peer -> model window
    std::unordered_set<Window*> m_pendingEntries;
    std::unordered_set<Window*> m_pendingRealize;
    std::vector<ModalRun> m_modalRuns;
    bool m_pendingScheduled = false;
    int m_mirroring = 0;   // >0 while model state is written into peers
    bool m_waitShown = false;
};

// The presenter installed by InstallPresenter, or null.
QtPresenter* GetQtPresenter();

}  // namespace kestrel::qt
