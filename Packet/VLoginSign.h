#pragma once
// The login signature the server checks: MD5 of the salt followed by the login time written in
// decimal, as 32 lowercase hexadecimal digits. Client and server both sign through this.
#include <cstdint>
#include <string>

std::string VMakeLoginSign(const std::string& salt, int32_t time);
