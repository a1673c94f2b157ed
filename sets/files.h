// The files kelbo-sets finds and writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kelbo_sets {

// The folder that holds this program, where the system tells.
std::optional<std::string> own_folder();

// The program file NAME in a folder of PATH, as the system would start it.
std::optional<std::string> find_on_path(const std::string& name);

// PATH as this program's own paths are, in the narrow text that the system's functions take:
// POSIX its bytes; Windows the ANSI code page, as the command line and the A functions give
// it (the C++ library's string() of a Windows path would be UTF-8).
std::string narrow_path(const std::filesystem::path& path);

// A path of this program's, or another word of its command line, as a record's UTF-8 text:
// POSIX its bytes as they are (a record writes U+FFFD for those that are not UTF-8); Windows
// from the ANSI code page.
std::string path_as_utf8(const std::string& path);

// A file that is always whole: each save writes its text into a temporary file beside it
// (its folder, its name with a dot before and the process's number and .tmp after, the name
// cut short where the whole would be longer than the folder takes, POSIX), flushes
// that to the disk and renames it over the file. A new file has the mode that the user's
// umask gives one.
class replaced_file {
public:
	// Checks PATH before anything is made: a name that is new, or with FORCE that of a regular
	// file. Throws std::runtime_error saying why it cannot be written.
	replaced_file(const std::string& path, bool force);
	replaced_file(const replaced_file&) = delete;
	replaced_file& operator=(const replaced_file&) = delete;
	// Removes the temporary file where one is left.
	~replaced_file();

	// Writes TEXT into the temporary file and flushes it to the disk, which shows before the
	// file exists that its folder takes it.
	void stage(const std::string& text);
	// Renames the staged file over PATH: the first time never over a file that appeared since
	// the check, unless FORCE.
	void commit();
	void save(const std::string& text)
	{
		stage(text);
		commit();
	}

private:
	std::string path_, temporary_;
	bool replace_;         // a file at PATH may be replaced: FORCE, or one of this program's own
	bool staged_ = false;  // the temporary file exists
};

// Writes all of TEXT to the standard output, unbuffered; throws std::runtime_error if it cannot.
void write_standard_output(const std::string& text);

// Which of the standard files were closed when the program started.
struct closed_standard_files {
	bool input = false, output = false, error = false;
};

// Opens the null device on each of the standard input, output and error that is closed, so
// that no file this program opens takes its place and receives its messages; says which.
closed_standard_files open_closed_standard_files();

// The system's text for an error code of Windows (GetLastError), without its full stop.
std::string windows_error_text(unsigned long code);

// Where the console would show the UTF-8 text (× and –) in another code page (Windows), it is
// switched to UTF-8 until the program ends.
void use_utf8_console();

// Whether standard error is a terminal, which the progress lines are for.
bool stderr_is_terminal();

}  // namespace kelbo_sets
