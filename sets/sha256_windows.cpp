#include "sha256.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include <windows.h>
#include <bcrypt.h>

namespace kelbo_sets {

std::string sha256_of_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw std::runtime_error("no SHA-256 of " + path + ": it cannot be read");
	BCRYPT_ALG_HANDLE algorithm = nullptr;
	BCRYPT_HASH_HANDLE hash = nullptr;
	if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
		throw std::runtime_error("no SHA-256 of " + path + ": BCrypt has no SHA-256");
	if (BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) != 0) {
		BCryptCloseAlgorithmProvider(algorithm, 0);
		throw std::runtime_error("no SHA-256 of " + path + ": BCrypt cannot hash");
	}
	std::vector<unsigned char> buffer(1 << 16);
	bool failed = false;
	while (in) {
		in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
		const auto n = static_cast<ULONG>(in.gcount());
		if (n > 0 && BCryptHashData(hash, buffer.data(), n, 0) != 0)
			failed = true;
	}
	unsigned char digest[32];
	if (in.bad() || BCryptFinishHash(hash, digest, sizeof digest, 0) != 0)
		failed = true;
	BCryptDestroyHash(hash);
	BCryptCloseAlgorithmProvider(algorithm, 0);
	if (failed)
		throw std::runtime_error("no SHA-256 of " + path + ": reading or hashing it failed");
	static const char digits[] = "0123456789abcdef";
	std::string hex;
	for (unsigned char b : digest) {
		hex += digits[b >> 4];
		hex += digits[b & 15];
	}
	return hex;
}

}  // namespace kelbo_sets
