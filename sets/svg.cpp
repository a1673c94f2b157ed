#include "svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#include "escaped_text.h"
#include "number_text.h"
#include "words.h"

namespace kelbo_sets {

namespace {

constexpr double margin = 16, plot_height = 280, least_column = 180, column_pad = 14;
constexpr double title_size = 15, text_size = 12, small_size = 11, number_size = 10;
// The most characters of a column's line of the machine, the launcher or the cause of a stop.
constexpr std::size_t column_line = 44;

// A text's width at font SIZE, guessed from its characters, never below 0.6 of the size each,
// wide enough for the common sans-serif fonts (DejaVu Sans, Liberation Sans, Arial).
double text_width(const std::string& text, double size)
{
	double ems = 0;
	for (std::size_t i = 0; i < text.size(); ++i) {
		const auto c = static_cast<unsigned char>(text[i]);
		if ((c & 0xc0) == 0x80)
			continue;  // a continuation byte of UTF-8: its character is counted at its lead
		if (c >= 0x80)
			ems += 0.8;
		else if (std::string_view("MW%@").find(static_cast<char>(c)) != std::string_view::npos)
			ems += 1.0;
		else if (std::isupper(c) || c == 'm' || c == 'w')
			ems += 0.78;
		else if (std::isdigit(c))
			ems += 0.66;
		else
			ems += 0.6;
	}
	return ems * size;
}

// TEXT in lines of at most WIDTH characters, broken at blanks; a longer word stands alone, and
// a percent sign stays with its number ("12 %)").
std::vector<std::string> wrapped(const std::string& text, std::size_t width)
{
	std::vector<std::string> words;
	std::istringstream in(text);
	for (std::string word; in >> word;)
		if (word.front() == '%' && !words.empty())
			words.back() += " " + word;
		else
			words.push_back(word);
	std::vector<std::string> lines;
	std::string line;
	for (const std::string& word : words) {
		if (!line.empty() && line.size() + 1 + word.size() > width) {
			lines.push_back(line);
			line.clear();
		}
		line += (line.empty() ? "" : " ") + word;
	}
	if (!line.empty())
		lines.push_back(line);
	return lines;
}

// PARTS joined by commas into lines of at most WIDTH characters, a part broken only where it
// alone is longer.
std::vector<std::string> joined(const std::vector<std::string>& parts, std::size_t width)
{
	std::vector<std::string> lines;
	for (std::size_t i = 0; i < parts.size(); ++i) {
		const std::string part = parts[i] + (i + 1 < parts.size() ? "," : "");
		if (!lines.empty() && lines.back().back() == ',' && lines.back().size() + 1 + part.size() <= width)
			lines.back() += " " + part;
		else
			for (const std::string& l : wrapped(part, width))
				lines.push_back(l);
	}
	return lines;
}

// TEXT in lines no wider than WIDTH pixels at font SIZE, as far as a word allows.
std::vector<std::string> wrapped_to(const std::string& text, double size, double width)
{
	std::size_t chars = 200;
	std::vector<std::string> lines = wrapped(text, chars);
	const auto too_wide = [&] {
		return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return text_width(l, size) > width; });
	};
	while (chars > 20 && too_wide())
		lines = wrapped(text, chars -= 4);
	return lines;
}

std::string xml(const std::string& text)
{
	return escaped(text, text_for::xml);
}

std::string at(double v)
{
	return fixed_text(v, 1);
}

// One line of text as the picture holds it, with its tooltip where it has one.
struct line {
	std::string text;
	double size;
	std::string fill, css_class;
	std::string weight, title;  // "bold" or none; the tooltip, in XML already
	bool wraps = false;         // broken into lines as wide as the plot, rather than widening the picture

	explicit line(std::string text, double size = small_size, std::string fill = "#444", std::string css_class = "")
	    : text(std::move(text)), size(size), fill(std::move(fill)), css_class(std::move(css_class))
	{
	}
};

line bold(line l)
{
	l.weight = "bold";
	return l;
}

line wrapping(line l)
{
	l.wraps = true;
	return l;
}

