// The console's command line: a typed line split into words, the words
// turned into script values, and the command run. The first word names a
// built-in function, a script or a built-in variable; a function or script
// is called through "script_execute" with the other words as arguments, a
// variable is read. Main thread only.
#pragma once

#include <string>
#include <vector>

struct RValue;

// The input line's size in bytes, terminator included: longer text is cut.
constexpr int kConsoleLineSize = 1024;

// The white space that separates words.
inline bool Console_IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Splits line (at most size bytes, cut to kConsoleLineSize - 1) in place:
// words are separated by white space, a double quote switches a quoted
// state in which white space does not end a word, and the quotes stay in
// the word. Each word is terminated where it ends; the words' starts are
// returned in order (none for an empty or blank line).
std::vector<char*> Console_SplitWords(char* line, int size);

// One word as a value: a quoted word is the text between its first and last
// character; "global" is the global struct; an asset name its reference;
// "true" and "false" bools; a number a real; anything else the word as text.
// No word: undefined.
void Console_ConvertWord(RValue* out, const char* word);

// Runs the command of words (at least one) and answers its output: the
// result's text, the unknown-command error, or the raised error with its
// stack trace. Unless silent, the output and a line feed go to the console.
std::string Console_Execute(const std::vector<char*>& words, bool silent);

// The text form of a value, as printing shows it.
std::string Console_ValueText(const RValue& value);
