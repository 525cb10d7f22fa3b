// scr_funcoes_get_benzedeira: the healer rows' fifteen read-only getters,
// the same five answers (level, can-upgrade flag, title, description, value
// at the current level) for a row given whole (direto), a general row by
// index (geral) and a character half's row (personagem). The file-level
// script binds the fifteen names from one table.
//
// A level the save file holds is not checked when it is stored, so the value
// rule reads it through BenzedeiraNivelLido: a level above the last reads as
// the last, NaN or below 1 as no level (the default), never past the row.
#include <cstddef>
#include <iterator>
#include <utility>

#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Benzedeira.h"
#include "game/code/content/BenzedeiraValor.h"
#include "game/code/content/ContentGetterList.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_getBzGerais("benzedeira_atributos_gerais");
QJMemberName s_getBzDados("conteudo_personagens_jogaveis_get_dados_benzedeira");
QJMemberName s_getBzTxt("txt");

enum class BzFamilia { kDireto, kGeral, kPersonagem };
enum class BzPergunta { kNivel, kUpgradar, kTitulo, kDescricao, kValor };

struct BzGetter {
  const char* name;
  BzFamilia familia;
  BzPergunta pergunta;
};

constexpr BzGetter kBzGetters[] = {
    {"benzedeira_get_level_atributo_direto", BzFamilia::kDireto, BzPergunta::kNivel},
    {"benzedeira_check_upgradar_atributo_direto", BzFamilia::kDireto, BzPergunta::kUpgradar},
    {"benzedeira_get_txt_id_titulo_atributo_direto", BzFamilia::kDireto, BzPergunta::kTitulo},
    {"benzedeira_get_txt_id_descricao_atributo_direto", BzFamilia::kDireto, BzPergunta::kDescricao},
    {"benzedeira_get_valor_atributo_direto", BzFamilia::kDireto, BzPergunta::kValor},
    {"benzedeira_get_level_atributo_geral", BzFamilia::kGeral, BzPergunta::kNivel},
    {"benzedeira_check_upgradar_atributo_geral", BzFamilia::kGeral, BzPergunta::kUpgradar},
    {"benzedeira_get_titulo_geral", BzFamilia::kGeral, BzPergunta::kTitulo},
    {"benzedeira_get_descricao_geral", BzFamilia::kGeral, BzPergunta::kDescricao},
    {"benzedeira_get_valor_atributo_geral", BzFamilia::kGeral, BzPergunta::kValor},
    {"benzedeira_get_level_atributo_personagem", BzFamilia::kPersonagem, BzPergunta::kNivel},
    {"benzedeira_check_upgradar_atributo_personagem", BzFamilia::kPersonagem, BzPergunta::kUpgradar},
    {"benzedeira_get_titulo_personagem", BzFamilia::kPersonagem, BzPergunta::kTitulo},
    {"benzedeira_get_descricao_personagem", BzFamilia::kPersonagem, BzPergunta::kDescricao},
    {"benzedeira_get_valor_atributo_personagem", BzFamilia::kPersonagem, BzPergunta::kValor},
};

// Indexes are truncated by the runtime's conversion; a bad one raises the
// index error of the read.
int BzIndex(const RValue& index) { return QJRValue(index).asInt32(); }

// The row a call names. A character getter takes (character, index, period)
// and fetches the character's healer data, except the value getter, which
// is given the data itself as its first argument.
QJRValue BzRow(const BzGetter& getter, CInstance* self, CInstance* other, int argc, RValue** args) {
  switch (getter.familia) {
    case BzFamilia::kDireto:
      return QJRValue(QJArgument(argc, args, 0));
    case BzFamilia::kGeral: {
      const QJRValue rows = Global(s_getBzGerais);
      return QJRValue(rows[BzIndex(QJArgument(argc, args, 0))]);
    }
    case BzFamilia::kPersonagem:
      break;
  }
  QJRValue data(QJArgument(argc, args, 0));
  if (getter.pergunta != BzPergunta::kValor) {
    QJRValue character(QJArgument(argc, args, 0));
    data = CallGlobal(self, other, s_getBzDados, {&character});
  }
  const QJRValue half(data[BenzedeiraMetade(QJArgument(argc, args, 2))]);
  return QJRValue(half[BzIndex(QJArgument(argc, args, 1))]);
}

// The default's place: after the row's arguments.
int BzDefaultArgument(BzFamilia familia) { return familia == BzFamilia::kPersonagem ? 3 : 1; }

RValue& BzRun(const BzGetter& getter, CInstance* self, CInstance* other, RValue& result, int argc,
              RValue** args) {
  const QJRValue row = BzRow(getter, self, other, argc, args);
  switch (getter.pergunta) {
    case BzPergunta::kNivel:
      return Return(result, QJRValue(row[0]));
    case BzPergunta::kUpgradar:
      return Return(result, QJRValue(row[1]));
    case BzPergunta::kTitulo:
    case BzPergunta::kDescricao: {
      QJRValue id(row[getter.pergunta == BzPergunta::kTitulo ? 2 : 3]);
      if (getter.familia == BzFamilia::kDireto) return Return(result, id);
      return Return(result, CallGlobal(self, other, s_getBzTxt, {&id}));
    }
    case BzPergunta::kValor:
      break;
  }
  const QJRValue fallback = ArgumentOr(argc, args, BzDefaultArgument(getter.familia), QJRValue(1.0));
  return Return(result, BenzedeiraValorNoNivel(row, BenzedeiraNivelLido(row[0]), fallback));
}

template <size_t I>
RValue& BzEntry(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame(kBzGetters[I].name, 1);
  return BzRun(kBzGetters[I], self, other, result, argc, args);
}

template <size_t... I>
void BzBind(CInstance* self, std::index_sequence<I...>) {
  (BindContentGetter(self, kBzGetters[I].name, &BzEntry<I>), ...);
}

}  // namespace

RValue& kzl_GlobalScript_scr_funcoes_get_benzedeira(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_get_benzedeira", 1);
  BzBind(self, std::make_index_sequence<std::size(kBzGetters)>());
  return result;
}
