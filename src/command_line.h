#ifndef KELBO_COMMAND_LINE_H
#define KELBO_COMMAND_LINE_H

// Gives the driver its arguments as strings of bytes in which every character that is not
// ASCII stays a character that is neither a digit, a sign nor a blank, as on Linux, where a
// UTF-8 argument arrives as such bytes. `argc` and `argv` come in as the start-up passed them.
void take_arguments(int *argc, char ***argv);

#endif
