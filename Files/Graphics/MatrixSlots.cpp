/*
 * Keeps three input matrices and recomputes both products on each accepted Set, so Get only
 * copies. Everything starts as identity, which keeps the products consistent before the first Set.
 */
#include "Files/Graphics/MatrixSlots.h"

#include <cstring>

#include "Files/Graphics/GraphicsBackEnd.h"

MatrixSlots::MatrixSlots() {
  for (qjMatrix& matrix : m_matrices) qjMatrix::SetIdentity(&matrix);
}

void MatrixSlots::Set(int slot, const float* matrix) {
  if (slot < eMatrix_View || slot > eMatrix_World) return;
  std::memcpy(m_matrices[slot].m, matrix, sizeof m_matrices[slot].m);
  // World-view must be computed first, because the next product reads it.
  qjMatrix::Multiply(&m_matrices[eMatrix_WorldView], &m_matrices[eMatrix_World], &m_matrices[eMatrix_View]);
  qjMatrix::Multiply(&m_matrices[eMatrix_WorldViewProjection], &m_matrices[eMatrix_WorldView],
                     &m_matrices[eMatrix_Projection]);
}

void MatrixSlots::Get(int slot, float* matrix) const {
  if (slot < 0 || slot >= eMatrix_Count) return;
  std::memcpy(matrix, m_matrices[slot].m, sizeof m_matrices[slot].m);
}
