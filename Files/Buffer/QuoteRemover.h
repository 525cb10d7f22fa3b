// Replaces every double quote of a text with a space, in place; returns the text.
#pragma once

char* RemoveQuotes(char* text);
