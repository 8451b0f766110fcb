#pragma once
// An ordered list of texts, optionally kept sorted (by CompareText) with a duplicate rule: the
// list the program's routines fill and search. Sorted lookups use binary search, and filling a
// sorted list in any order stays well below quadratic time.

#include <string>
#include <string_view>
#include <vector>

namespace quenby {

class StringList {
public:
    enum class Duplicates { Accept, Ignore, Error };

    StringList() = default;
    StringList(std::initializer_list<std::string> items);

    // Making a list sorted sorts what it holds (stable) and keeps later additions in order.
    void SetSorted(bool sorted);
    bool Sorted() const { return m_sorted; }
    // Applies to later additions of a sorted list: Ignore drops a text equal (ignoring case) to one
    // present; Error drops it too and makes Add return -1.
    void SetDuplicates(Duplicates rule) { m_duplicates = rule; }

    // Returns the index the text went to, or -1 when a sorted list refused a duplicate.
    int Add(const std::string& text);
    void Insert(int index, const std::string& text); // unsorted lists only
    void Delete(int index);
    void Clear()
    {
        m_items.clear();
        m_pending.clear();
    }
    void Sort();

    int Count() const { return static_cast<int>(m_items.size() + m_pending.size()); }
    bool Empty() const { return m_items.empty() && m_pending.empty(); }
    const std::string& operator[](int index) const
    {
        Settle();
        return m_items[static_cast<size_t>(index)];
    }
    std::string& operator[](int index)
    {
        Settle();
        return m_items[static_cast<size_t>(index)];
    }
    const std::vector<std::string>& Items() const
    {
        Settle();
        return m_items;
    }

    // Sorted: binary search; unsorted: a scan. Ignores case. -1 when absent.
    int IndexOf(std::string_view text) const;
    bool Contains(std::string_view text) const { return IndexOf(text) >= 0; }
    // Sorted lists only: where the text is or would go; true when found.
    bool Find(std::string_view text, int& index) const;

    // Name=value lines.
    std::string Name(int index) const; // text before the first "="
    std::string ValueFromIndex(int index) const; // text after the first "="
    std::string Value(std::string_view name) const; // first line whose name matches, ignoring case
    int IndexOfName(std::string_view name) const;

    // Lines joined by "\r\n" (a final one after the last line), and split at CR, LF or CR LF.
    std::string Text() const;
    void SetText(std::string_view text);

    auto begin() const
    {
        Settle();
        return m_items.begin();
    }
    auto end() const
    {
        Settle();
        return m_items.end();
    }

private:
    // Additions to a sorted list wait, themselves sorted, in a short second run that is merged
    // into the first whenever the items are looked at one by one, or when it grows long (about
    // the square root of the list): inserting each one in place would move half the list every
    // time.
    void Settle() const
    {
        if (!m_pending.empty())
            MergePending();
    }
    void MergePending() const;

    mutable std::vector<std::string> m_items;
    mutable std::vector<std::string> m_pending;
    bool m_sorted = false;
    Duplicates m_duplicates = Duplicates::Accept;
};

} // namespace quenby
