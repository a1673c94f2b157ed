#include "command_line.h"

#include <cwchar>

// The C runtime's start-up makes the narrow arguments from the wide command line through the
// ANSI code page, whose best-fit mapping turns fullwidth digits into digits and other
// characters into signs or blanks. msvcrt's own wide parse of the same command line, by the
// same rules, avoids that mapping; its documented interface is declared here.
struct startup_info {
	int new_mode;
};
extern "C" int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***environment, int expand_wildcards,
	startup_info *info);

// A command line holds at most 32767 characters, so every argument fits, one byte a character.
static char argument_bytes[65536];
static char *arguments[32768];

void take_arguments(int *argc, char ***argv)
{
	int wide_count = 0;
	wchar_t **wide = nullptr;
	wchar_t **environment = nullptr;
	startup_info info{0};
	if (__wgetmainargs(&wide_count, &wide, &environment, 0, &info) < 0 || wide == nullptr)
		return;
	if (wide_count < 0 || wide_count >= static_cast<int>(sizeof arguments / sizeof arguments[0]))
		return;
	std::size_t used = 0;
	for (int i = 0; i < wide_count; i++) {
		std::size_t length = std::wcslen(wide[i]);
		if (length >= sizeof argument_bytes - used)
			return; // cannot happen on a real command line; the start-up's arguments stay
		arguments[i] = argument_bytes + used;
		for (std::size_t j = 0; j < length; j++) {
			wchar_t c = wide[i][j];
			// Not a digit, a sign or a blank, like the lead byte of a UTF-8 sequence.
			argument_bytes[used++] = c < 0x80 ? static_cast<char>(c) : '\x80';
		}
		argument_bytes[used++] = '\0';
	}
	arguments[wide_count] = nullptr;
	*argc = wide_count;
	*argv = arguments;
}
