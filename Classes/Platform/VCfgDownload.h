#pragma once
// Keeps a set of configuration files in the writable folder up to date from a server: fetches a
// list of file names with versions, compares it with the list saved after the previous run,
// downloads each new or newer file one at a time and finally saves the new list.
//
// The list is XML: a root element of any name whose children (any name) carry "name" and
// "version" (integer; absent = 0). Only an answer with status 200 counts; a list that is not XML,
// or has no root element, counts as a failed request. Names that are not one plain file name
// (letters, digits, '.', '_', '-'; see Platform/VDownloadNames.h) are never fetched nor written:
// they are dropped from the files to fetch. The file base address must end in '/'.
//
// Answers arrive on the main thread through the engine's HTTP client; an object destroyed while a
// request is in flight hears nothing of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct VFileItem {
    std::string name;
    int32_t version = 0;
};

class VCfgDownload {
public:
    VCfgDownload() = default;
    VCfgDownload(const VCfgDownload&) = delete;
    VCfgDownload& operator=(const VCfgDownload&) = delete;

    // One item per child element of the root, in document order; empty for an empty text and for
    // a text that is not XML or has no root element.
    static std::vector<VFileItem> GetCfgList(const std::string& text);

    // Requests listUrl; `done` hears true once every listed file is up to date (the new list then
    // saved in the writable folder under the list address's tail from its last '/'), false when a
    // request or a write failed (the saved list is then left as it was, so the next run fetches
    // the same files again). A base address that does not end in '/' is refused at once:
    // done(false), nothing requested.
    void RequestCfgList(const std::string& listUrl, const std::string& fileBaseUrl,
                        const std::function<void(bool)>& done);
    // Requests file base address + name (a name that is not a plain file name is refused).
    void Download(const std::string& name);
    // One file's answer: ok is true only for a complete answer with status 200.
    void OnDownloadCallback(bool ok, const std::string& body, const std::string& name);

    const std::string& GetListName() const { return mListName; }
    const std::vector<VFileItem>& GetPendingFiles() const { return mPendingFiles; }

private:
    void OnListCallback(bool ok, const std::string& body);
    void Finish(bool ok);
    // The answer of `url` on the main thread, or nothing when this object is gone by then.
    void Get(const std::string& url, std::function<void(bool ok, const std::string& body)> onAnswer);

    std::string mListName;
    std::string mFileBaseUrl;
    std::function<void(bool)> mDone;
    std::vector<VFileItem> mPendingFiles;
    std::string mListText;
    const std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
