#include "core/string_list.h"

#include "core/text.h"

#include <algorithm>

namespace quenby {

StringList::StringList(std::initializer_list<std::string> items)
    : m_items(items)
{
}

void StringList::SetSorted(bool sorted)
{
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void StringList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
        [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

bool StringList::Find(std::string_view text, int& index) const
{
    // Lower bound, so that among equal texts the first is found.
    auto it = std::lower_bound(m_items.begin(), m_items.end(), text,
        [](const std::string& item, std::string_view t) { return CompareText(item, t) < 0; });
    index = static_cast<int>(it - m_items.begin());
    return it != m_items.end() && CompareText(*it, text) == 0;
}

int StringList::Add(const std::string& text)
{
    if (!m_sorted) {
        m_items.push_back(text);
        return Count() - 1;
    }
    int index = 0;
    const bool found = Find(text, index);
    if (found) {
        if (m_duplicates != Duplicates::Accept)
            return m_duplicates == Duplicates::Ignore ? index : -1;
        // Equal texts keep the order they came in.
        while (index < Count() && CompareText(m_items[static_cast<size_t>(index)], text) == 0)
            ++index;
    }
    m_items.insert(m_items.begin() + index, text);
    return index;
}

void StringList::Insert(int index, const std::string& text)
{
    if (index < 0)
        index = 0;
    if (index > Count())
        index = Count();
    m_items.insert(m_items.begin() + index, text);
}

void StringList::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

int StringList::IndexOf(std::string_view text) const
{
    if (m_sorted) {
        int index = 0;
        return Find(text, index) ? index : -1;
    }
    for (size_t i = 0; i < m_items.size(); ++i)
        if (SameText(m_items[i], text))
            return static_cast<int>(i);
    return -1;
}

std::string StringList::Name(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    const std::string& line = m_items[static_cast<size_t>(index)];
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string StringList::ValueFromIndex(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    const std::string& line = m_items[static_cast<size_t>(index)];
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

int StringList::IndexOfName(std::string_view name) const
{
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
    m_items.clear();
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