std::string text_element(double x, double y, const std::string& anchor, const line& l)
{
	std::ostringstream e;
	if (!l.title.empty())
		e << "<g><title>" << l.title << "</title>";
	e << "<text x=\"" << at(x) << "\" y=\"" << at(y) << "\" font-size=\"" << l.size << "\"";
	if (anchor != "start")
		e << " text-anchor=\"" << anchor << "\"";
	if (l.fill != "#000")
		e << " fill=\"" << l.fill << "\"";
	if (!l.weight.empty())
		e << " font-weight=\"" << l.weight << "\"";
	if (!l.css_class.empty())
		e << " class=\"" << l.css_class << "\"";
	e << ">" << xml(l.text) << "</text>";
	if (!l.title.empty())
		e << "</g>";
	return e.str() + "\n";
}

// The seconds' axis: from LOW to HIGH in steps of STEP, each tick a whole number of steps.
struct axis {
	double step = 0.01;
	long long first = 0, last = 1;  // the ticks, in steps
	int decimals = 2;
	double low() const { return static_cast<double>(first) * step; }
	double high() const { return static_cast<double>(last) * step; }
};

// About six ticks, 1, 2 or 5 times a power of ten apart, and no finer than the hundredth that
// the figures are given in; the axis begins and ends on a tick. Room above and below the
// points, and a scale even where every run took the same time, at least a 200th of the top,
// which keeps the ticks few however large the figures.
axis axis_of(double low, double high)
{
	if (!(low <= high))
		low = high = 0;  // no run to picture
	const double pad = std::max({(high - low) * 0.05, high * 0.005, 0.01});
	low = std::max(0.0, low - pad);
	high += pad;
	axis a;
	const double rough = (high - low) / 6;
	const double power = std::pow(10.0, std::floor(std::log10(rough)));
	for (double m : {1.0, 2.0, 5.0, 10.0})
		if (m * power >= rough * (1 - 1e-9)) {
			a.step = std::max(m * power, 0.01);
			break;
		}
	// A step of 0.01 is not kept as 0.01000000002: the ticks' texts come from it.
	a.decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(a.step) - 1e-9)));
	a.step = std::stod(fixed_text(a.step, a.decimals));
	a.first = static_cast<long long>(std::floor(low / a.step + 1e-9));
	a.last = std::max(a.first + 1, static_cast<long long>(std::ceil(high / a.step - 1e-9)));
	return a;
}

// Every how many runs a number is written below them, SPACING apart, so that numbers WIDTH wide
// stay apart: every run, or every 2nd, 5th, 10th, 20th ...
std::size_t number_step(double spacing, double width)
{
	for (std::size_t scale = 1;; scale *= 10)
		for (std::size_t m : {1, 2, 5})
			if (spacing * static_cast<double>(m * scale) >= width)
				return m * scale;
}

// What a run's mark says when it is ringed: why it is doubtful.
std::string causes_of(const run_result& one)
{
	std::string causes = outlier_text(one.outlier);
	for (const touch& t : one.disturbances)
		causes += (causes.empty() ? "" : "; ") + touch_text(t);
	return causes;
}

