#pragma once

// Linux entry of the runner: stands in for the desktop application layer and
// drives start-up until that layer exists.
int RunnerMain(int argc, char** argv);
