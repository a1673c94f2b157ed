/*
 * Ties the compared fields of each record into a tuple of references, so nothing is copied, and
 * compares the two field by field.
 */
#include "same_machine.h"

#include <tuple>

namespace kelbo_sets {

bool same_machine_and_program(const record& a, const record& b)
{
	const auto named = [](const record& r) {
		return std::tie(r.on.processor, r.on.cores, r.on.architecture, r.on.kernel, r.on.system, r.ran.sha256, r.launcher);
	};
	return named(a) == named(b);
}

}  // namespace kelbo_sets