// The lines below a record's column: its label and file, its figures, its state, its machine.
std::vector<line> labels_of(const record_summary& s)
{
	std::vector<line> lines;
	if (s.label) {
		lines.push_back(bold(line(*s.label, text_size, "#000", "label")));
		lines.push_back(line(s.file, small_size, "#000", "file"));
	} else
		lines.push_back(bold(line(s.file, text_size, "#000", "file")));
	lines.push_back(line(count_text(s.figures.runs, "run") + (s.cpu >= 0 ? " on core " + std::to_string(s.cpu) : "")));
	if (s.core_kind)
		for (const std::string& l : wrapped(*s.core_kind, column_line))
			lines.push_back(line(l, small_size, "#444", "core-kind"));
	lines.push_back(line("median " + fixed_text(s.figures.median, 2) + " s, minimum " + fixed_text(s.figures.minimum, 2) + " s"));
	if (!s.complete)
		for (const std::string& l : wrapped(incomplete_text(s), column_line))
			lines.push_back(line(l, small_size, "#a31", "incomplete"));
	// Quiet, or what disturbed the set, or why that is not known.
	const char* state_fill = s.quiet ? (*s.quiet ? "#275" : "#a31") : "#666";
	for (const std::string& l : wrapped(quiet_text(s), column_line))
		lines.push_back(line(l, small_size, state_fill, "state"));
	if (const std::string warm_ups = warm_ups_text(s); !warm_ups.empty())
		for (const std::string& l : wrapped("warm-ups, not drawn: " + warm_ups, column_line))
			lines.push_back(line(l, small_size, "#444", "warm-ups"));
	if (!s.warnings.empty()) {
		line warned(count_text(s.warnings.size(), "warning") + " (show lists them)", small_size, "#a31", "warnings");
		for (const std::string& w : s.warnings) {
			if (!warned.title.empty())
				warned.title += "\n";
			warned.title += xml(w);
		}
		lines.push_back(warned);
	}
	for (const std::string& l : joined(machine_parts(s.on), column_line))
		lines.push_back(line(l, small_size, "#444", "machine"));
	if (!s.launcher.empty())
		for (const std::string& l : wrapped("under " + launcher_words(s.launcher), column_line))
			lines.push_back(line(l, small_size, "#444", "launcher"));
	return lines;
}

std::vector<const run_result*> pictured(const record_summary& s)
{
	std::vector<const run_result*> runs;
	for (const run_result& one : s.runs)
		if (one.counted)
			runs.push_back(&one);
	return runs;
}

