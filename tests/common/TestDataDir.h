// Where the tests' data files are: tests/data of the checkout being built.
// The path is compiled into one unit of runner_test_main rather than into
// every test unit: an absolute path on each unit's command line would make
// every test unit miss ccache in a clone in another folder.
#pragma once

extern const char kRunnerTestDataDir[];
#define RUNNER_TEST_DATA_DIR kRunnerTestDataDir
