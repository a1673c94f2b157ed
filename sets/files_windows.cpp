#include "files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace kelbo_sets {

std::optional<std::string> own_folder()
{
	char buffer[MAX_PATH];
	const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
	if (n == 0 || n >= sizeof buffer)
		return std::nullopt;
	std::string path(buffer, n);
	return path.substr(0, path.find_last_of("\\/"));
}

std::optional<std::string> find_on_path(const std::string& name)
{
	char buffer[MAX_PATH];
	const DWORD n = SearchPathA(nullptr, name.c_str(), ".exe", sizeof buffer, buffer, nullptr);
	if (n == 0 || n >= sizeof buffer)
		return std::nullopt;
	return std::string(buffer, n);
}

std::string windows_error_text(unsigned long code)
{
	char* text = nullptr;
	const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
	                                   FORMAT_MESSAGE_IGNORE_INSERTS,
	                               nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
	std::string message = n ? std::string(text, n) : "error " + std::to_string(code);
	LocalFree(text);
	while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
		message.pop_back();
	return message;
}

std::FILE* create_output(const std::string& path, bool force)
{
	const int flags = _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (force ? _O_TRUNC : _O_EXCL);
	const int fd = _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
	if (fd < 0) {
		if (errno == EEXIST)
			throw std::runtime_error(path + " exists: give another name, or --force to overwrite it");
		throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
	}
	std::FILE* file = _fdopen(fd, "wb");
	if (!file) {
		_close(fd);
		throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
	}
	return file;
}

namespace {

UINT console_code_page = 0;

void restore_console()
{
	SetConsoleOutputCP(console_code_page);
}

}  // namespace

void use_utf8_console()
{
	console_code_page = GetConsoleOutputCP();
	// No console (output into a file or a pipe): nothing to switch.
	if (console_code_page == 0 || console_code_page == CP_UTF8)
		return;
	if (SetConsoleOutputCP(CP_UTF8))
		std::atexit(restore_console);
}

bool stderr_is_terminal()
{
	return _isatty(_fileno(stderr)) != 0;
}

}  // namespace kelbo_sets
