// scr_planilha_conteudo_conexao, the file-level script of the sheet cell
// conversions: it declares its functions as global script functions and does
// nothing else. The functions are in ScrPlanilhaConteudoConexao*.cpp.
#include "Files/Code/GameCodeApi.h"
#include "game/code/import/CsvTables.h"
#include "game/code/system/CodeValues.h"

namespace {

// Pairs the name scripts call with the function that answers. The function pointer type fixes the
// signature, so each function listed must take self, other, result, argc and args.
struct ConexaoDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};

// A function gets its global name here by having an entry, so a new one needs no other change in
// this file. The three planilha_google functions belong together: the first fills the request list
// that the other two read from the calling instance. The array isn't const because the loop below
// takes its entries by plain reference.
ConexaoDeclaration s_planilhaConteudoConexao[] = {
    {QJMemberName("conteudo_tratamento_dados"), kzl_Script_conteudo_tratamento_dados},
    {QJMemberName("csv_data_to_bool"), kzl_Script_csv_data_to_bool},
    {QJMemberName("csv_data_to_real"), kzl_Script_csv_data_to_real},
    {QJMemberName("csv_data_to_tipo_de_carta"), kzl_Script_csv_data_to_tipo_de_carta},
    {QJMemberName("csv_data_to_tipo_de_atributo"), kzl_Script_csv_data_to_tipo_de_atributo},
    {QJMemberName("csv_data_to_tipo_de_modificador"), kzl_Script_csv_data_to_tipo_de_modificador},
    {QJMemberName("csv_data_to_tipo_de_efeito_temp"), kzl_Script_csv_data_to_tipo_de_efeito_temp},
    {QJMemberName("csv_data_to_tipo_de_inimigo"), kzl_Script_csv_data_to_tipo_de_inimigo},
    {QJMemberName("csv_data_to_tipo_de_coletavel"), kzl_Script_csv_data_to_tipo_de_coletavel},
    {QJMemberName("array_csv_importar_coluna_para_json"), kzl_Script_array_csv_importar_coluna_para_json},
    {QJMemberName("conteudo_check_ids"), kzl_Script_conteudo_check_ids},
    {QJMemberName("planilha_google_get_csv"), kzl_Script_planilha_google_get_csv},
    {QJMemberName("planilha_google_http_event"), kzl_Script_planilha_google_http_event},
    {QJMemberName("planilha_google_is_complete"), kzl_Script_planilha_google_is_complete},
};

}  // namespace

// Binds the entries from first to last and calls none of them, so no download or conversion starts
// here; result is handed back unchanged.
RValue& kzl_GlobalScript_scr_planilha_conteudo_conexao(CInstance* self, CInstance*, RValue& result, int,
                                                       RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planilha_conteudo_conexao", 1);
  for (ConexaoDeclaration& declaration : s_planilhaConteudoConexao)
    game_code::BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
