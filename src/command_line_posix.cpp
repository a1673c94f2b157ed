#include "command_line.h"

// The arguments already are the bytes the user gave.
void take_arguments(int *, char ***)
{
}
