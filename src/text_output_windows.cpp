#include "text_output.h"

#include <fcntl.h>
#include <io.h>

static char output_buffer[512];

void open_text_output()
{
	// Text mode is the C runtime's default; stated here because the line ends depend on it.
	_setmode(_fileno(stdout), _O_TEXT);
	_setmode(_fileno(stderr), _O_TEXT);
	if (_isatty(_fileno(stdout)))
		std::setvbuf(stdout, nullptr, _IONBF, 0);
	else
		std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}

void write_text(std::FILE *stream, const char *text)
{
	// The C runtime's text mode turns each LF into CR LF itself.
	std::fputs(text, stream);
}
