#include "core/string_list.h"

#include "core/text.h"

#include <algorithm>

namespace quenby {

StringList::StringList(std::initializer_list<std::string> items)
    : m_items(items)
{
}

namespace {
    bool Less(const std::string& a, std::string_view b) { return CompareText(a, b) < 0; }
    bool LessThanItem(std::string_view a, const std::string& b) { return CompareText(a, b) < 0; }
    bool ItemLess(const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }

    // How many texts of a sorted run sort before the text (or, with after, not after it).
    size_t CountBefore(const std::vector<std::string>& run, std::string_view text, bool after)
    {
        auto it = after ? std::upper_bound(run.begin(), run.end(), text, LessThanItem)
                        : std::lower_bound(run.begin(), run.end(), text, Less);
        return static_cast<size_t>(it - run.begin());
    }
    bool RunContains(const std::vector<std::string>& run, size_t at, std::string_view text)
    {
        return at < run.size() && CompareText(run[at], text) == 0;
    }
} // namespace

void StringList::MergePending() const
{
    // The pending run is short: each of its texts finds its place by binary search, and the
    // settled texts between those places move as blocks. Every pending text came after every
    // settled one, so it goes after the settled texts equal to it.
    std::vector<std::string> merged;
    merged.reserve(m_items.size() + m_pending.size());
    auto from = m_items.begin();
    for (std::string& text : m_pending) {
        auto to = std::upper_bound(from, m_items.end(), std::string_view(text), LessThanItem);
        merged.insert(merged.end(), std::make_move_iterator(from), std::make_move_iterator(to));
        merged.push_back(std::move(text));
        from = to;
    }
    merged.insert(
        merged.end(), std::make_move_iterator(from), std::make_move_iterator(m_items.end()));
    m_items.swap(merged);
    m_pending.clear();
}

void StringList::SetSorted(bool sorted)
{
    Settle();
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void StringList::Sort()
{
    Settle();
    std::stable_sort(m_items.begin(), m_items.end(), ItemLess);
}

bool StringList::Find(std::string_view text, int& index) const
{
    // Among equal texts the first is found.
    const size_t settled = CountBefore(m_items, text, false);
    const size_t pending = CountBefore(m_pending, text, false);
    index = static_cast<int>(settled + pending);
    return RunContains(m_items, settled, text) || RunContains(m_pending, pending, text);
}

int StringList::Add(const std::string& text)
{
    if (!m_sorted) {
        Settle();
        m_items.push_back(text);
        return Count() - 1;
    }
    // Listings and sorted sources add in order: a text after the last one goes to the end.
    if (m_pending.empty() && (m_items.empty() || CompareText(m_items.back(), text) < 0)) {
        m_items.push_back(text);
        return static_cast<int>(m_items.size() - 1);
    }
    size_t settledBefore = CountBefore(m_items, text, false);
    size_t pendingBefore = CountBefore(m_pending, text, false);
    if (RunContains(m_items, settledBefore, text) || RunContains(m_pending, pendingBefore, text)) {
        if (m_duplicates != Duplicates::Accept)
            return m_duplicates == Duplicates::Ignore
                ? static_cast<int>(settledBefore + pendingBefore)
                : -1;
        // Equal texts keep the order they came in: the new one goes after them.
        settledBefore = CountBefore(m_items, text, true);
        pendingBefore = CountBefore(m_pending, text, true);
    }
    if (settledBefore == m_items.size() && m_pending.empty()) {
        m_items.push_back(text);
        return static_cast<int>(settledBefore);
    }
    m_pending.insert(m_pending.begin() + static_cast<std::ptrdiff_t>(pendingBefore), text);
    if (m_pending.size() >= 64 && m_pending.size() * m_pending.size() >= m_items.size())
        MergePending();
    return static_cast<int>(settledBefore + pendingBefore);
}

void StringList::Insert(int index, const std::string& text)
{
    Settle();
    if (index < 0)
        index = 0;
    if (index > Count())
        index = Count();
    m_items.insert(m_items.begin() + index, text);
}

void StringList::Delete(int index)
{
    Settle();
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

int StringList::IndexOf(std::string_view text) const
{
    if (m_sorted) {
        int index = 0;
        return Find(text, index) ? index : -1;
    }
    Settle();
    for (size_t i = 0; i < m_items.size(); ++i)
        if (SameText(m_items[i], text))
            return static_cast<int>(i);
    return -1;
}

std::string StringList::Name(int index) const
{
    Settle();
    if (index < 0 || index >= Count())
        return {};
    const std::string& line = m_items[static_cast<size_t>(index)];
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string StringList::ValueFromIndex(int index) const
{
    Settle();
    if (index < 0 || index >= Count())
        return {};
    const std::string& line = m_items[static_cast<size_t>(index)];
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

int StringList::IndexOfName(std::string_view name) const
{
    Settle();
    for (size_t i = 0; i < m_items.size(); ++i) {
        const std::string& line = m_items[i];
        const size_t eq = line.find('=');
        if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string StringList::Value(std::string_view name) const
{
    return ValueFromIndex(IndexOfName(name));
}

std::string StringList::Text() const
{
    Settle();
    std::string out;
    size_t total = 0;
    for (const auto& item : m_items)
        total += item.size() + 2;
    out.reserve(total);
    for (const auto& item : m_items) {
        out += item;
        out += "\r\n";
    }
    return out;
}

void StringList::SetText(std::string_view text)
{
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            Add(std::string(text.substr(pos)));
            break;
        }
        Add(std::string(text.substr(pos, end - pos)));
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        pos = end + 1;
    }
}

} // namespace quenby
