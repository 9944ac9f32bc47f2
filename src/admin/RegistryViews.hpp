#pragma once

#include "admin/FilteredList.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "registry/RegistryOwner.hpp"

// The printer registry's views over real toolkit controls: what the
// administration dialog hands to the registry's operations. The controls
// are referenced, not owned; they must outlive the views.

class ListBoxView : public RegistryListView {
public:
    explicit ListBoxView(ListBox& list) : m_list(list) {}
    void Clear() override { m_list.Clear(); }
    void Append(const String& text) override { m_list.InsertEntry(text); }
    std::size_t Count() const override { return m_list.GetEntryCount(); }
    String EntryText(std::size_t pos) const override;
    std::size_t SelectedPos() const override;
    // A position past the end clears the selection.
    void Select(std::size_t pos) override;
    void Remove(std::size_t pos) override;
    bool HasFocus() const override { return m_list.HasFocus(); }
    void GrabFocus() override { m_list.GrabFocus(); }

private:
    ListBox& m_list;
};

// A list whose filter may hide entries: the registry sees every entry (its
// rules count and remove the whole catalogue), the list box the matching
// ones; the selected entry is the one selected on the screen.
class FilteredListView : public RegistryListView {
public:
    FilteredListView(FilteredList& entries, ListBox& list) : m_entries(entries), m_list(list) {}
    void Clear() override { m_entries.Clear(); }
    void Append(const String& text) override { m_entries.Append(text); }
    std::size_t Count() const override { return m_entries.Count(); }
    String EntryText(std::size_t pos) const override;
    std::size_t SelectedPos() const override;
    // An entry that is filtered out, or a position past the end, clears the
    // selection.
    void Select(std::size_t pos) override;
    void Remove(std::size_t pos) override { m_entries.Remove(pos); }
    bool HasFocus() const override { return m_list.HasFocus(); }
    void GrabFocus() override { m_list.GrabFocus(); }

private:
    FilteredList& m_entries;
    ListBox& m_list;
};

class FixedTextView : public RegistryLabelView {
public:
    explicit FixedTextView(FixedText& text) : m_text(text) {}
    String GetText() const override { return m_text.GetText(); }
    void SetText(const String& text) override { m_text.SetText(text); }

private:
    FixedText& m_text;
};

class ButtonView : public RegistryButtonView {
public:
    explicit ButtonView(PushButton& button) : m_button(button) {}
    void Enable(bool enable) override { m_button.Enable(enable); }
    bool IsEnabled() const override { return m_button.IsEnabled(); }
    bool HasFocus() const override { return m_button.HasFocus(); }

private:
    PushButton& m_button;
};
