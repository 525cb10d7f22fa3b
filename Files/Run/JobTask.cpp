/*
 * Hands out job ids by atomic increment, so threads never share one, and checks a task's
 * dependencies against the manager's tokens.
 */
#include <atomic>

#include "Files/Run/JobManager.h"

namespace {
std::atomic<int64_t> g_CurrJobID{0};
}

int64_t GetNextJobID() { return g_CurrJobID.fetch_add(1); }

JobTask::~JobTask() { delete[] m_pDependencies; }

bool JobTask::HasUnsatisfiedDependencies(JobManager* manager) const {
  return m_NumDependencies > 0 && manager->CheckTaskTokensExist(m_pDependencies, m_NumDependencies);
}
