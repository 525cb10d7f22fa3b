// The handlers InitFileFunctions registers, one declaration per built-in.
#pragma once

// Declares the file handlers through one macro, so they all share the signature the registry
// expects: a result to fill, two instances, an argument count and the argument array. RValue and
// CInstance are used only by reference or pointer, so forward declarations are enough. The plain
// functions at the end take no script arguments and release what the handler tables still hold.
struct RValue;
class CInstance;

// Each use supplies its own semicolon. Changing the parameters here changes every declaration at
// once, and the definitions must then follow.
#define FILE_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)

// Binary files (BinaryFileBuiltins.cpp).
FILE_BUILTIN(F_FileBinOpen);
FILE_BUILTIN(F_FileBinRewrite);
FILE_BUILTIN(F_FileBinClose);
FILE_BUILTIN(F_FileBinPosition);
FILE_BUILTIN(F_FileBinSize);
FILE_BUILTIN(F_FileBinSeek);
FILE_BUILTIN(F_FileBinReadByte);
// Gives the script no result, and does nothing for a file opened for reading.
FILE_BUILTIN(F_FileBinWriteByte);

// Text files (TextFileBuiltins.cpp).
FILE_BUILTIN(F_FileTextOpenFromString);
FILE_BUILTIN(F_FileTextOpenRead);
FILE_BUILTIN(F_FileTextOpenWrite);
FILE_BUILTIN(F_FileTextOpenAppend);
FILE_BUILTIN(F_FileTextClose);
FILE_BUILTIN(F_FileTextReadString);
FILE_BUILTIN(F_FileTextReadReal);
FILE_BUILTIN(F_FileTextReadln);
FILE_BUILTIN(F_FileTextEof);
FILE_BUILTIN(F_FileTextEoln);
FILE_BUILTIN(F_FileTextWriteString);
FILE_BUILTIN(F_FileTextWriteReal);
FILE_BUILTIN(F_FileTextWriteln);

// Whole files and directories (WholeFileBuiltins.cpp).
FILE_BUILTIN(F_FileExists);
FILE_BUILTIN(F_FileDelete);
FILE_BUILTIN(F_FileRename);
FILE_BUILTIN(F_FileCopy);
FILE_BUILTIN(F_DirectoryExists);
FILE_BUILTIN(F_DirectoryCreate);
FILE_BUILTIN(F_DirectoryDestroy);
FILE_BUILTIN(F_FileAttributes);

// File search (FileSearchBuiltins.cpp).
FILE_BUILTIN(F_FileFindFirst);
FILE_BUILTIN(F_FileFindNext);
FILE_BUILTIN(F_FileFindClose);

// File names, command line and environment (FileNameBuiltins.cpp).
FILE_BUILTIN(F_FilenameName);
FILE_BUILTIN(F_FilenamePath);
// The folder F_FilenamePath would give, less its final separator: "a/" comes back as "a".
FILE_BUILTIN(F_FilenameDir);
FILE_BUILTIN(F_FilenameDrive);
FILE_BUILTIN(F_FilenameExt);
FILE_BUILTIN(F_FilenameChangeExt);
FILE_BUILTIN(F_ParameterCount);
FILE_BUILTIN(F_ParameterString);
FILE_BUILTIN(F_EnvironmentGetVariable);
// Answers with a grid reference, whose index is -1 when the argument is not a string.
FILE_BUILTIN(F_LoadCSV);

// Zip archives (ZipBuiltins.cpp).
FILE_BUILTIN(F_ZipUnzip);
FILE_BUILTIN(F_ZipUnzipAsync);
FILE_BUILTIN(F_ZipCreate);
FILE_BUILTIN(F_ZipAddFile);
FILE_BUILTIN(F_ZipSave);

// HTTP requests (HttpBuiltins.cpp).
FILE_BUILTIN(F_HttpPostString);
FILE_BUILTIN(F_HttpGet);
FILE_BUILTIN(F_HttpGetFile);
FILE_BUILTIN(F_HttpRequest);
FILE_BUILTIN(F_HttpGetRequestCrossorigin);
FILE_BUILTIN(F_HttpSetRequestCrossorigin);
FILE_BUILTIN(F_HttpGetConnectTimeout);
FILE_BUILTIN(F_HttpSetConnectTimeout);

#undef FILE_BUILTIN

// Closing what the tables hold (FINALIZE_Function_File and registration).
void BinaryFiles_CloseAll();
void TextFiles_DropAll();
void FileSearch_Close();
