/*
 * Clamps the comb's two controls; the damping weights sum to 1, such as 0.25 and 0.75.
 */
#include "QJAL/src/LowPassFeedbackCombFilter.h"

#include "QJAL/src/Denormal.h"

void LowPassFeedbackCombFilter::SetFeedback(float feedback) { m_feedback = qjal::unit_clamp(feedback); }

void LowPassFeedbackCombFilter::SetDamp(float damp) {
  m_damp1 = qjal::unit_clamp(damp);
  m_damp2 = 1.0f - m_damp1;
}
