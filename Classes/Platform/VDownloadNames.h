#pragma once
// The checks on names and addresses that downloaded content may steer. A downloaded file lands in
// the writable folder under its name, and its address is a base address followed by that name, so
// the name must stay one plain file name and the base must end a path.
#include <string>

// One path component of letters, digits, '.', '_' and '-', neither "." nor "..": no folder, no
// absolute path, no way up, nothing a URL would read as a query, fragment or host.
inline bool VIsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// A base address that a plain name can only extend with a last path component: it ends in '/'.
inline bool VIsFolderUrl(const std::string& url) {
    return !url.empty() && url.back() == '/';
}
