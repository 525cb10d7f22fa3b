// The planning screen's one-button popups (not a script of the game): the
// battle confirmation and, with its own values, the planning tutorial. The
// instance is the popup's button; its Draw draws the panel and the texts
// around it, all sliding in from one view height above. While it exists it
// owns the screen's popup (em_popup_de) and the other widgets ignore input.
// It takes no input for a while after opening, then holds the focus; a
// release of confirm or the left mouse button over it closes it and hands
// the focus on.
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

struct PlanPopupDesign {
  double id;           // botao_id
  double delay;        // timer_para_dispensar at creation, microseconds
  double easeSeconds;  // the slide-in's easing time
  const char* title;   // the title's text id
  // Draws the body at the slide's offset, in the body font, left- and
  // top-aligned, as the design has set it.
  void (*body)(CInstance* self, CInstance* other, double entradaY);
  double closeFocus;  // botao_selecionado once closed
};

void PlanPopupCreate(CInstance* self, CInstance* other, const PlanPopupDesign& design);
void PlanPopupStep(CInstance* self, CInstance* other, const PlanPopupDesign& design);
void PlanPopupDraw(CInstance* self, CInstance* other, const PlanPopupDesign& design);

// The body's layout: a paragraph's left edge, its first line, the line
// separation and the wrap, in room units, and the text scale.
inline constexpr double kPlanPopupBodyX = 1060, kPlanPopupBodyY = 1020, kPlanPopupBodySeparation = 140,
                        kPlanPopupBodyWrap = 1300, kPlanPopupBodyScale = 0.45;
// The paragraph of the text id at (x, y), wrapped and scaled as the body is.
void PlanPopupParagraph(CInstance* self, CInstance* other, double x, double y, const char* textId);

}  // namespace game_code
