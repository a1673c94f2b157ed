#include "text_output.h"

bool flush_text_output()
{
	// ferror as well: a write that failed earlier, unbuffered, leaves nothing for fflush.
	return std::fflush(stdout) == 0 && !std::ferror(stdout);
}
