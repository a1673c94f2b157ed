// The SHA-256 of a file, from the platform: coreutils' sha256sum on Linux, BCrypt on Windows.
#pragma once

#include <string>

namespace kelbo_sets {

// The digest in lower-case hexadecimal; throws std::runtime_error saying why it has none.
std::string sha256_of_file(const std::string& path);

}  // namespace kelbo_sets
