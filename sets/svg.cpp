#include "svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "escaped_text.h"
#include "statistics.h"

namespace kelbo_sets {

std::string svg_text(const std::vector<named_record>& records)
{
	constexpr double column = 240, left = 70, top = 40, height = 300, bottom = 84;
	double low = INFINITY, high = -INFINITY;
	for (const auto& [name, r] : records)
		for (double s : r.seconds()) {
			low = std::min(low, s);
			high = std::max(high, s);
		}
	// Room above and below the points, and a scale even when every run took the same time.
	const double pad = std::max((high - low) * 0.1, std::max(high * 0.005, 0.01));
	low = std::max(0.0, low - pad);
	high += pad;
	const double width = left + column * static_cast<double>(records.size()) + 20;
	auto y_of = [&](double s) { return top + height * (high - s) / (high - low); };
	std::ostringstream svg;
	svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << top + height + bottom
	    << "\" viewBox=\"0 0 " << width << " " << top + height + bottom << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
	    << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
	    << "<text x=\"" << left << "\" y=\"20\" font-size=\"14\">kelbo " << records.front().second.fib_arg << " "
	    << records.front().second.repets << ": seconds of each run, in run order</text>\n";
	// Five ticks of the seconds' axis.
	for (int i = 0; i <= 4; ++i) {
		const double s = low + (high - low) * i / 4;
		svg << "<line x1=\"" << left - 5 << "\" x2=\"" << width - 20 << "\" y1=\"" << y_of(s) << "\" y2=\"" << y_of(s)
		    << "\" stroke=\"#ddd\"/>\n<text x=\"" << left - 8 << "\" y=\"" << y_of(s) + 4
		    << "\" text-anchor=\"end\">" << fixed_text(s, 2) << "</text>\n";
	}
	for (std::size_t k = 0; k < records.size(); ++k) {
		const auto& [name, r] = records[k];
		const std::vector<double> s = r.seconds();
		const double x0 = left + column * static_cast<double>(k) + 10, x1 = x0 + column - 20;
		const double minimum = *std::min_element(s.begin(), s.end()), median = median_of(s);
		svg << "<g class=\"record\">\n"
		    << "<line class=\"minimum\" x1=\"" << x0 << "\" x2=\"" << x1 << "\" y1=\"" << y_of(minimum) << "\" y2=\""
		    << y_of(minimum) << "\" stroke=\"#2a7\" stroke-width=\"2\" stroke-dasharray=\"6 3\"/>\n"
		    << "<line class=\"median\" x1=\"" << x0 << "\" x2=\"" << x1 << "\" y1=\"" << y_of(median) << "\" y2=\""
		    << y_of(median) << "\" stroke=\"#c33\" stroke-width=\"2\"/>\n";
		for (std::size_t i = 0; i < s.size(); ++i) {
			const double x = x0 + (x1 - x0) * (static_cast<double>(i) + 0.5) / static_cast<double>(s.size());
			svg << "<circle class=\"run\" cx=\"" << x << "\" cy=\"" << y_of(s[i]) << "\" r=\"4\" fill=\"#236\"><title>run "
			    << i + 1 << ": " << fixed_text(s[i], 2) << " s</title></circle>\n";
		}
		svg << "<text x=\"" << (x0 + x1) / 2 << "\" y=\"" << top + height + 20 << "\" text-anchor=\"middle\">"
		    << escaped(name, text_for::xml) << "</text>\n"
		    << "<text x=\"" << (x0 + x1) / 2 << "\" y=\"" << top + height + 36
		    << "\" text-anchor=\"middle\" fill=\"#555\" font-size=\"11\">" << s.size() << " runs: minimum "
		    << fixed_text(minimum, 2) << " s</text>\n"
		    << "<text x=\"" << (x0 + x1) / 2 << "\" y=\"" << top + height + 50
		    << "\" text-anchor=\"middle\" fill=\"#555\" font-size=\"11\">median " << fixed_text(median, 2)
		    << " s</text>\n</g>\n";
	}
	svg << "<text x=\"" << left << "\" y=\"" << top + height + 72
	    << "\" fill=\"#555\">dashed green: the minimum; red: the median</text>\n</svg>\n";
	return svg.str();
}

}  // namespace kelbo_sets
