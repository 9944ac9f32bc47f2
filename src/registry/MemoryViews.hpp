#pragma once

#include "platform/tools/Export.hpp"
#include "registry/RegistryOwner.hpp"

#include <vector>

// Plain in-memory lists, labels and buttons: what a registry owner without
// windows (a console program, a test) shows the registry in.

class KESTREL_EXPORT MemoryListView : public RegistryListView {
public:
    void Clear() override;
    void Append(const String& text) override;
    std::size_t Count() const override { return m_entries.size(); }
    String EntryText(std::size_t pos) const override;
    std::size_t SelectedPos() const override { return m_selected; }
    // A position past the end clears the selection.
    void Select(std::size_t pos) override;
    void Remove(std::size_t pos) override;
    bool HasFocus() const override { return m_focus; }
    void GrabFocus() override { m_focus = true; }

    void LoseFocus() { m_focus = false; }
    const std::vector<String>& Entries() const { return m_entries; }

private:
    std::vector<String> m_entries;
    std::size_t m_selected = NoSelection;
    bool m_focus = false;
};

class KESTREL_EXPORT MemoryLabelView : public RegistryLabelView {
public:
    String GetText() const override { return m_text; }
    void SetText(const String& text) override { m_text = text; }

private:
    String m_text;
};

class KESTREL_EXPORT MemoryButtonView : public RegistryButtonView {
public:
    void Enable(bool enable) override { m_enabled = enable; }
    bool IsEnabled() const override { return m_enabled; }
    bool HasFocus() const override { return m_focus; }
    void SetFocus(bool focus) { m_focus = focus; }

private:
    bool m_enabled = true;
    bool m_focus = false;
};
