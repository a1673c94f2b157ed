// Text that a record or the command line holds, as kelbo-sets prints it: what a terminal, a
// Markdown table or an XML reader would take as more than text becomes a visible escape.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelbo_sets {

// Where the text goes, which decides what else is escaped beside the control characters.
// Markdown passes HTML through to the page that renders it, so a Markdown line or cell writes
// <, > and & as entities, as XML does.
enum class text_for { terminal, markdown, markdown_cell, xml, json_string };

// TEXT with each control character (C0, DEL and C1) written as \n, \r, \t, \xNN (C0 and DEL)
// or \u00NN (C1), each bidirectional control (such as U+202E) as \uNNNN, each byte that is not part of UTF-8 as \xNN; for Markdown <, > and & as entities and, in a
// cell, a | as \|; for XML its five special characters as entities and U+FFFE and U+FFFF, which XML 1.0
// refuses, as \ufffe and \uffff. Backslashes stay as they are, so a Windows path stays
// readable. For a JSON string, the inside of its quotes: each control character as JSON's
// escape, which a reader turns back into it (\n, \r, \t, else \u00NN), the quote and the
// backslash as \" and \\, and each byte that is not part of UTF-8 as \ufffd, the replacement
// character that a record holds in its place.
std::string escaped(std::string_view text, text_for where = text_for::terminal);

// The characters of TEXT, or none where it is not UTF-8.
std::optional<std::size_t> utf8_characters(std::string_view text);

}  // namespace kelbo_sets