// SIDES, where given, says above each record which side of a comparison of groups it is on;
// VERDICTS, where given, the lines of each record's verdict, below its name; AXIS_RIGHT, the
// seconds at the right end too, for a picture wider than a screen.
std::string picture(const std::vector<record_summary>& records, const std::vector<line>& caption,
                    const std::vector<std::string>& sides = {}, const std::vector<std::vector<line>>& verdicts = {},
                    bool axis_right = false)
{
	double low = INFINITY, high = -INFINITY;
	for (const record_summary& s : records)
		for (const run_result* one : pictured(s)) {
			low = std::min(low, one->seconds);
			high = std::max(high, one->seconds);
		}
	const axis a = axis_of(low, high);
	std::vector<std::string> ticks;
	double gutter = 0;
	for (long long k = a.first; k <= a.last; ++k) {
		ticks.push_back(fixed_text(static_cast<double>(k) * a.step, a.decimals) + " s");
		gutter = std::max(gutter, text_width(ticks.back(), text_size));
	}
	gutter += 12;

	// Each column as wide as its longest label, and as its runs need, up to a point.
	std::vector<std::vector<line>> labels;
	std::vector<double> widths;
	for (std::size_t k = 0; k < records.size(); ++k) {
		const record_summary& s = records[k];
		labels.push_back(labels_of(s));
		if (k < verdicts.size())
			labels.back().insert(labels.back().begin() + (s.label ? 2 : 1), verdicts[k].begin(), verdicts[k].end());
		if (k < sides.size())
			labels.back().insert(labels.back().begin(), bold(line(sides[k], small_size, "#000", "side")));
		double w = std::max(least_column, std::min(600.0, 8.0 * static_cast<double>(pictured(s).size())));
		for (const line& l : labels.back())
			w = std::max(w, text_width(l.text, l.size) + 2 * column_pad);
		widths.push_back(w);
	}
	const line title = bold(line("kelbo " + pair_text(records.front().fib_arg, records.front().repets) +
	                                 ": the seconds of each run, in run order",
	                             title_size, "#000", "title"));
	// The plot spans the picture: the columns share what the title and the verdicts need beyond them.
	double content = 0;
	for (double w : widths)
		content += w;
	double need = std::max(text_width(title.text, title.size), 520.0);
	for (const line& l : caption)
		if (!l.wraps)
			need = std::max(need, text_width(l.text, l.size));
	if (need - gutter > content) {
		for (double& w : widths)
			w += (need - gutter - content) / static_cast<double>(widths.size());
		content = need - gutter;
	}
	const double width = margin + gutter + content + (axis_right ? gutter : 0) + margin, room = gutter + content;
	std::vector<line> caption_lines;
	for (const line& l : caption)
		for (const std::string& t : l.wraps ? wrapped_to(l.text, l.size, room) : std::vector<std::string>{l.text}) {
			caption_lines.push_back(l);
			caption_lines.back().text = t;
		}
	// The legend, each entry after a sample of what it explains.
	enum class sample { run, lines, shade };
	std::vector<std::pair<sample, std::string>> legend = {
	    {sample::run, "a run, numbered below; ringed: an outlier, or a run that something disturbed (its cause in its tooltip)"},
	    {sample::lines, "the median of the set, and dashed its minimum"},
	};
	if (std::any_of(records.begin(), records.end(), [](const record_summary& s) { return !s.complete; }))
		legend.push_back({sample::shade, "an incomplete set"});

	std::ostringstream body;
	double y = margin + title_size;
	body << text_element(margin, y, "start", title);
	y += 6;
	for (const line& l : caption_lines) {
		y += l.size + 6;
		body << text_element(margin, y, "start", l);
	}
	const double top = y + 18, bottom = top + plot_height, left = margin + gutter;
	const auto y_of = [&](double s) { return bottom - plot_height * (s - a.low()) / (a.high() - a.low()); };
	body << "<g class=\"axis\">\n";
	for (std::size_t i = 0; i < ticks.size(); ++i) {
		const double v = y_of(static_cast<double>(a.first + static_cast<long long>(i)) * a.step);
		body << "<line x1=\"" << at(left - 5) << "\" x2=\"" << at(left + content) << "\" y1=\"" << at(v) << "\" y2=\""
		     << at(v) << "\" stroke=\"#ddd\"/>\n"
		     << text_element(left - 8, v + 4, "end", line(ticks[i], text_size, "#000", "tick"));
		if (axis_right)
			body << text_element(left + content + 8, v + 4, "start", line(ticks[i], text_size, "#000", "tick-right"));
	}
	body << "</g>\n";
	double x0 = left, labels_bottom = bottom;
	for (std::size_t k = 0; k < records.size(); ++k) {
		const record_summary& s = records[k];
		const std::vector<const run_result*> runs = pictured(s);
		const double x1 = x0 + widths[k], inner_left = x0 + column_pad, inner = widths[k] - 2 * column_pad;
		body << "<g class=\"record\">\n";
		if (!s.complete)
			body << "<rect class=\"incomplete\" x=\"" << at(x0 + 2) << "\" y=\"" << at(top) << "\" width=\""
			     << at(widths[k] - 4) << "\" height=\"" << at(plot_height) << "\" fill=\"#f6e6dc\"><title>"
			     << xml(incomplete_text(s)) << "</title></rect>\n";
		// Between two records a thin line; between the two sides of groups a strong one.
		if (k > 0) {
			const bool sides_part = k < sides.size() && sides[k].front() != sides[k - 1].front();
			body << "<line x1=\"" << at(x0) << "\" x2=\"" << at(x0) << "\" y1=\"" << at(top) << "\" y2=\"" << at(bottom)
			     << (sides_part ? "\" stroke=\"#333\" stroke-width=\"3\"/>\n" : "\" stroke=\"#bbb\"/>\n");
		}
		for (const auto& [mark, value, style] :
		     {std::tuple{"minimum", s.figures.minimum, "stroke=\"#2a7\" stroke-width=\"2\" stroke-dasharray=\"6 3\""},
		      std::tuple{"median", s.figures.median, "stroke=\"#c33\" stroke-width=\"2\""}})
			body << "<line class=\"" << mark << "\" x1=\"" << at(inner_left) << "\" x2=\"" << at(inner_left + inner)
			     << "\" y1=\"" << at(y_of(value)) << "\" y2=\"" << at(y_of(value)) << "\" " << style << "/>\n";
		const double spacing = inner / static_cast<double>(runs.size());
		const std::size_t every = number_step(spacing, text_width(std::to_string(s.runs.size()), number_size) + 4);
		for (std::size_t i = 0; i < runs.size(); ++i) {
			const run_result& one = *runs[i];
			const double x = inner_left + spacing * (static_cast<double>(i) + 0.5), v = y_of(one.seconds);
			const std::string causes = causes_of(one);
			const std::string tip = "run " + std::to_string(one.number) + ": " + fixed_text(one.seconds, 2) + " s" +
			                        (causes.empty() ? "" : ", " + causes);
			body << "<circle class=\"run" << (causes.empty() ? "" : " marked") << "\" cx=\"" << at(x) << "\" cy=\""
			     << at(v) << "\" r=\"4\" fill=\"#236\"><title>" << xml(tip) << "</title></circle>\n";
			if (!causes.empty())
				body << "<circle class=\"ring\" cx=\"" << at(x) << "\" cy=\"" << at(v)
				     << "\" r=\"8\" fill=\"none\" stroke=\"#e80\" stroke-width=\"2\"><title>" << xml(tip)
				     << "</title></circle>\n";
			if (i % every == 0)
				body << text_element(x, bottom + 13, "middle",
				                     line(std::to_string(one.number), number_size, "#666", "run-number"));
		}
		double ly = bottom + 34;
		for (const line& l : labels[k]) {
			body << text_element((x0 + x1) / 2, ly, "middle", l);
			ly += l.size + 4;
		}
		labels_bottom = std::max(labels_bottom, ly);
		body << "</g>\n";
		x0 = x1;
	}
	body << "<rect x=\"" << at(left) << "\" y=\"" << at(top) << "\" width=\"" << at(content) << "\" height=\""
	     << at(plot_height) << "\" fill=\"none\" stroke=\"#888\"/>\n";
	y = labels_bottom + 4;
	body << "<g class=\"legend\">\n";
	for (const auto& [kind, text] : legend) {
		const double sample_y = y + 16 - 4;
		if (kind == sample::run)
			body << "<circle cx=\"" << at(margin + 8) << "\" cy=\"" << at(sample_y) << "\" r=\"4\" fill=\"#236\"/>\n"
			     << "<circle cx=\"" << at(margin + 34) << "\" cy=\"" << at(sample_y) << "\" r=\"4\" fill=\"#236\"/>\n"
			     << "<circle cx=\"" << at(margin + 34) << "\" cy=\"" << at(sample_y)
			     << "\" r=\"8\" fill=\"none\" stroke=\"#e80\" stroke-width=\"2\"/>\n";
		else if (kind == sample::lines)
			body << "<line x1=\"" << at(margin) << "\" x2=\"" << at(margin + 20) << "\" y1=\"" << at(sample_y - 3)
			     << "\" y2=\"" << at(sample_y - 3) << "\" stroke=\"#c33\" stroke-width=\"2\"/>\n"
			     << "<line x1=\"" << at(margin + 22) << "\" x2=\"" << at(margin + 46) << "\" y1=\"" << at(sample_y + 3)
			     << "\" y2=\"" << at(sample_y + 3) << "\" stroke=\"#2a7\" stroke-width=\"2\" stroke-dasharray=\"6 3\"/>\n";
		else
			body << "<rect x=\"" << at(margin) << "\" y=\"" << at(sample_y - 7) << "\" width=\"46\" height=\"14\" fill=\"#f6e6dc\"/>\n";
		for (const std::string& t : wrapped_to(text, small_size, room - 56)) {
			y += 16;
			body << text_element(margin + 56, y, "start", line(t));
		}
	}
	body << "</g>\n";
	const double height = y + margin;
	std::ostringstream svg;
	svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << at(width) << "\" height=\"" << at(height)
	    << "\" viewBox=\"0 0 " << at(width) << " " << at(height) << "\" font-family=\"sans-serif\" font-size=\""
	    << text_size << "\">\n"
	    << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
	    << body.str() << "</svg>\n";
	return svg.str();
}

}  // namespace

