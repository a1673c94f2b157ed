// The stack that one level of the kernel's recursion really takes, measured on the kernel
// itself, against fib_frame_bytes, by which the program bounds fib_arg. The stack beneath a
// call is painted, fib(n) is evaluated from the same place, and the lowest byte it changed
// shows how deep it went: fib(n) nests n - 1 inner calls, so two arguments give the frame.

#include "fib.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "keep.h"

namespace {

// More than the deepest evaluation below takes on any processor.
constexpr std::size_t area_bytes = 16 * 1024;

volatile bool painting;
volatile unsigned char paint;

// Paints the area beneath its caller's frame with `paint` or, when not painting, counts the
// bytes at the bottom of that area that still hold it. Called from one place with no
// arguments, so that its area is at the same addresses every time.
KEEP_CALLS std::size_t stack_area()
{
	volatile unsigned char area[area_bytes];
	// Read through an opaque pointer: the bytes are what the calls before left on the stack,
	// which the compiler cannot know.
	volatile unsigned char *bytes = keep_value(&area[0]);
	if (painting) {
		for (std::size_t i = 0; i < area_bytes; i++)
			bytes[i] = paint;
		return 0;
	}
	std::size_t unchanged = 0;
	while (unchanged < area_bytes && bytes[unchanged] == paint)
		unchanged++;
	return unchanged;
}

// The bytes at the bottom of the area that fib(n) left painted with `colour`.
KEEP_CALLS std::size_t unchanged_by(std::int32_t n, unsigned char colour)
{
	paint = colour;
	painting = true;
	stack_area();
	keep_value(fib(keep_value(n)));
	painting = false;
	return stack_area();
}

// How far into the area fib(n) wrote. Painted twice, in colours that differ in every bit, so
// that a byte it wrote is seen whatever its value.
std::size_t reach_of(std::int32_t n)
{
	std::size_t first = unchanged_by(n, 0xa5), second = unchanged_by(n, 0x5a);
	return area_bytes - (first < second ? first : second);
}

TEST(FibFrame, HoldsOneLevelOfTheRecursion)
{
	// Both deep enough to reach the painted area through what the sanitizers keep above it,
	// about 320 bytes: 20 levels of 16 bytes.
	constexpr std::int32_t shallow = 24, deep = 34;
	std::size_t shallow_reach = reach_of(shallow), deep_reach = reach_of(deep);
	ASSERT_GT(shallow_reach, 0u) << "fib(" << shallow << ") did not reach the painted area";
	ASSERT_LT(deep_reach, area_bytes) << "fib(" << deep << ") went past the painted area";
	std::size_t levels = deep - shallow, bytes = deep_reach - shallow_reach;
	ASSERT_EQ(bytes % levels, 0u) << bytes << " bytes for " << levels << " levels";
	std::size_t measured = bytes / levels;
	std::printf("one level of the recursion: %u bytes measured, fib_frame_bytes %u\n",
		    static_cast<unsigned>(measured), static_cast<unsigned>(fib_frame_bytes));
	EXPECT_GE(fib_frame_bytes, measured) << "the bound would let the recursion overflow the stack";
	EXPECT_LT(fib_frame_bytes, 2 * measured)
		<< "the bound keeps half the stack unused: give the processor its real figure, in its room";
}

} // namespace
