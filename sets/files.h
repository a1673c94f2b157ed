// The files kelbo-sets finds and writes.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace kelbo_sets {

// The folder that holds this program, where the system tells.
std::optional<std::string> own_folder();

// The program file NAME in a folder of PATH, as the system would start it.
std::optional<std::string> find_on_path(const std::string& name);

// Opens PATH for writing before anything else is done: a new file, or with FORCE one that
// exists, emptied. Throws std::runtime_error saying why it cannot.
std::FILE* create_output(const std::string& path, bool force);

// The system's text for an error code of Windows (GetLastError), without its full stop.
std::string windows_error_text(unsigned long code);

// Where the console would show the UTF-8 text (× and –) in another code page (Windows), it is
// switched to UTF-8 until the program ends.
void use_utf8_console();

// Whether standard error is a terminal, which the progress lines are for.
bool stderr_is_terminal();

}  // namespace kelbo_sets