std::string svg_text(const std::vector<record_summary>& records)
{
	return picture(records, {});
}

namespace {

// A fleet's picture: its records fastest first, each with its verdict below its name, and the
// notes and the caveat grouped in the caption, as the table has them.
std::string fleet_svg_text(const comparison_result& c)
{
	std::vector<line> caption = {wrapping(line(fleet_head_text(c), text_size, "#000", "fleet"))};
	for (const grouped_note& g : c.grouped_notes)
		caption.push_back(wrapping(line("note: " + grouped_note_text(g, c.records), small_size, "#444", "note")));
	if (const std::string caveat = fleet_caveat_text(c); !caveat.empty())
		caption.push_back(wrapping(line(caveat, small_size, "#a31", "caveat")));
	std::vector<record_summary> records;
	std::vector<std::vector<line>> verdicts;
	for (std::size_t k : c.by_speed) {
		records.push_back(c.records[k]);
		const record_comparison* one = comparison_of(c, k);
		if (!one) {
			verdicts.push_back({bold(line(fleet_verdict_text(c, k), text_size, "#000", "baseline"))});
			continue;
		}
		const char* fill = one->said.way == verdict_way::faster ? "#275" : one->said.way == verdict_way::slower ? "#a31" : "#000";
		const speed_comparison& s = one->speeds;
		verdicts.push_back({bold(line(fleet_verdict_text(c, k), text_size, fill, "verdict")),
		                    line("ratio " + fixed_text(s.ratio, 3) + ", 95 % CI " + interval_text(s), small_size, "#444", "ratio"),
		                    line("p = " + p_text(s.test.p), small_size, "#444", "p")});
	}
	return picture(records, caption, {}, verdicts, true);
}

}  // namespace

