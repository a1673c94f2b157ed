#include "files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbo_sets {

std::optional<std::string> own_folder()
{
	char buffer[PATH_MAX];
	const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
	if (n <= 0)
		return std::nullopt;
	std::string path(buffer, static_cast<std::size_t>(n));
	return path.substr(0, path.rfind('/'));
}

std::optional<std::string> find_on_path(const std::string& name)
{
	const char* path = std::getenv("PATH");
	std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
	std::string::size_type start = 0;
	while (start <= folders.size()) {
		auto end = folders.find(':', start);
		if (end == std::string::npos)
			end = folders.size();
		// An empty entry of PATH is the current folder.
		const std::string candidate =
			(end == start ? std::string(".") : folders.substr(start, end - start)) + "/" + name;
		struct stat s;
		if (stat(candidate.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = end + 1;
	}
	return std::nullopt;
}

std::FILE* create_output(const std::string& path, bool force)
{
	const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (force ? O_TRUNC : O_EXCL);
	const int fd = open(path.c_str(), flags, 0666);
	if (fd < 0) {
		if (errno == EEXIST)
			throw std::runtime_error(path + " exists: give another name, or --force to overwrite it");
		throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
	}
	std::FILE* file = fdopen(fd, "w");
	if (!file) {
		close(fd);
		throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
	}
	return file;
}

void use_utf8_console()
{
	// A POSIX terminal takes the bytes as they are.
}

bool stderr_is_terminal()
{
	return isatty(STDERR_FILENO) == 1;
}

}  // namespace kelbo_sets
