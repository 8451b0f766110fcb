/*
 * Creates a uniquely named directory on construction and deletes the whole tree on destruction.
 * The helpers in between take paths relative to that root and act directly on the host file
 * system. A failed creation or write-open throws, while a failed read-open comes back as a marker
 * string.
 */
#pragma once
// A temporary host folder for one test, removed with everything in it.

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quenby::test {

class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern
            = std::string(base && *base ? base : "/tmp") + "/quenby-platform-XXXXXX";
        // Replaces the X characters in place, so the pattern must be a writable buffer and is
        // stored only afterwards.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    // FTW_DEPTH visits contents before their folder, since a directory must be empty to be
    // removed; FTW_PHYS keeps the walk from following links out of the tree.
    ~TempFolder()
    {
        ::nftw(
            m_path.c_str(),
            [](const char* p, const struct stat* st, int, struct FTW*) {
                // chmod follows links, so without this test it would change the link's target.
                if (!S_ISLNK(st->st_mode))
                    ::chmod(p, 0700); // read-only entries must not survive the test
                return ::remove(p);
            },
            16, FTW_DEPTH | FTW_PHYS);
    }
    // A copy would delete the same folder a second time.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

    // Writes a file behind the program's back, creating its folders.
    void Write(const std::string& relative, const std::string& bytes = "x") const
    {
        // "a/b.txt" yields "a"; a bare "b.txt" yields "", which creates nothing.
        MakeFolders(
            relative.substr(0, relative.rfind('/') == std::string::npos ? 0 : relative.rfind('/')));
        FILE* f = std::fopen((*this / relative).c_str(), "wb");
        if (!f)
            throw std::runtime_error("cannot write " + relative);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Creates one level per pass: "a/b" makes "a", then "a/b". Results of mkdir are ignored, so
    // existing folders are fine.
    void MakeFolders(const std::string& relative) const
    {
        std::string path = m_path;
        size_t pos = 0;
        while (pos < relative.size()) {
            size_t slash = relative.find('/', pos);
            if (slash == std::string::npos)
                slash = relative.size();
            path += "/" + relative.substr(pos, slash - pos);
            ::mkdir(path.c_str(), 0777);
            pos = slash + 1;
        }
    }
    std::string Read(const std::string& relative) const
    {
        std::string bytes;
        FILE* f = std::fopen((*this / relative).c_str(), "rb");
        if (!f)
            return "<missing>";
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        std::fclose(f);
        return bytes;
    }
    // lstat does not follow links, so a dangling link counts as existing.
    bool Exists(const std::string& relative) const
    {
        struct stat st;
        return ::lstat((*this / relative).c_str(), &st) == 0;
    }

private:
    std::string m_path;
};

} // namespace quenby::test
