// Where the tests' data files are: tests/data of the checkout being built, as
// an absolute path. The unit holds it relative to the build folder and finds
// the build folder above the running program, so neither a test unit nor a
// test program carries the checkout's absolute path: a clone in another folder
// hits ccache on every unit and the link launcher on every test program.
#pragma once

const char* RunnerTestDataDir();
#define RUNNER_TEST_DATA_DIR RunnerTestDataDir()
