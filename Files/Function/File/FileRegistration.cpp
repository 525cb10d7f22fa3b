/*
 * Ties the file, ini, HTTP, JSON and zip built-ins to the names scripts call them by, and clears
 * the state those built-ins share. InitFileFunctions first drops searches and open files, then
 * adds the names, handing the ini and JSON groups to their own functions. FINALIZE_Function_File
 * is the counterpart at the end: it stops HTTP work and then lets go of the ini, binary, text and
 * search state.
 */
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Function/File/HttpBuiltins.h"
#include "Files/Function/File/IniBuiltins.h"
#include "Files/Json/JsonBuiltins.h"

void InitFileFunctions() {
  // Cleared before the names are added, so a second start in the same process begins without a
  // search or files left from the first. The same three calls run again in FINALIZE_Function_File,
  // so each must cope with nothing being open.
  FileSearch_Close();
  BinaryFiles_CloseAll();
  TextFiles_DropAll();

  Function_Add("file_bin_open", F_FileBinOpen, 2, true);
  Function_Add("file_bin_rewrite", F_FileBinRewrite, 1, true);
  Function_Add("file_bin_close", F_FileBinClose, 1, true);
  Function_Add("file_bin_position", F_FileBinPosition, 1, true);
  Function_Add("file_bin_size", F_FileBinSize, 1, true);
  Function_Add("file_bin_seek", F_FileBinSeek, 2, true);
  Function_Add("file_bin_read_byte", F_FileBinReadByte, 1, true);
  Function_Add("file_bin_write_byte", F_FileBinWriteByte, 2, true);
  Function_Add("file_text_open_from_string", F_FileTextOpenFromString, 1, true);
  Function_Add("file_text_open_read", F_FileTextOpenRead, 1, true);
  Function_Add("file_text_open_write", F_FileTextOpenWrite, 1, true);
  Function_Add("file_text_open_append", F_FileTextOpenAppend, 1, true);
  Function_Add("file_text_close", F_FileTextClose, 1, true);
  Function_Add("file_text_read_string", F_FileTextReadString, 1, true);
  Function_Add("file_text_read_real", F_FileTextReadReal, 1, true);
  Function_Add("file_text_readln", F_FileTextReadln, 1, true);
  Function_Add("file_text_eof", F_FileTextEof, 1, true);
  Function_Add("file_text_eoln", F_FileTextEoln, 1, true);
  Function_Add("file_text_write_string", F_FileTextWriteString, 2, true);
  Function_Add("file_text_write_real", F_FileTextWriteReal, 2, true);
  Function_Add("file_text_writeln", F_FileTextWriteln, 1, true);
  Function_Add("file_exists", F_FileExists, 1, true);
  Function_Add("file_delete", F_FileDelete, 1, true);
  Function_Add("file_rename", F_FileRename, 2, true);
  Function_Add("file_copy", F_FileCopy, 2, true);
  Function_Add("directory_exists", F_DirectoryExists, 1, true);
  Function_Add("directory_create", F_DirectoryCreate, 1, true);
  Function_Add("directory_destroy", F_DirectoryDestroy, 1, true);
  // These three share the single search kept in FileSearchBuiltins.cpp, so a second
  // file_find_first ends the search before it.
  Function_Add("file_find_first", F_FileFindFirst, 2, true);
  Function_Add("file_find_next", F_FileFindNext, 0, true);
  Function_Add("file_find_close", F_FileFindClose, 0, true);
  Function_Add("file_attributes", F_FileAttributes, 2, true);
  Function_Add("filename_name", F_FilenameName, 1, true);
  Function_Add("filename_path", F_FilenamePath, 1, true);
  Function_Add("filename_dir", F_FilenameDir, 1, true);
  Function_Add("filename_drive", F_FilenameDrive, 1, true);
  Function_Add("filename_ext", F_FilenameExt, 1, true);
  Function_Add("filename_change_ext", F_FilenameChangeExt, 2, true);
  Function_Add("parameter_count", F_ParameterCount, 0, true);
  Function_Add("parameter_string", F_ParameterString, 1, true);
  Function_Add("environment_get_variable", F_EnvironmentGetVariable, 1, true);
  InitIniFunctions();
  Function_Add("http_post_string", F_HttpPostString, 2, true);
  Function_Add("http_get", F_HttpGet, 1, true);
  Function_Add("http_get_file", F_HttpGetFile, 2, true);
  // The number must cover the highest argument the handler reads, since the HTTP handlers index
  // their arguments without looking at the count: F_HttpRequest reads up to arguments[3], hence 4.
  Function_Add("http_request", F_HttpRequest, 4, true);
  Function_Add("http_get_request_crossorigin", F_HttpGetRequestCrossorigin, 0, true);
  Function_Add("http_set_request_crossorigin", F_HttpSetRequestCrossorigin, 1, true);
  // The setter limits what it stores, so the getter can answer another number than the script
  // gave: 0 is read back as 1.
  Function_Add("http_get_connect_timeout", F_HttpGetConnectTimeout, 0, true);
  Function_Add("http_set_connect_timeout", F_HttpSetConnectTimeout, 1, true);
  InitJsonFunctions();
  Function_Add("zip_unzip", F_ZipUnzip, 2, true);
  Function_Add("zip_unzip_async", F_ZipUnzipAsync, 2, true);
  Function_Add("zip_create", F_ZipCreate, -1, true);
  Function_Add("zip_add_file", F_ZipAddFile, 3, true);
  Function_Add("zip_save", F_ZipSave, 2, true);
  Function_Add("load_csv", F_LoadCSV, 1, true);
}

// HTTP goes first, which also puts the connect time-out back to its default, so a script's setting
// does not carry over into a later start.
void FINALIZE_Function_File() {
  HttpBuiltins_Shutdown();  // transfers aborted, pending requests forgotten undelivered
  IniBuiltins_Reset();  // an ini still open is freed, not written
  BinaryFiles_CloseAll();
  TextFiles_DropAll();
  FileSearch_Close();
}
