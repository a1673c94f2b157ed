#include "escaped_text.h"

#include <cstdio>

namespace kelbo_sets {

namespace {

// The length of the UTF-8 sequence that starts TEXT, or 0 where it starts none: no overlong
// form, no surrogate, nothing above U+10FFFF.
std::size_t sequence_length(std::string_view text)
{
	const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
	const unsigned char lead = byte(0);
	if (lead < 0x80)
		return 1;
	std::size_t length = 0;
	unsigned char low = 0x80, high = 0xbf;  // the second byte's range
	if (lead >= 0xc2 && lead <= 0xdf)
		length = 2;
	else if (lead >= 0xe0 && lead <= 0xef) {
		length = 3;
		if (lead == 0xe0)
			low = 0xa0;
		else if (lead == 0xed)
			high = 0x9f;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		length = 4;
		if (lead == 0xf0)
			low = 0x90;
		else if (lead == 0xf4)
			high = 0x8f;
	} else
		return 0;
	if (text.size() < length || byte(1) < low || byte(1) > high)
		return 0;
	for (std::size_t i = 2; i < length; ++i)
		if (byte(i) < 0x80 || byte(i) > 0xbf)
			return 0;
	return length;
}

// The code point of the UTF-8 sequence of LENGTH bytes that starts TEXT.
unsigned code_point(std::string_view text, std::size_t length)
{
	const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
	if (length == 1)
		return byte(0);
	unsigned value = byte(0) & (0x7fu >> length);
	for (std::size_t i = 1; i < length; ++i)
		value = value << 6 | (byte(i) & 0x3fu);
	return value;
}

// The bidirectional controls, which reorder what follows them on the line as shown: a text
// could show one name or figure as another (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069).
bool bidi_control(unsigned c)
{
	return c == 0x61c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

std::string hex_escape(const char* form, unsigned value)
{
	char text[16];
	std::snprintf(text, sizeof text, form, value);
	return text;
}

}  // namespace

std::optional<std::size_t> utf8_characters(std::string_view text)
{
	std::size_t characters = 0;
	while (!text.empty()) {
		const std::size_t length = sequence_length(text);
		if (length == 0)
			return std::nullopt;
		text.remove_prefix(length);
		++characters;
	}
	return characters;
}

std::string escaped(std::string_view text, text_for where)
{
	std::string e;
	e.reserve(text.size());
	const bool json = where == text_for::json_string;
	const bool markdown = where == text_for::markdown || where == text_for::markdown_cell;
	while (!text.empty()) {
		const std::size_t length = sequence_length(text);
		const auto lead = static_cast<unsigned char>(text[0]);
		if (json && length == 0)
			e += "\\ufffd";
		else if (json && (lead == '"' || lead == '\\'))
			e += {'\\', static_cast<char>(lead)};
		else if (json && (lead < 0x20 || lead == 0x7f) && lead != '\n' && lead != '\r' && lead != '\t')
			e += hex_escape("\\u%04x", lead);
		else if (length == 0)
			e += hex_escape("\\x%02x", lead);
		else if (lead == '\n')
			e += "\\n";
		else if (lead == '\r')
			e += "\\r";
		else if (lead == '\t')
			e += "\\t";
		else if (lead < 0x20 || lead == 0x7f)
			e += hex_escape("\\x%02x", lead);
		else if (lead == 0xc2 && static_cast<unsigned char>(text[1]) <= 0x9f)
			// U+0080..U+009F, whose second byte is their low bits.
			e += hex_escape("\\u%04x", static_cast<unsigned char>(text[1]));
		else if (length > 1 && bidi_control(code_point(text, length)))
			e += hex_escape("\\u%04x", code_point(text, length));
		else if (where == text_for::xml && text.substr(0, 3) == "\xef\xbf\xbe")
			e += "\\ufffe";
		else if (where == text_for::xml && text.substr(0, 3) == "\xef\xbf\xbf")
			e += "\\uffff";
		else if (where == text_for::xml && lead == '<')
			e += "&lt;";
		else if (where == text_for::xml && lead == '>')
			e += "&gt;";
		else if (where == text_for::xml && lead == '&')
			e += "&amp;";
		else if (where == text_for::xml && lead == '"')
			e += "&quot;";
		else if (where == text_for::xml && lead == '\'')
			e += "&apos;";
		else if (markdown && lead == '<')
			e += "&lt;";
		else if (markdown && lead == '>')
			e += "&gt;";
		else if (markdown && lead == '&')
			e += "&amp;";
		else if (where == text_for::markdown_cell && lead == '|')
			e += "\\|";
		else
			e.append(text.substr(0, length));
		text.remove_prefix(length == 0 ? 1 : length);
	}
	return e;
}

}  // namespace kelbo_sets
