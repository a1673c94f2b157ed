// The version of kelbo-sets, the project's, which the build gives.
#pragma once

namespace kelbo_sets {

inline constexpr const char* kelbo_sets_version = KELBO_SETS_VERSION;

}  // namespace kelbo_sets
