#pragma once
// The stock that consists named while the stock cache lacked it, kept in a file of our own beside
// the consist cache, so that such a consist is parsed again only when its file changes or some of
// that stock reaches the stock cache, instead of at every build. The consist cache stays as older
// versions write and read it (the section of such a consist holds FileDate 1, which no file has);
// they do not know this file, and what they change there makes its entries fail their checks.
//
// An entry says what one parse of the consist gave: the file's age, the values the section got
// and the stock ids found missing. It answers only while the section still holds those values and
// the file still has that age, so that taking the section then gives what parsing would.

#include "core/data_files.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quenby {

struct Collection;

inline const std::string CONSIST_MISSING_STOCK_FILE = "CACHECON.QBM";

class ConsistMissingStock final : public CacheReaderMemo {
public:
    // The file of the collection's data folder. One that is absent, cannot be read or is not
    // whole gives no entries: every such consist is then parsed, as without the file.
    static std::unique_ptr<ConsistMissingStock> Load(const Collection& roots);
    // Writes the entries found or recorded since loading, when they differ from the file's.
    // False when the write failed; the old file then stays, and its entries are checked as any.
    bool Save(const Collection& roots) const;

    // What the values of a section come to, for telling whether it holds those of a parse.
    static uint64_t Values(int32_t pType, std::string_view name, std::string_view engineName);

    // The stock ids a parse of the consist's file at this age found missing, when that parse
    // gave these section values; null otherwise. An entry found is kept at the next save.
    const std::vector<std::string>* Find(std::string_view section, int32_t age, uint64_t values);
    // What a parse found; a consist whose parse found no missing stock is forgotten. A name or
    // id the file cannot hold is not recorded, and the consist is parsed again next time.
    void Record(const std::string& section, int32_t age, uint64_t values,
        const std::vector<std::string>& missing);
    void Forget(const std::string& section);

private:
    struct Entry {
        int32_t age = -1;
        uint64_t values = 0;
        std::vector<std::string> missing;
        bool kept = false;
    };

    std::string Text() const;
    bool Parse(const std::string& bytes);

    std::map<std::string, Entry, std::less<>> m_entries; // by section name, in file order
    std::string m_loaded; // the file's bytes as loaded; empty when there was none
};

} // namespace quenby
