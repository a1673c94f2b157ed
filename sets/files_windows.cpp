#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <tuple>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "escaped_text.h"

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

std::string narrow_path(const std::filesystem::path& path)
{
	const std::wstring& wide = path.native();
	if (wide.empty())
		return {};
	const int size = static_cast<int>(wide.size());
	const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
	std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
	if (n <= 0 || WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), n, nullptr, nullptr) != n)
		throw std::runtime_error("a path that the ANSI code page cannot hold: " + windows_error_text(GetLastError()));
	return text;
}

std::string path_as_utf8(const std::string& path)
{
	if (path.empty())
		return path;
	const int size = static_cast<int>(path.size());
	const int n = MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
	std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
	if (n <= 0 || MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), n) != n)
		return path;
	const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
	std::string text(static_cast<std::size_t>(std::max(m, 0)), '\0');
	if (m <= 0 || WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, text.data(), m, nullptr, nullptr) != m)
		return path;
	return text;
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

namespace {

// The temporary file of PATH: beside it, its name with a dot before, named for this process.
std::string temporary_of(const std::string& path)
{
	const auto slash = path.find_last_of("\\/:");
	const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	return folder + "." + name + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
}

std::runtime_error cannot_write(const std::string& path, DWORD error)
{
	return std::runtime_error("cannot write " + escaped(path) + ": " + windows_error_text(error));
}

// Whether PATH is a DOS device's name (CON, NUL, COM1, in any folder), which the
// system takes for the device, whose full path it gives as \\.\NAME.
bool names_a_device(const std::string& path)
{
	char full[MAX_PATH];
	const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
	return n >= 4 && n < sizeof full && std::string(full, 4) == "\\\\.\\";
}

bool written_whole(HANDLE file, const std::string& text)
{
	std::size_t at = 0;
	while (at < text.size()) {
		const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 1u << 30));
		DWORD n = 0;
		if (!WriteFile(file, text.data() + at, chunk, &n, nullptr) || n == 0)
			return false;
		at += n;
	}
	return true;
}

}  // namespace

replaced_file::replaced_file(const std::string& path, bool force)
	: path_(path), temporary_(temporary_of(path)), replace_(force)
{
	if (path.empty() || path.find_last_of("\\/:") == path.size() - 1)
		throw std::runtime_error("cannot write " + escaped(path) + ": it names no file");
	const auto no_regular_file = [&] {
		return std::runtime_error("cannot write " + escaped(path) + ": it is not a regular file (a folder or a device)");
	};
	if (names_a_device(path))
		throw no_regular_file();
	const DWORD attributes = GetFileAttributesA(path.c_str());
	if (attributes == INVALID_FILE_ATTRIBUTES) {
		const DWORD error = GetLastError();
		if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
			throw cannot_write(path, error);
		return;
	}
	bool regular = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
	// A device (NUL, CON) is no file on a disk.
	const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
	                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (h != INVALID_HANDLE_VALUE) {
		regular = regular && GetFileType(h) == FILE_TYPE_DISK;
		CloseHandle(h);
	}
	if (!regular)
		throw no_regular_file();
	if (!force)
		throw std::runtime_error(escaped(path) + " exists: give another name, or --force to overwrite it");
}

replaced_file::~replaced_file()
{
	if (staged_)
		DeleteFileA(temporary_.c_str());
}

void replaced_file::stage(const std::string& text)
{
	// The one staged before, or one left by an ended process that had this number.
	if (!DeleteFileA(temporary_.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
		throw cannot_write(path_, GetLastError());
	staged_ = false;
	// A handle of its own: no C runtime descriptor, which a closed standard file could share.
	const HANDLE file = CreateFileA(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE)
		throw cannot_write(path_, GetLastError());
	staged_ = true;
	if (!written_whole(file, text) || !FlushFileBuffers(file)) {
		const DWORD error = GetLastError();
		CloseHandle(file);
		throw cannot_write(path_, error);
	}
	if (!CloseHandle(file))
		throw cannot_write(path_, GetLastError());
}

void replaced_file::commit()
{
	const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace_ ? MOVEFILE_REPLACE_EXISTING : 0);
	if (!MoveFileExA(temporary_.c_str(), path_.c_str(), flags)) {
		const DWORD error = GetLastError();
		if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
			throw std::runtime_error(escaped(path_) + " exists, made by another program since kelbo-sets began: give another name, or --force to overwrite it");
		throw cannot_write(path_, error);
	}
	staged_ = false;
	replace_ = true;
}

void write_standard_output(const std::string& text)
{
	const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
	if (out == INVALID_HANDLE_VALUE || out == nullptr)
		throw std::runtime_error("cannot write to standard output: there is none");
	if (!written_whole(out, text))
		throw std::runtime_error("cannot write to standard output: " + windows_error_text(GetLastError()));
}

closed_standard_files open_closed_standard_files()
{
	// The records are written through handles of their own, which no C runtime descriptor
	// shares: only the text streams need somewhere to go, the null device as on POSIX.
	closed_standard_files closed;
	const std::tuple<std::FILE*, const char*, bool*> streams[] = {
		{stdin, "r", &closed.input}, {stdout, "w", &closed.output}, {stderr, "w", &closed.error}};
	for (const auto& [stream, mode, was_closed] : streams) {
		const int fd = _fileno(stream);
		if (fd >= 0 && _get_osfhandle(fd) >= 0)
			continue;
		*was_closed = true;
		if (!std::freopen("NUL", mode, stream))
			throw std::runtime_error(std::string("cannot open NUL: ") + std::strerror(errno));
	}
	return closed;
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
