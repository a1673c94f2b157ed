#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "escaped_text.h"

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

std::string narrow_path(const std::filesystem::path& path)
{
	return path.string();
}

std::string path_as_utf8(const std::string& path)
{
	return path;
}

namespace {

// The temporary file of PATH: beside it, hidden, named for this process; a name near the
// longest that its folder takes is cut short in it, so that the record's own name still fits.
std::string temporary_of(const std::string& path)
{
	const auto slash = path.rfind('/');
	const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	// Appended piece by piece: GCC 12 takes "." + std::to_string(n) for an overlapping copy.
	std::string end = ".";
	end.append(std::to_string(getpid())).append(".tmp");
	const long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
	if (longest > 0 && 1 + name.size() + end.size() > static_cast<std::size_t>(longest))
		name.resize(static_cast<std::size_t>(std::max(1L, longest - 1 - static_cast<long>(end.size()))));
	return folder + "." + name + end;
}

std::runtime_error cannot_write(const std::string& path, int error)
{
	return std::runtime_error("cannot write " + escaped(path) + ": " + std::strerror(error));
}

}  // namespace

replaced_file::replaced_file(const std::string& path, bool force)
	: path_(path), temporary_(temporary_of(path)), replace_(force)
{
	if (path.empty() || path.back() == '/')
		throw std::runtime_error("cannot write " + escaped(path) + ": it names no file");
	struct stat s;
	if (stat(path.c_str(), &s) == 0 && !S_ISREG(s.st_mode))
		throw std::runtime_error("cannot write " + escaped(path) + ": it is not a regular file (a folder, a device or a FIFO)");
	// lstat, so that a link to nothing counts as the name it is.
	if (lstat(path.c_str(), &s) == 0) {
		if (!force)
			throw std::runtime_error(escaped(path) + " exists: give another name, or --force to overwrite it");
	} else if (errno != ENOENT) {
		throw cannot_write(path, errno);
	}
}

replaced_file::~replaced_file()
{
	if (staged_)
		unlink(temporary_.c_str());
}

void replaced_file::stage(const std::string& text)
{
	// The one staged before, or one left by an ended process that had this number.
	if (unlink(temporary_.c_str()) != 0 && errno != ENOENT)
		throw cannot_write(path_, errno);
	staged_ = false;
	// 0666, which the umask narrows as it does for any new file.
	const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
	if (fd < 0)
		throw cannot_write(path_, errno);
	staged_ = true;
	std::size_t at = 0;
	while (at < text.size()) {
		const ssize_t n = write(fd, text.data() + at, text.size() - at);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			const int error = n < 0 ? errno : ENOSPC;
			close(fd);
			throw cannot_write(path_, error);
		}
		at += static_cast<std::size_t>(n);
	}
	if (fsync(fd) != 0) {
		const int error = errno;
		close(fd);
		throw cannot_write(path_, error);
	}
	if (close(fd) != 0)
		throw cannot_write(path_, errno);
}

void replaced_file::commit()
{
	int done = 0;
	if (replace_) {
		done = rename(temporary_.c_str(), path_.c_str());
	} else {
		done = renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
		// A file system without it: a link fails on an existing name too.
		if (done != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
			done = link(temporary_.c_str(), path_.c_str());
			if (done == 0 && unlink(temporary_.c_str()) != 0)
				throw std::runtime_error("cannot remove " + temporary_ + ": " + std::strerror(errno));
		}
	}
	if (done != 0) {
		if (errno == EEXIST)
			throw std::runtime_error(escaped(path_) + " exists, made by another program since kelbo-sets began: give another name, or --force to overwrite it");
		throw cannot_write(path_, errno);
	}
	staged_ = false;
	replace_ = true;
}

void write_standard_output(const std::string& text)
{
	std::size_t at = 0;
	while (at < text.size()) {
		const ssize_t n = write(STDOUT_FILENO, text.data() + at, text.size() - at);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			throw std::runtime_error(std::string("cannot write to standard output: ") +
			                         std::strerror(n < 0 ? errno : ENOSPC));
		at += static_cast<std::size_t>(n);
	}
}

closed_standard_files open_closed_standard_files()
{
	closed_standard_files closed;
	for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
		if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
			continue;
		(fd == STDIN_FILENO ? closed.input : fd == STDOUT_FILENO ? closed.output : closed.error) = true;
		// The lowest free number: FD itself, since those below it are open.
		const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
		if (null < 0)
			throw std::runtime_error(std::string("cannot open /dev/null: ") + std::strerror(errno));
		if (null != fd) {
			const bool moved = dup2(null, fd) == fd;
			close(null);
			if (!moved)
				throw std::runtime_error(std::string("cannot open /dev/null: ") + std::strerror(errno));
		}
	}
	return closed;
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
