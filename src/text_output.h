#ifndef KELBO_TEXT_OUTPUT_H
#define KELBO_TEXT_OUTPUT_H

#include <cstdio>

// Standard output and standard error as text streams: every line feed of a message leaves
// as a carriage return and a line feed, the same bytes to a console, a file or a pipe.

// Puts both streams in text mode and sets standard output's buffering: none on a console,
// 512 bytes when redirected. Must come before anything is written.
void open_text_output();

// Writes `text` to `stream` whole, each line feed as CR LF.
void write_text(std::FILE *stream, const char *text);

// Writes out what standard output still holds; false when any of its output was lost.
bool flush_text_output();

#endif