std::string svg_text(const comparison_result& c)
{
	if (is_fleet(c))
		return fleet_svg_text(c);
	std::vector<line> caption;
	for (const record_comparison& one : c.comparisons) {
		const speed_comparison& s = one.speeds;
		const std::string against = one.said.way == verdict_way::none
		                                ? c.records[one.record].name + " against " + c.records.front().name + ": "
		                                : "";
		const std::string figures = one.said.way == verdict_way::none
		                                ? " (ratio " + fixed_text(s.ratio, 3) + ", 95 % CI " + interval_text(s) + ")"
		                                : "";
		caption.push_back(line(against + verdict_text(one, c) + figures + "; p = " + p_text(s.test.p), text_size, "#000",
		                       "verdict"));
		if (!one.not_quiet.empty())
			caption.push_back(wrapping(line(caveat_text(one.not_quiet, c.records), small_size, "#a31", "caveat")));
	}
	for (const comparison_note& n : c.notes)
		caption.push_back(wrapping(line("note: " + note_text(n, c.records), small_size, "#444", "note")));
	return picture(c.records, caption);
}

std::string svg_text(const group_result& g)
{
	const group_comparison& s = g.speeds;
	const std::string against =
	    g.said.way == verdict_way::none ? b_side_text(g) + " against " + a_side_text(g) + ": " : "";
	const std::string figures =
	    g.said.way == verdict_way::none ? " (ratio " + fixed_text(s.ratio, 3) + ", 95 % CI " + interval_text(s) + ")" : "";
	std::vector<line> caption = {
	    wrapping(line(against + verdict_text(g) + figures + "; p = " + p_text(s.p), text_size, "#000", "verdict"))};
	if (!g.not_quiet.empty())
		caption.push_back(wrapping(line(caveat_text(g.not_quiet, g.records), small_size, "#a31", "caveat")));
	for (const comparison_note& n : g.notes)
		caption.push_back(wrapping(line("note: " + note_text(n, g.records), small_size, "#444", "note")));
	std::vector<std::string> sides;
	for (std::size_t i = 0; i < g.records.size(); ++i) {
		const bool a = i < g.a_sets;
		sides.push_back(std::string(a ? "A" : "B") + ", set " + std::to_string(a ? i + 1 : i - g.a_sets + 1) + " of " +
		                std::to_string(a ? g.a_sets : g.records.size() - g.a_sets));
	}
	return picture(g.records, caption, sides);
}

}  // namespace kelbo_sets
