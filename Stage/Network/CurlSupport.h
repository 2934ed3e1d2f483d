#pragma once
// Shared by the HTTP client and the downloader.
#include <cstddef>
#include <string>

namespace stage::network {

// curl_global_init, once per process (thread-safe).
void ensureCurlGlobalInit();

// The value of the first header called `name` (ignoring case) in the last response of a raw header
// block, without surrounding blanks; "" when missing. Sets *found when given.
std::string findHeaderValue(const char* block, size_t size, const std::string& name, bool* found);

}  // namespace stage::network
