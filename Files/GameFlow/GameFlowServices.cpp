/*
 * Builds the one shared hook table on first use.
 */
#include "Files/GameFlow/GameFlowServices.h"

GameFlowServices& GameFlow_Services() {
  static GameFlowServices services;
  return services;
}
