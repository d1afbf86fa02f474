#pragma once

// Whether the program's standard input is a terminal a person types at, so that a command may
// ask a question there; false for a file, a pipe or nothing at all.
bool StandardInputIsTerminal();
