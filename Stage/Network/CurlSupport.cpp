/*
 * Starts libcurl once for its users and looks up header values in raw response text by scanning it
 * line by line.
 */
#include "Stage/Network/CurlSupport.h"

#include <curl/curl.h>

#include <mutex>

namespace stage::network {

void ensureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string findHeaderValue(const char* block, size_t size, const std::string& name, bool* found) {
    if (found) *found = false;
    if (!block || size == 0 || name.empty()) return std::string();
    // Only the last response counts (an interim "100 Continue" may come first).
    size_t start = 0;
    // start ends up at the last line beginning with "HTTP/": with a 100 block followed by a 200
    // block, the search below sees just the 200 one. Without such a line it stays 0.
    for (size_t i = 0; i < size;) {
        size_t end = i;
        while (end < size && block[end] != '\n') ++end;
        if (end - i >= 5 && std::string(block + i, 5) == "HTTP/") start = i;
        i = end + 1;
    }
    for (size_t i = start; i < size;) {
        size_t end = i;
        while (end < size && block[end] != '\n') ++end;
        const size_t colon = [&] {
            for (size_t k = i; k < end; ++k)
                if (block[k] == ':') return k;
            return end;
        }();
        // The lengths are compared first, so "Type" doesn't match "Content-Type", and block[i + k]
        // stays inside the line.
        if (colon < end && colon - i == name.size()) {
            bool same = true;
            for (size_t k = 0; k < name.size() && same; ++k) same = lower(block[i + k]) == lower(name[k]);
            if (same) {
                // For "Location: /a\r" the blanks on both sides go, leaving "/a"; a value of
                // blanks gives "" with *found true.
                size_t a = colon + 1, b = end;
                while (a < b && isBlank(block[a])) ++a;
                while (b > a && isBlank(block[b - 1])) --b;
                if (found) *found = true;
                return std::string(block + a, b - a);
            }
        }
        i = end + 1;
    }
    return std::string();
}

}  // namespace stage::network
