// obj_bencao_tela_benzedeira: an entry of the healer screen's attribute
// panel. It records the healer row it stands for (atributo_relacionado) and,
// for a general row, its place in the panel's list (index); it draws
// nothing, not even its sprite.
#include "Files/Code/GameCodeApi.h"

namespace {

QJBuiltin s_bencaoBzInherited("event_inherited");
QJMemberName s_bencaoBzRelacionado("atributo_relacionado");
QJMemberName s_bencaoBzIndex("index");

}  // namespace

void kzl_Object_obj_bencao_tela_benzedeira_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_bencao_tela_benzedeira_PreCreate_0", 1);
  QJRValue ignored;
  s_bencaoBzInherited.Call(self, other, ignored, {});
  QJMemberSet(AsObject(self), s_bencaoBzRelacionado.Id(), QJRValue(0.0));
  QJMemberSet(AsObject(self), s_bencaoBzIndex.Id(), QJRValue(0.0));
}

void kzl_Object_obj_bencao_tela_benzedeira_Draw_0(CInstance*, CInstance*) {}
