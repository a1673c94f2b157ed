#include "text_output.h"

#include <cstring>
#include <unistd.h>

static char output_buffer[512];

void open_text_output()
{
	if (isatty(STDOUT_FILENO))
		std::setvbuf(stdout, nullptr, _IONBF, 0);
	else
		std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}

void write_text(std::FILE *stream, const char *text)
{
	// The system has no text mode of its own here, so the CR goes in before each LF.
	// Built in one piece, so that an unbuffered stream gets each message in one write.
	char line[512];
	std::size_t used = 0;
	for (const char *p = text; *p != '\0'; p++) {
		if (used + 2 > sizeof line) {
			std::fwrite(line, 1, used, stream);
			used = 0;
		}
		if (*p == '\n')
			line[used++] = '\r';
		line[used++] = *p;
	}
	std::fwrite(line, 1, used, stream);
}
