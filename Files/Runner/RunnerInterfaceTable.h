// The whole runner interface table native extensions receive: the services of
// the extension module and those only start-up can reach.
#pragma once

#include "Files/Extension/RunnerInterface.h"

QJRunnerInterface Runner_InterfaceTable();
