#pragma once
// File utilities: the writable folder (set by the host), the packaged assets and the search paths.
//
// Lookup of a relative name: each search path in order; the entry "assets/" stands for the packaged
// assets folder, and a file found there is reported as "assets/<name>", as on the device. Absolute
// paths are used as they are. Names are case-sensitive. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace stage {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Always ends with '/'. Empty until the host sets it.
    void setWritablePath(const std::string& path);
    const std::string& getWritablePath() const { return mWritablePath; }
    void setAssetsRoot(const std::string& folder);
    const std::string& getAssetsRoot() const { return mAssetsRoot; }
    // Replaces the search paths ("assets/" may appear among them; by default it is the only one).
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return mSearchPaths; }

    // "" when the file is nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    // Whole contents; empty when missing or empty.
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;
    // Up to `count` bytes from the start; false when the file cannot be opened.
    bool readBytes(const std::string& name, size_t count, std::vector<uint8_t>& out) const;
    bool isFileExist(const std::string& name) const;
    long getFileSize(const std::string& name) const;  // -1 when missing

    // Writing takes real paths (the writable folder, absolute). Replaces an existing file.
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const;
    bool writeDataToFile(const void* data, size_t size, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    // Creates the folder and missing parents (mode 0777).
    bool createDirectory(const std::string& path) const;

    // Back to defaults: no writable folder, no assets root, search paths {"assets/"}.
    void reset();

private:
    FileUtils();
    std::string toRealPath(const std::string& resolved) const;
    std::string mWritablePath;
    std::string mAssetsRoot;
    std::vector<std::string> mSearchPaths;
};

}  // namespace stage
