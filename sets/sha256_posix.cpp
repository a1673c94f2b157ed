#include "sha256.h"

#include <algorithm>
#include <stdexcept>

#include "child_run.h"
#include "escaped_text.h"

namespace kelbo_sets {

std::string sha256_of_file(const std::string& path)
{
	// "--" so that no path is read as an option, --zero so that none is escaped (a backslash or
	// a line end in it would start the line with a backslash); the child is a host program
	// even under qemu.
	const child_result r = run_child({"sha256sum", "--zero", "--", path}, -1, 64 + 2 + path.size() + 1);
	if (!r.started)
		throw std::runtime_error("no SHA-256 of " + escaped(path) + ": sha256sum (coreutils): " + r.error);
	if (!r.exited || r.exit_status != 0)
		throw std::runtime_error("no SHA-256 of " + escaped(path) + ": sha256sum failed: " + escaped(r.output));
	const std::string digest = r.output.substr(0, 64);
	const bool hex = digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
		return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
	});
	// The digest, a blank, a blank or a star (text or binary mode), the path and a NUL.
	const std::string rest = r.output.substr(digest.size());
	if (!hex || (rest != "  " + path + '\0' && rest != " *" + path + '\0'))
		throw std::runtime_error("no SHA-256 of " + escaped(path) + ": sha256sum printed " + escaped(r.output));
	return digest;
}

}  // namespace kelbo_sets
