// Until the collector owns array holders, records made here are kept in one
// list and freed together. Goes away when the collected array holder lands.
#pragma once

// Releases every element of every record made so far and frees them all.
void ARRAY_StubFreeAll();
