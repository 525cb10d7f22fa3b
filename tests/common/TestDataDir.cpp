#include "tests/common/TestDataDir.h"

const char kRunnerTestDataDir[] = RUNNER_TEST_DATA_PATH;
