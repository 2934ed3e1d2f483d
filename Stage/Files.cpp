/*
 * Resolves file names against the search paths and reads, writes and creates files with stdio and
 * POSIX calls. Reading goes through two steps: fullPathForFilename finds the reported name, which
 * may begin with "assets/", and toRealPath turns that into a path the system can open. An empty
 * string means "not found" throughout this chain. The writing and folder methods skip both steps
 * and use the given path directly.
 */
#include "Stage/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace stage {

namespace {
// Seven characters long; the literal 7 in the compare and substr calls below depends on that.
constexpr const char* kAssetsPrefix = "assets/";

// Lets folder and name be joined by plain concatenation. Empty stays empty rather than becoming
// "/", so an unset folder can still be recognised.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    // Never deleted, so it remains usable while other static objects are destroyed at exit.
    static FileUtils* instance = new FileUtils;
    return instance;
}

FileUtils::FileUtils() {
    reset();
}

void FileUtils::reset() {
    mWritablePath.clear();
    mAssetsRoot.clear();
    mSearchPaths = {kAssetsPrefix};
}

void FileUtils::setWritablePath(const std::string& path) {
    mWritablePath = withSlash(path);
}
void FileUtils::setAssetsRoot(const std::string& folder) {
    mAssetsRoot = withSlash(folder);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    mSearchPaths.clear();
    for (const auto& p : paths) mSearchPaths.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    if (front)
        mSearchPaths.insert(mSearchPaths.begin(), p);
    else
        mSearchPaths.push_back(p);
}

// With the root "/data/app/", "assets/ui/a.png" becomes "/data/app/ui/a.png". Without a root,
// asset names give "", which the readers treat as missing.
std::string FileUtils::toRealPath(const std::string& resolved) const {
    if (resolved.compare(0, 7, kAssetsPrefix) == 0)
        return mAssetsRoot.empty() ? "" : mAssetsRoot + resolved.substr(7);
    return resolved;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name[0] == '/') return isRegularFile(name) ? name : "";
    // A name that already carries the prefix is looked up in the assets only, without trying the
    // search paths.
    if (name.compare(0, 7, kAssetsPrefix) == 0) return isRegularFile(toRealPath(name)) ? name : "";
    // The first hit wins: with {"mods/", "assets/"}, "a.png" gives "mods/a.png" if that exists,
    // else "assets/a.png".
    for (const auto& dir : mSearchPaths) {
        if (dir == kAssetsPrefix) {
            if (!mAssetsRoot.empty() && isRegularFile(mAssetsRoot + name)) return kAssetsPrefix + name;
        } else if (isRegularFile(dir + name)) {
            return dir + name;
        }
    }
    return "";
}

bool FileUtils::readBytes(const std::string& name, size_t count, std::vector<uint8_t>& out) const {
    out.clear();
    std::string path = toRealPath(fullPathForFilename(name));
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.resize(count);
    size_t n = count ? std::fread(out.data(), 1, count, f) : 0;
    std::fclose(f);
    // Trims the buffer to what was read, so a file shorter than count still succeeds. A count of 0
    // only tests that the file opens.
    out.resize(n);
    return true;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<uint8_t> out;
    long size = getFileSize(name);
    // Both -1 (missing) and 0 (empty) skip the read; isFileExist tells them apart.
    if (size > 0) readBytes(name, static_cast<size_t>(size), out);
    return out;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

long FileUtils::getFileSize(const std::string& name) const {
    std::string path = toRealPath(fullPathForFilename(name));
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& path) const {
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Size 0 leaves an empty file and never touches data, which may then be null.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose flushes buffered bytes, so a full disk may show up only here. It stands before the &&
    // so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const {
    return writeDataToFile(data.data(), data.size(), path);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeDataToFile(text.data(), text.size(), path);
}

bool FileUtils::removeFile(const std::string& path) const {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    if (isDirectoryExist(path)) return true;
    std::string p = path;
    // Starts at 1 to skip a leading '/'. "/a/b" makes "/a" at i = 2, then "/a/b" when i reaches
    // the size.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            // EEXIST is tolerated because the folder may appear between the check and mkdir. If a
            // regular file has the name instead, the final check returns false.
            if (!isDirectoryExist(part) && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    return isDirectoryExist(path);
}

}  // namespace stage
