// The texts of the attribute kind, each at the position of its number (0 to
// 26): what a content cell that names an attribute may hold, because the game
// turns the text into the number when it applies the attribute. The sheet
// import's converter reads the same texts; the bundle's start test keeps the
// two lists equal.
#pragma once

#include <string_view>

namespace manifest {

inline constexpr const char* kAttributeTexts[] = {
    "NÃO SE APLICA",
    "Vida máxima (VEXO/RUZU)",
    "Cura (VEXO/RUZU)",
    "Armadura (VEXO/RUZU)",
    "Recarga das armas (VEXO/RUZU)",
    "Dano das armas (VEXO/RUZU)",
    "Número de projéteis (VEXO/RUZU)",
    "Velocidade dos projéteis (VEXO/RUZU)",
    "Duração da armas (VEXO/RUZU)",
    "Frequência de críticos (VEXO/RUZU)",
    "Área dos ataques (VEXO/RUZU)",
    "Velocidade de Movimento (VEXO/RUZU)",
    "Área de coleta (VEXO/RUZU)",
    "Ganho de Pontos de Benção (GERAL/VEXO/RUZU)",
    "Número de ressurreições (GERAL/VEXO/RUZU)",
    "Sorte (GERAL/VEXO/RUZU)",
    "Ganho de Réis (GERAL)",
    "Re-rolls (GERAL)",
    "Banimentos (GERAL)",
    "Cartas do Calango (GERAL)",
    "Cartas da Cartomante (GERAL)",
    "Cartas ganhas no planejamento (GERAL)",
    "Max. de cartas na mão (GERAL)",
    "Número de Armas (GERAL)",
    "Número de Itens Passivos (GERAL)",
    "Número de Mod. Bons [Graças] (GERAL)",
    "Número de Mod. Ruins [Pragas] (GERAL)",
};

inline bool IsAttributeText(std::string_view text) {
  for (const char* known : kAttributeTexts)
    if (text == known) return true;
  return false;
}

}  // namespace manifest
