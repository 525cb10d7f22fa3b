// What the content tables' file-level scripts (ScrEstruturaDados*.cpp)
// share: each sets its table's global variable from its content file in
// working_directory + "conteudos/" once at start. Their order among the
// start-up scripts does not matter; they read the files directly.
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

// Sets the global from the file and answers the table. A file that is
// missing or does not decipher leaves an empty table and is named on the
// debug output, where the cause is still known (every later getter call on
// an empty table fails).
QJRValue LoadContentTable(CInstance* self, QJMemberName& global, const char* file);

// "<format>" with the table in place of {0}, on the debug output.
void ShowContentTable(CInstance* self, const char* format, QJRValue table);

// A loader's whole body: the table set from the file, under the script's frame.
RValue& RunContentLoader(const char* script, CInstance* self, RValue& result, QJMemberName& global,
                         const char* file);

}  // namespace game_code
