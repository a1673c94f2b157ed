// Prints a program's version resource as Windows reads it for the file's properties: the
// fixed file and product versions, then the strings of the U.S. English block.
// usage: kelbo_version_reader PROGRAM

#include <cstdio>
#include <vector>

#include <windows.h>

// Each DWORD packs two numbers, the upper 16 bits first: a high of 0x00010002 prints as 1.2. The
// words are widened to unsigned to match %u.
static void print_version(const char *name, DWORD high, DWORD low)
{
	std::printf("fixed %s %u.%u.%u.%u\n", name, unsigned{HIWORD(high)}, unsigned{LOWORD(high)},
		unsigned{HIWORD(low)}, unsigned{LOWORD(low)});
}

int main(int argc, char *argv[])
{
	if (argc != 2) {
		std::fputs("usage: kelbo_version_reader PROGRAM\n", stderr);
		return 2;
	}
	DWORD ignored = 0;
	DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
	std::vector<char> info(size);
	// A size of 0 means nothing to read, and the short circuit then skips the second call with its
	// empty buffer.
	if (size == 0 || !GetFileVersionInfoA(argv[1], 0, size, info.data())) {
		std::fprintf(stderr, "%s: no version resource\n", argv[1]);
		return 1;
	}
	VS_FIXEDFILEINFO *fixed = nullptr;
	UINT length = 0;
	// VerQueryValueA returns a pointer into info, not a copy, so the buffer must outlive every use
	// of fixed and value.
	if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length) || fixed == nullptr) {
		std::fprintf(stderr, "%s: no fixed version\n", argv[1]);
		return 1;
	}
	print_version("FileVersion", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
	print_version("ProductVersion", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
	const char *names[] = {"CompanyName", "FileDescription", "FileVersion", "InternalName",
		"LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"};
	// A missing string is reported in its place and does not change the exit code, which stays 0.
	for (const char *name : names) {
		char query[64];
		// The longest query, for OriginalFilename, takes 41 characters and fits.
		std::snprintf(query, sizeof query, "\\StringFileInfo\\040904B0\\%s", name);
		char *value = nullptr;
		if (VerQueryValueA(info.data(), query, reinterpret_cast<void **>(&value), &length) && value != nullptr)
			std::printf("%s: %s\n", name, value);
		else
			std::printf("%s missing\n", name);
	}
	return 0;
}
