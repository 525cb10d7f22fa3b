/*
 * Blanks quotes without changing the text's length; null returns null.
 */
#include "Files/Buffer/QuoteRemover.h"

char* RemoveQuotes(char* text) {
  if (text == nullptr) return nullptr;
  for (char* p = text; *p != '\0'; ++p) {
    if (*p == '"') *p = ' ';
  }
  return text;
}
